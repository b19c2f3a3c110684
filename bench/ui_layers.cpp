// The layer stack's cost over the object tree it manages, and a full script garbage collection
// against the frame budget.
//   UILayerOpenDestroy: open a 200-widget layer (template from the Resources folder, editor mode),
//     destroy it, run the frame that carries the destruction out; 1,000 times.
//   PlainTreeOpenDestroy: the same template instantiated and destroyed without the stack.
//   ScriptFullGC: collectgarbage over a 50 MB script heap; counter budget_ratio = time / 33 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameManager.h"
#include "app/Setup.h"
#include "core/ScriptHost.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/toolkit/UIRoot.h"
#include "ui/UIManager.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::GameManager;
using Com::Vossa::Framework::Manager::UIManager;
constexpr const char* kLayer = "Prefabs/Layers/Big.prefab";

fs::path MakeApp() {
    const fs::path app = fs::temp_directory_path() / "vossa-bench-ui";
    fs::create_directories(app / "Resources/Prefabs/Layers");
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 200; ++i)
        children.push_back({{"name", "w" + std::to_string(i)}, {"components", {{{"type", i % 2 ? "UISprite" : "UILabel"}, {"fields", {{"depth", i}}}}}}});
    nlohmann::json tree = {{"name", "Big"}, {"components", {{{"type", "UIPanel"}}}}, {"children", children}};
    std::ofstream(app / "Resources" / kLayer) << tree.dump();
    // The message root with its blockers, which every open switches on and off.
    fs::create_directories(app / "Resources/Prefabs/CommonPrefabs");
    nlohmann::json msg = {{"name", "Msg"}, {"tag", "Msg"}, {"children", {{{"name", "DisablePanel"}, {"active", false}}}}};
    std::ofstream(app / "Resources/Prefabs/CommonPrefabs/Msg.prefab") << msg.dump();
    return app;
}

// An editor-mode scene: UI root, layer parent, game manager with the UI manager.
UIManager& Scene() {
    engine::Console::SetEcho(false);
    engine::AppSettings settings;
    settings.appFolder = MakeApp();
    settings.platform = engine::PlatformKind::Editor;
    engine::Engine::Reset(settings);
    engine::GameObject& root = engine::GameObject::Create("UI Root");
    root.set_tag("MainGui");
    root.AddComponent<toolkit::UIRoot>();
    engine::GameObject::Create("GUI", &root).set_tag("Gui");
    engine::GameObject& go = engine::GameObject::Create("GameManager");
    go.SetActive(false);
    go.AddComponent<GameManager>();
    go.SetActive(true);
    UIManager* ui = go.AddComponent<UIManager>();
    engine::Engine::Step();
    return *ui;
}

void UILayerOpenDestroy(benchmark::State& state) {
    UIManager& ui = Scene();
    for (auto _ : state) {
        ui.CreateLayer(kLayer, false, nullptr);
        ui.DestroyLayer(kLayer);
        engine::Engine::Step(1.0 / 30);
    }
    engine::Engine::Reset();
}
BENCHMARK(UILayerOpenDestroy)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void PlainTreeOpenDestroy(benchmark::State& state) {
    UIManager& ui = Scene();
    engine::GameObject* parent = ui.UIParent();
    engine::Prefab* prefab = engine::Resources::LoadPrefab(kLayer);
    for (auto _ : state) {
        engine::GameObject* go = engine::Instantiate(*prefab, parent);
        engine::Destroy(go);
        engine::Engine::Step(1.0 / 30);
    }
    engine::Engine::Reset();
}
BENCHMARK(PlainTreeOpenDestroy)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void ScriptFullGC(benchmark::State& state) {
    engine::Console::SetEcho(false);
    engine::Engine::Reset();
    Com::Vossa::Framework::Manager::ScriptHost host("bench");
    // About 50 MB of live strings and tables.
    host.DoString(R"LUA(
HEAP = {}
for i = 1, 230000 do HEAP[i] = { s = string.rep("x", 64) .. i, n = i } end
)LUA");
    host.DoString("HEAP_KB = collectgarbage('count')");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        host.CollectGarbage();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["heap_MB"] = host.GetValue("HEAP_KB").ToNumber() / 1024.0;
    state.counters["budget_ratio"] = seconds / state.iterations() / 0.033;
    host.Destroy();
    engine::Engine::Reset();
}
BENCHMARK(ScriptFullGC)->Unit(benchmark::kMillisecond);

}  // namespace
int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
