// The binding's call paths against hand-written Lua C API code doing the same work:
//   CallFunction by dotted name  vs  lua_getfield + lua_pcall
//   a cached script function     vs  lua_rawgeti of a reference + lua_pcall
//   a typed callback (int)       vs  the same with one pushed number, and, the fair pair, that call
//     made as the binding must make it: with the message handler that adds the traceback
//   a registered method called from a Lua loop  vs  a bare lua_CFunction in the same loop, called
//     as a plain function f(1) and, the fair pair, as a method obj:f(1) of a userdata whose
//     metatable's __index is a table holding it, checking its arguments' count and types
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "app/Setup.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/State.h"

namespace {

class Counter : public engine::Object {
public:
    int total = 0;
    int Add(int n) { return total += n; }
    static void Bind(engine::TypeBuilder<Counter>& b) { b.Method("Add", &Counter::Add); }
};

constexpr const char* kScript = R"(
    GameManager = {}
    calls = 0
    function GameManager.Update() calls = calls + 1 end
    function OnValue(n) calls = calls + n end
    function LoopMethod(c, n) for i = 1, n do c:Add(1) end end
    function LoopRaw(f, n) for i = 1, n do f(1) end end
    function LoopBareMethod(c, n) for i = 1, n do c:Add(1) end end
)";

struct Fixture {
    Fixture() { state.DoString(kScript); }
    lua::State state;
};

void BM_CallFunctionByName(benchmark::State& s) {
    Fixture f;
    for (auto _ : s) benchmark::DoNotOptimize(f.state.CallFunction("GameManager.Update"));
}
BENCHMARK(BM_CallFunctionByName);

void BM_RawGetFieldPcall(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    for (auto _ : s) {
        lua_getfield(L, LUA_GLOBALSINDEX, "GameManager");
        lua_getfield(L, -1, "Update");
        if (lua_pcall(L, 0, 0, 0) != 0) s.SkipWithError("pcall failed");
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_RawGetFieldPcall);

void BM_CachedFunction(benchmark::State& s) {
    Fixture f;
    engine::FunctionRef fn = f.state.GetFunction("GameManager.Update");
    for (auto _ : s) benchmark::DoNotOptimize(fn->Call({}));
}
BENCHMARK(BM_CachedFunction);

void BM_RawRefPcall(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "GameManager");
    lua_getfield(L, -1, "Update");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    for (auto _ : s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        if (lua_pcall(L, 0, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
}
BENCHMARK(BM_RawRefPcall);

void BM_TypedCallback(benchmark::State& s) {
    Fixture f;
    auto cb = engine::Conv<std::function<void(int)>>::FromCallable(f.state.GetFunction("OnValue"));
    for (auto _ : s) cb(1);
}
BENCHMARK(BM_TypedCallback);

void BM_RawCallbackPcall(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "OnValue");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 1);
        if (lua_pcall(L, 1, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
}
BENCHMARK(BM_RawCallbackPcall);

void BM_RawCallbackPcallWithHandler(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "OnValue");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int handler = f.state.refs().handler;  // the state's own, which adds the traceback on errors
    for (auto _ : s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 1);
        if (lua_pcall(L, 1, 0, 1) != 0) s.SkipWithError("pcall failed");
        lua_pop(L, 1);  // the handler
    }
}
BENCHMARK(BM_RawCallbackPcallWithHandler);

constexpr int kLoop = 1000;

void BM_RegisteredMethodFromLua(benchmark::State& s) {
    Fixture f;
    Counter counter;
    std::vector<engine::Variant> args{engine::Variant(engine::MakeObjectRef(&counter)), engine::Variant(kLoop)};
    engine::FunctionRef loop = f.state.GetFunction("LoopMethod");
    for (auto _ : s) loop->Call(args);
    s.SetItemsProcessed(s.iterations() * kLoop);
}
BENCHMARK(BM_RegisteredMethodFromLua);

int RawAdd(lua_State* L) {
    static int total = 0;
    total += static_cast<int>(lua_tonumber(L, 1));
    lua_pushnumber(L, total);
    return 1;
}

// Runs the script function `loop` (a global) as loop(value, kLoop) per iteration; `value` is
// a registry reference.
void RunScriptLoop(benchmark::State& s, lua_State* L, const char* loop, int value) {
    lua_getfield(L, LUA_GLOBALSINDEX, loop);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_rawgeti(L, LUA_REGISTRYINDEX, value);
        lua_pushnumber(L, kLoop);
        if (lua_pcall(L, 2, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
    s.SetItemsProcessed(s.iterations() * kLoop);
}

void BM_BareCFunctionFromLua(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    // One closure for the whole run: a new one per call would defeat LuaJIT's traces.
    lua_pushcfunction(L, RawAdd);
    RunScriptLoop(s, L, "LoopRaw", luaL_ref(L, LUA_REGISTRYINDEX));
}
BENCHMARK(BM_BareCFunctionFromLua);

// The bare method's object: a tag (as the binding marks its own userdata) and the count.
struct BareCounter {
    uint64_t tag;
    int total;
};
constexpr uint64_t kBareTag = 0x5eed'c0de'0bad'f00dULL;

int BareAdd(lua_State* L) {
    if (lua_gettop(L) != 2) return luaL_error(L, "Add takes one argument");
    auto* self = static_cast<BareCounter*>(lua_touserdata(L, 1));
    if (!self || lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) != sizeof(BareCounter) || self->tag != kBareTag) {
        return luaL_error(L, "Add needs a counter (call it with ':')");
    }
    if (lua_type(L, 2) != LUA_TNUMBER) return luaL_error(L, "Add: argument 1 must be a number");
    self->total += static_cast<int>(lua_tonumber(L, 2));
    lua_pushnumber(L, self->total);
    return 1;
}

void BM_BareCMethodFromLua(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    auto* counter = static_cast<BareCounter*>(lua_newuserdata(L, sizeof(BareCounter)));
    *counter = BareCounter{kBareTag, 0};
    lua_createtable(L, 0, 1);  // metatable
    lua_createtable(L, 0, 1);  // its __index: the methods
    lua_pushcfunction(L, BareAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    RunScriptLoop(s, L, "LoopBareMethod", luaL_ref(L, LUA_REGISTRYINDEX));
    benchmark::DoNotOptimize(counter->total);
}
BENCHMARK(BM_BareCMethodFromLua);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    engine::Register<Counter>("Bench.Counter");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
