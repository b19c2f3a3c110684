#include "core/ProfilerUtils.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"
#include "platform/engine/Profiler.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/State.h"

namespace Com::Vossa::Framework::Utils {

namespace {

std::string Line(const char* label, std::int64_t bytes) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %.2f MB\n", label, static_cast<double>(bytes) * ProfilerUtils::bytes2MB);
    return text;
}

// The running scripts' heap; only asked when a game manager is up, since asking makes a host.
lua::State* Scripts() {
    if (!GameHost::Get().Exists()) return nullptr;
    Manager::ScriptHost* host = GameHost::Get().Scripts();
    return host ? host->state() : nullptr;
}

}  // namespace

void ProfilerUtils::LogMemory(bool forceCollect) {
    lua::State* scripts = Scripts();
    if (forceCollect) {
        if (scripts) scripts->CollectGarbage();
        engine::Profiler::ReleaseUnused();
    }
    // Lua keeps no reserve of its own: its heap is what it has in use.
    const std::int64_t scriptHeap =
        scripts ? std::int64_t{lua_gc(scripts->L(), LUA_GCCOUNT, 0)} * 1024 + lua_gc(scripts->L(), LUA_GCCOUNTB, 0) : 0;
    std::string text = "--------- LogMemory ---------\n";
    text += Line("TotalReservedMemory", engine::Profiler::GetTotalReservedMemoryLong());
    text += Line("TotalAllocatedMemory", engine::Profiler::GetTotalAllocatedMemoryLong());
    text += Line("TotalUnusedReservedMemory", engine::Profiler::GetTotalUnusedReservedMemoryLong());
    text += Line("ScriptHeapSize", scriptHeap);
    text += Line("ScriptUsedSize", scriptHeap);
    text += Line("TempAllocatorSize", engine::Profiler::GetTempAllocatorSize());
    text.pop_back();
    Debugger::Log(text);
}

}  // namespace Com::Vossa::Framework::Utils
