// The script host's calls into Lua against the same work done by hand on the Lua C API:
// - CallFunction through the cached handle (and by name, uncached) vs lua_getfield + lua_pcall;
// - a framework callback made from a script function (LuaHelper.CallbackInt) invoked from C++;
// - PumpFrame with an empty "Update" vs calling that "Update" by hand.
// Ratio = ours / hand-written, from the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Setup.h"
#include "core/ScriptHost.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Conversions.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/State.h"

namespace {

using Com::Vossa::Framework::Manager::ScriptHost;
using engine::Variant;

// Each listed name becomes a global table whose Get and New are functions that do nothing. Level 2
// starts the trace at the caller of traceback. The LuaHelper global is the short name through
// which BM_Callback_Invoke reaches CallbackInt.
constexpr const char* kInit = R"(
local function stub() return function() end end
for _, name in ipairs({"Vector3", "Vector2", "Vector4", "Quaternion", "Color", "Ray", "Bounds", "Raycast", "Touch"}) do
    _G[name] = {Get = stub(), New = stub()}
end
function traceback(message) return debug.traceback(message, 2) end
LuaHelper = Com.Vossa.Framework.Utils.LuaHelper
)";
// Add and AddByName have the same body on purpose: Bench fetches a handle for the first and not
// for the second, so their timings differ by the way the function is found.
constexpr const char* kStart = R"(
function Update(dt, unscaledDt) end
function LateUpdate() end
function FixedUpdate() end
function OnLevelWasLoaded() end
function Add(a, b) return a + b end
function AddByName(a, b) return a + b end
function OnInt(n) end
function Notify(a, b) end
)";

// One host for the whole program, booted from a small app folder of its own.
struct Bench {
    // The scripts must be on disk and the engine reset to this folder before the host starts.
    Bench() {
        engine::Console::SetEcho(false);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vossa-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder / "Lua/sys");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the host starts.
        std::ofstream(folder / "Lua/sys/Init.lua") << kInit;
        std::ofstream(folder / "Lua/sys/Start.lua") << kStart;
        engine::AppSettings settings;
        settings.appFolder = folder;
        engine::Engine::Reset(settings);
        host = std::make_unique<ScriptHost>("1");
        host->Start();
        // Fetched ahead of the measurements, so that CallFunction finds these two through their
        // cached handles.
        host->GetFunction("Add");
        host->GetFunction("Notify");
        engine::Engine::Step();
    }
    ~Bench() {
        // The host goes first, while the engine and the script folder are still there.
        host.reset();
        engine::Engine::Reset();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
    std::unique_ptr<ScriptHost> host;
};

// Built on first use, which is inside a benchmark and so after Setup in main. All benchmarks share
// this one Lua state, so each has to leave its stack as it found it.
Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_HandWritten_GetfieldPcall(benchmark::State& s) {
    lua_State* L = Shared().host->state()->L();
    for (auto _ : s) {
        lua_getfield(L, LUA_GLOBALSINDEX, "Add");
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        // Pops the function and both arguments and leaves one value, the result or the error
        // message, so the single pop below balances either case.
        if (lua_pcall(L, 2, 1, 0) != 0) s.SkipWithError("pcall failed");
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_HandWritten_GetfieldPcall);

void BM_CallFunction_Cached(benchmark::State& s) {
    ScriptHost& host = *Shared().host;
    for (auto _ : s) {
        // The argument list is built anew on each pass and is part of the measured cost.
        auto results = host.CallFunction("Add", {1.0, 2.0});
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_CallFunction_Cached);

// The framework's usual call: an event with arguments, the script answers nothing.
void BM_HandWritten_GetfieldPcall_NoResults(benchmark::State& s) {
    lua_State* L = Shared().host->state()->L();
    for (auto _ : s) {
        lua_getfield(L, LUA_GLOBALSINDEX, "Notify");
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        // With no results asked for, a successful call leaves nothing on the stack, so no pop
        // follows.
        if (lua_pcall(L, 2, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
}
BENCHMARK(BM_HandWritten_GetfieldPcall_NoResults);

void BM_CallFunction_Cached_NoResults(benchmark::State& s) {
    ScriptHost& host = *Shared().host;
    for (auto _ : s) {
        auto results = host.CallFunction("Notify", {1.0, 2.0});
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_CallFunction_Cached_NoResults);

void BM_CallFunction_ByName(benchmark::State& s) {
    ScriptHost& host = *Shared().host;
    for (auto _ : s) {
        // Bench never fetches this name, so the call takes the uncached way.
        auto results = host.CallFunction("AddByName", {1.0, 2.0});
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_CallFunction_ByName);

void BM_Callback_Invoke(benchmark::State& s) {
    ScriptHost& host = *Shared().host;
    // The script function OnInt is passed to CallbackInt, whose first result is the callback. It
    // is converted to a std::function once, so the loop measures only the invocation.
    auto made = host.CallFunction("LuaHelper.CallbackInt", {Variant(host.GetValue("OnInt"))});
    auto callback = engine::Conv<std::function<void(int32_t)>>::FromCallable(made->front().AsFunction());
    for (auto _ : s) callback(7);
}
BENCHMARK(BM_Callback_Invoke);

void BM_HandWritten_Update(benchmark::State& s) {
    lua_State* L = Shared().host->state()->L();
    for (auto _ : s) {
        lua_getfield(L, LUA_GLOBALSINDEX, "Update");
        // Two arguments, for dt and unscaledDt, each a thirtieth of a second.
        lua_pushnumber(L, 1.0 / 30);
        lua_pushnumber(L, 1.0 / 30);
        if (lua_pcall(L, 2, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
}
BENCHMARK(BM_HandWritten_Update);

void BM_PumpFrame_EmptyUpdate(benchmark::State& s) {
    ScriptHost& host = *Shared().host;
    // The script's Update is empty, so the time is the host's own work for a frame plus the entry
    // into Lua.
    for (auto _ : s) host.PumpFrame();
}
BENCHMARK(BM_PumpFrame_EmptyUpdate);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the benchmarks run, because the first one to call Shared boots the script
    // host.
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
