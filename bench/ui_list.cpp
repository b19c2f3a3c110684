// The recycling list over a long virtual list against the frame budget.
//   LoopListJumpToEnd: a 100,000-key list in a 500-high view of 100-high rows; the panel jumps from
//     the start to the end in one move and back again. Counters: item_fills per jump (the item
//     callback's calls) and budget_ratio = time per jump / 33 ms.
//   LoopListScrollStep: one row's scroll, the common case, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Setup.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"
#include "ui/UILoopScrollView.h"

namespace {

struct List {
    std::unique_ptr<engine::Prefab> item;
    UILoopScrollView* list = nullptr;
    toolkit::UIScrollView* view = nullptr;
    long fills = 0;
};

void Build(List& l, int keys) {
    engine::Console::SetEcho(false);
    engine::Engine::Reset();
    l.item = std::make_unique<engine::Prefab>("Row.prefab", nlohmann::json{{"name", "Row"}, {"components", {{{"type", "UIWidget"}}}}});
    engine::GameObject& go = engine::GameObject::Create("List");
    go.SetActive(false);
    auto* panel = go.AddComponent<toolkit::UIPanel>();
    panel->set_clipping(toolkit::Clipping::SoftClip);
    panel->set_baseClipRegion({0, 0, 500, 500});
    l.view = go.AddComponent<toolkit::UIScrollView>();
    l.list = go.AddComponent<UILoopScrollView>();
    l.list->itemPrefab = l.item.get();
    l.list->cellHeight = 100;
    l.list->OnItemInit = [&l](engine::GameObject*, int32_t) { ++l.fills; };
    go.SetActive(true);
    std::vector<std::string> data;
    data.reserve(static_cast<std::size_t>(keys));
    for (int i = 0; i < keys; ++i) data.push_back("key" + std::to_string(i));
    l.list->Init(data);
}

void LoopListJumpToEnd(benchmark::State& state) {
    List l;
    const int keys = 100000;
    Build(l, keys);
    const float end = 100.f * keys;
    double seconds = 0;
    long fills = 0;
    for (auto _ : state) {
        l.fills = 0;
        const auto start = std::chrono::steady_clock::now();
        l.view->MoveRelative({0, end, 0});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fills += l.fills;
        if (l.list->lastItem->index != keys - 1) state.SkipWithError("the window did not reach the end");
        l.view->MoveRelative({0, -end, 0});
    }
    state.counters["item_fills"] = static_cast<double>(fills) / static_cast<double>(state.iterations());
    state.counters["budget_ratio"] = seconds / static_cast<double>(state.iterations()) / 0.033;
    engine::Engine::Reset();
}
BENCHMARK(LoopListJumpToEnd)->Unit(benchmark::kMicrosecond);

void LoopListScrollStep(benchmark::State& state) {
    List l;
    Build(l, 100000);
    float dir = 100;
    int steps = 0;
    for (auto _ : state) {
        l.view->MoveRelative({0, dir, 0});
        if (++steps % 1000 == 0) dir = -dir;
    }
    engine::Engine::Reset();
}
BENCHMARK(LoopListScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
