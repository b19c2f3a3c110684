// The hot update's download against curl on the same files from the same loopback nginx:
//   - 2,000 files of 10 KiB with three workers, against `curl --parallel --parallel-max 3`;
//   - one 200 MiB file, against `curl -o`.
// bench/run_update.sh builds both trees, serves them and sets the environment:
//   VOSSA_BENCH_APP      app folder (its built-in file list names one base file)
//   VOSSA_BENCH_DATA     data folder (emptied before every run)
//   VOSSA_BENCH_MANY_URL / VOSSA_BENCH_MANY_DIR   the 2,000-file tree: URL and folder
//   VOSSA_BENCH_BIG_URL  / VOSSA_BENCH_BIG_DIR    the 200 MiB tree
// The update's workers wait for their requests frame by frame, so a file costs at least one
// frame per worker: at the target frame rate that is a ceiling of three files per frame. The
// unpaced runs step frames as fast as they go; the paced run keeps the target frame rate. Each
// many-files run also reports its longest frame, overall and from the end of the downloads on.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Setup.h"
#include "content/UpdateManager.h"
#include "core/Const.h"
#include "core/Debugger.h"
#include "app/GameManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/Activity.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::GameManager;
using Com::Vossa::Framework::Manager::UpdateManager;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool HaveEnvironment(benchmark::State& state) {
    for (const char* name : {"VOSSA_BENCH_APP", "VOSSA_BENCH_DATA", "VOSSA_BENCH_MANY_URL", "VOSSA_BENCH_MANY_DIR",
                             "VOSSA_BENCH_BIG_URL", "VOSSA_BENCH_BIG_DIR"}) {
        if (Env(name).empty()) {
            state.SkipWithError("run bench/run_update.sh (it sets VOSSA_BENCH_*)");
            return false;
        }
    }
    return true;
}

int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh start of the app against `url`, checked: the pending list holds the tree.
int PrepareUpdate(const std::string& url, bool concurrent) {
    engine::Console::SetEcho(false);
    ::Debugger::SetGameManagerExists(true);
    engine::AppSettings settings;
    settings.appFolder = Env("VOSSA_BENCH_APP");
    settings.dataFolder = Env("VOSSA_BENCH_DATA");
    engine::Engine::Reset(settings);
    std::error_code ec;
    fs::remove_all(fs::path(settings.dataFolder) / "update", ec);
    fs::remove_all(fs::path(settings.dataFolder) / "temp", ec);
    host::Activity::Current().Reset();
    UpdateManager& m = UpdateManager::Instance();
    m.Reset();
    auto& go = engine::GameObject::Create("GameManager");
    go.SetActive(false);
    go.AddComponent<GameManager>()->useConcurrentHotUpdate = concurrent;
    go.SetActive(true);
    m.SetUpdateUri(url);
    m.Init({});
    int count = -100;
    m.CheckUpdate([&](int code, float, float) { count = code; });
    while (count == -100) {
        engine::Engine::Step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return count;
}

struct UpdateRun {
    int frames = 0;
    double worstFrame = 0;        // seconds, the longest frame of the run
    double worstFinishFrame = 0;  // the longest frame from the one that ends the downloads on
    double finishSeconds = 0;     // from the end of the downloads to the final report
};

// BeginHotUpdate to its end.
UpdateRun RunUpdate(benchmark::State& state, bool paced) {
    using Clock = std::chrono::steady_clock;
    int final = 0;
    // The finishing step starts in the frame that logs the end of the downloads.
    bool finishing = false;
    Clock::time_point finishStart;
    const int sink = engine::Console::AddSink([&](engine::LogType, std::string_view line) {
        if (!finishing && line.find("HotUpdate download finished!") != std::string_view::npos) {
            finishing = true;
            finishStart = Clock::now();
        }
    });
    UpdateManager::Instance().BeginHotUpdate([&](int code, float, float) {
        if (code >= 100 || code < 0) final = code;
    });
    const double frameSeconds = 1.0 / Com::Vossa::Framework::Utils::Const::GameFrameRate;
    UpdateRun run;
    auto next = Clock::now();
    while (final == 0) {
        const auto start = Clock::now();
        engine::Engine::Step(frameSeconds);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        run.worstFrame = std::max(run.worstFrame, took);
        if (finishing) run.worstFinishFrame = std::max(run.worstFinishFrame, took);
        ++run.frames;
        if (paced) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
            std::this_thread::sleep_until(next);
        }
    }
    engine::Console::RemoveSink(sink);
    if (finishing) run.finishSeconds = std::chrono::duration<double>(Clock::now() - finishStart).count();
    if (final != 100) state.SkipWithError(("the hot update ended with " + std::to_string(final)).c_str());
    return run;
}

void BM_HotUpdate_ManyFiles(benchmark::State& state) {
    if (!HaveEnvironment(state)) return;
    const bool paced = state.range(0) != 0;
    int files = 0;
    long frames = 0;
    double worstFrame = 0, worstFinishFrame = 0, finishSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files = PrepareUpdate(Env("VOSSA_BENCH_MANY_URL"), true);
        state.ResumeTiming();
        const UpdateRun run = RunUpdate(state, paced);
        frames += run.frames;
        worstFrame = std::max(worstFrame, run.worstFrame);
        worstFinishFrame = std::max(worstFinishFrame, run.worstFinishFrame);
        finishSeconds += run.finishSeconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["files_per_s"] = benchmark::Counter(files * iterations, benchmark::Counter::kIsRate);
    // Meaningful when paced; unpaced frames spin many times per completed file.
    state.counters["files_per_frame"] = files * iterations / static_cast<double>(frames);
    state.counters["ceiling_files_per_s"] = 3.0 * Com::Vossa::Framework::Utils::Const::GameFrameRate;
    // The longest frame of any iteration, and of its finishing step (moving and recording the 2,000
    // files), against the frame's budget at the target frame rate.
    state.counters["worst_frame_ms"] = worstFrame * 1000;
    state.counters["worst_finish_frame_ms"] = worstFinishFrame * 1000;
    state.counters["frame_budget_ms"] = 1000.0 / Com::Vossa::Framework::Utils::Const::GameFrameRate;
    // The finishing step's share of the time (syncs, moves, the record), per update.
    state.counters["finish_ms"] = finishSeconds * 1000 / iterations;
    engine::Engine::Reset();
}
BENCHMARK(BM_HotUpdate_ManyFiles)->ArgName("paced")->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotUpdate_ManyFiles)->ArgName("paced")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlParallel_ManyFiles(benchmark::State& state) {
    if (!HaveEnvironment(state)) return;
    const fs::path tree = Env("VOSSA_BENCH_MANY_DIR");
    const fs::path out = fs::path(Env("VOSSA_BENCH_DATA")) / "curl";
    const fs::path config = fs::path(Env("VOSSA_BENCH_DATA")) / "curl.cfg";
    int files = 0;
    {
        std::ofstream cfg(config);
        for (const auto& e : fs::recursive_directory_iterator(tree)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = e.path().lexically_relative(tree).generic_string();
            if (rel == "filelist" || rel == "filesign") continue;
            cfg << "url = \"" << Env("VOSSA_BENCH_MANY_URL") << rel << "\"\noutput = \"" << (out / rel).string() << "\"\n";
            ++files;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (Run({"curl", "-s", "--no-progress-meter", "--create-dirs", "--parallel", "--parallel-max", "3", "-K", config.string()}) != 0)
            state.SkipWithError("curl failed");
    }
    state.counters["files_per_s"] = benchmark::Counter(files * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(out);
}
BENCHMARK(BM_CurlParallel_ManyFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HotUpdate_BigFile(benchmark::State& state) {
    if (!HaveEnvironment(state)) return;
    double finishSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (PrepareUpdate(Env("VOSSA_BENCH_BIG_URL"), false) != 1) state.SkipWithError("the check does not find the big file");
        state.ResumeTiming();
        finishSeconds += RunUpdate(state, false).finishSeconds;
    }
    state.counters["finish_ms"] = finishSeconds * 1000 / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
    engine::Engine::Reset();
}
BENCHMARK(BM_HotUpdate_BigFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlOutput_BigFile(benchmark::State& state) {
    if (!HaveEnvironment(state)) return;
    const fs::path out = fs::path(Env("VOSSA_BENCH_DATA")) / "big.out";
    for (auto _ : state) {
        if (Run({"curl", "-s", "-o", out.string(), Env("VOSSA_BENCH_BIG_URL") + "big.bytes"}) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (200 << 20));
    fs::remove(out);
}
BENCHMARK(BM_CurlOutput_BigFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
