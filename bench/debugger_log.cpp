// A suppressed ordinary log line (game manager present, full logging off) against an empty call.
#include <benchmark/benchmark.h>

#include "app/Setup.h"
#include "core/Debugger.h"

namespace {

[[gnu::noinline]] void EmptyFunction(std::string_view s, bool b, int v) { benchmark::DoNotOptimize(s.size() + b + v); }

void BM_EmptyCall(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) EmptyFunction("frame {0} done", false, ++i);
}
BENCHMARK(BM_EmptyCall);

void BM_SuppressedLog(benchmark::State& state) {
    Debugger::SetGameManagerExists(true);
    Debugger::SetFullLogging(false);
    int i = 0;
    for (auto _ : state) Debugger::Log("frame {0} done", false, ++i);
    Debugger::SetGameManagerExists(false);
}
BENCHMARK(BM_SuppressedLog);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
