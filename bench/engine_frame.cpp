// One empty frame with 1,000 components (empty Update) against 1,000 real virtual calls through
// pointers to separately allocated objects: what the frame loop costs on top of the calls it has
// to make.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/Setup.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

constexpr int kComponents = 1000;

class Empty : public engine::Component {
public:
    void Update() override { benchmark::ClobberMemory(); }
};

void EngineFrame(benchmark::State& state) {
    engine::Console::SetEcho(false);
    engine::Engine::Reset();
    for (int i = 0; i < kComponents; ++i) engine::GameObject::Create("O").AddComponent<Empty>();
    engine::Engine::Step();  // Start runs in the first frame
    for (auto _ : state) engine::Engine::Step(1.0 / 30);
    state.SetItemsProcessed(state.iterations() * kComponents);
    engine::Engine::Reset();
}
BENCHMARK(EngineFrame);

}  // namespace

// Outside the unnamed namespace: a closed class tree there lets the compiler see the only
// override and drop every call (the loop became a bare counter).
struct BenchBase {
    virtual ~BenchBase() = default;
    virtual void Update() = 0;
};
struct BenchDerived : BenchBase {
    void Update() override { benchmark::ClobberMemory(); }
};

namespace {

void PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<BenchBase>> objects;
    for (int i = 0; i < kComponents; ++i) objects.push_back(std::make_unique<BenchDerived>());
    for (auto _ : state) {
        for (auto& o : objects) {
            BenchBase* p = o.get();
            // The compiler no longer knows the object's type: the call goes through its table.
            benchmark::DoNotOptimize(p);
            p->Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(PlainVirtualLoop);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
