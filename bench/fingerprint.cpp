// The file fingerprint of a large cached file against reading it with cat. The file comes from
// VOSSA_BENCH_FILE (bench/run_files.sh makes a 1 GiB one).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/Setup.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"

namespace {

const char* BenchFile(benchmark::State& state) {
    const char* file = std::getenv("VOSSA_BENCH_FILE");
    if (!file || !*file) state.SkipWithError("set VOSSA_BENCH_FILE to a large file");
    return file;
}

void RunShell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_Fingerprint(benchmark::State& state) {
    const char* file = BenchFile(state);
    if (!file) return;
    Debugger::SetGameManagerExists(true);  // the timing line is an ordinary one: keep it quiet
    for (auto _ : state) benchmark::DoNotOptimize(Com::Vossa::Framework::Utils::FileUtils::CalVerificationStr3(file));
    Debugger::SetGameManagerExists(false);
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_Cat(benchmark::State& state) {
    const char* file = BenchFile(state);
    if (!file) return;
    for (auto _ : state) RunShell(state, std::string("cat '") + file + "' > /dev/null");
}
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
