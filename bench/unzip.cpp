// UnzipJob against `unzip -qo` on the same archive, each into a fresh folder. The archive comes
// from VOSSA_BENCH_ZIP and the folders go below VOSSA_BENCH_OUT (bench/run_files.sh makes a
// ~1 GB archive of ~20,000 files).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/Setup.h"
#include "core/Debugger.h"
#include "core/UnzipJob.h"

namespace {

namespace fs = std::filesystem;

bool Paths(benchmark::State& state, std::string& zip, fs::path& out, const char* side) {
    const char* z = std::getenv("VOSSA_BENCH_ZIP");
    const char* o = std::getenv("VOSSA_BENCH_OUT");
    if (!z || !*z || !o || !*o) {
        state.SkipWithError("set VOSSA_BENCH_ZIP and VOSSA_BENCH_OUT");
        return false;
    }
    zip = z;
    out = fs::path(o) / side;
    return true;
}

void Fresh(benchmark::State& state, const fs::path& out) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
}

void BM_UnzipJob(benchmark::State& state) {
    std::string zip;
    fs::path out;
    if (!Paths(state, zip, out, "ours")) return;
    Debugger::SetGameManagerExists(true);
    for (auto _ : state) {
        Fresh(state, out);
        Com::Vossa::Framework::Utils::UnzipJob job(zip, out.string());
        job.Start();
        // Polled as a pack flow polls it, here without waiting for a frame.
        while (!job.Update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (job.UnzipResult() != Com::Vossa::Framework::Utils::UnzipJob::kSucceeded) state.SkipWithError("unzip job failed");
    }
    Debugger::SetGameManagerExists(false);
    fs::remove_all(out);
}
BENCHMARK(BM_UnzipJob)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnzipTool(benchmark::State& state) {
    std::string zip;
    fs::path out;
    if (!Paths(state, zip, out, "theirs")) return;
    const std::string command = "unzip -qo '" + zip + "' -d '" + out.string() + "'";
    for (auto _ : state) {
        Fresh(state, out);
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    }
    fs::remove_all(out);
}
BENCHMARK(BM_UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
