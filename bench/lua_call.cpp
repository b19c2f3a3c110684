// The binding's call paths against hand-written Lua C API code doing the same work:
//   CallFunction by dotted name  vs  lua_getfield + lua_pcall
//   a cached script function     vs  lua_rawgeti of a reference + lua_pcall
//   a typed callback (int)       vs  the same with one pushed number
//   a registered method called from a Lua loop  vs  a bare lua_CFunction in the same loop
#include <benchmark/benchmark.h>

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

void BM_BareCFunctionFromLua(benchmark::State& s) {
    Fixture f;
    lua_State* L = f.state.L();
    lua_getfield(L, LUA_GLOBALSINDEX, "LoopRaw");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    // One closure for the whole run: a new one per call would defeat LuaJIT's traces.
    lua_pushcfunction(L, RawAdd);
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushnumber(L, kLoop);
        if (lua_pcall(L, 2, 0, 0) != 0) s.SkipWithError("pcall failed");
    }
    s.SetItemsProcessed(s.iterations() * kLoop);
}
BENCHMARK(BM_BareCFunctionFromLua);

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
