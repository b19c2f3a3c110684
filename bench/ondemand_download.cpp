// On-demand downloads against curl on the same files from the same loopback nginx: five files of
// 100 MiB downloaded at once by the download manager (frames stepped as fast as they go), against
// five `curl -o` processes run side by side. Needs about 1 GB in the temporary folder; everything
// is removed at the end. Run: build/bin/bench_ondemand_download
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/Setup.h"
#include "content/DownloadManager.h"
#include "core/Debugger.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "support/Files.h"
#include "support/NginxServer.h"

// POSIX leaves this declaration to the program. posix_spawnp gets it below, so each curl child
// runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::DownloadManager;

constexpr int kFiles = 5;
// 104,857,600 bytes. The 64-bit type keeps the byte totals below from overflowing: five rounds of
// five files would already pass the range of a 32-bit int.
constexpr std::int64_t kFileBytes = 100ll << 20;

// The members are destroyed in reverse order, so the server object goes before the folder it
// serves from.
struct Served {
    testsupport::TempFolder folder{"bench-ondemand"};
    std::unique_ptr<testsupport::NginxServer> nginx;
};

// The files and their server; null when nginx did not start.
Served* Server() {
    // Built once, on the first call, and shared by both benchmarks. A null result is kept as well,
    // so after a failed start both of them skip.
    static const std::unique_ptr<Served> served = []() -> std::unique_ptr<Served> {
        auto s = std::make_unique<Served>();
        const fs::path root = s->folder.path() / "server";
        fs::create_directories(root);
        // A fixed seed gives the same bytes in every run of the program.
        std::mt19937_64 gen(1);
        // 131,072 words of 8 bytes make 1 MiB, so 100 writes give exactly kFileBytes. The file
        // size must stay a multiple of the block, because the loop writes whole blocks and
        // StartDownload is told kFileBytes as the size.
        std::vector<std::uint64_t> block(1 << 17);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream out(root / ("f" + std::to_string(i) + ".bytes"), std::ios::binary);
            for (std::int64_t written = 0; written < kFileBytes; written += static_cast<std::int64_t>(block.size() * 8)) {
                // The generator runs on from block to block and file to file, so the contents do
                // not repeat.
                for (auto& v : block) v = gen();
                out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
            }
        }
        try {
            s->nginx = std::make_unique<testsupport::NginxServer>(testsupport::NginxServer::Options{root, "    sendfile on;\n"});
        } catch (const std::runtime_error&) {
            return nullptr;
        }
        // The files just written would otherwise be flushed during the first measured run.
        [[maybe_unused]] int synced = std::system("sync");
        return s;
    }();
    return served.get();
}

void BM_OnDemand_FiveFiles(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx did not start");
    engine::Console::SetEcho(false);
    ::Debugger::SetGameManagerExists(true);
    const fs::path data = served->folder.path() / "data";
    for (auto _ : state) {
        // Removing the last round's data and building a new engine and manager stay out of the
        // measured time. Every round begins without a data folder.
        state.PauseTiming();
        fs::remove_all(data);
        engine::AppSettings settings;
        settings.dataFolder = data;
        engine::Engine::Reset(settings);
        auto* downloads = engine::GameObject::Create("GameManager").AddComponent<DownloadManager>();
        downloads->Init();
        downloads->SetUpdateUri(served->nginx->BaseUrl());
        int completed = 0, failed = 0;
        state.ResumeTiming();
        // All five are started before the first Step, so they are in progress together.
        for (int i = 0; i < kFiles; ++i)
            downloads->StartDownload("f" + std::to_string(i) + ".bytes", kFileBytes, {}, {}, [&](const std::string&, int, const std::string&) { ++failed; },
                                     [&](const std::string&) { ++completed; });
        // A paused download (a stalled transfer) would wait for ever: the deadline ends it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (completed + failed < kFiles && std::chrono::steady_clock::now() < deadline) engine::Engine::Step();
        // After a deadline with four files completed and none reported failed, this makes failed
        // 1, so a timeout is reported like any other failure.
        if (completed < kFiles) ++failed;
        if (failed) state.SkipWithError("a download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
    engine::Engine::Reset();
    fs::remove_all(data);
}
// Wall time is what counts here, since nginx does its share of the work in processes of its own.
BENCHMARK(BM_OnDemand_FiveFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Curl_FiveFiles(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx did not start");
    const fs::path out = served->folder.path() / "curl";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        std::vector<pid_t> children;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(i) + ".bytes";
            // args owns the text and argv only points into it, so args must stay unchanged until
            // the spawn call returns. The list ends with a null pointer, as exec requires.
            std::vector<std::string> args = {"curl", "-s", "-o", (out / name).string(), served->nginx->Url("/" + name)};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = -1;
            // posix_spawnp searches PATH and returns an error number instead of setting errno. A
            // child that did not start is left out of the list, and the count check below then
            // turns ok false.
            if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) children.push_back(pid);
        }
        bool ok = children.size() == kFiles;
        for (pid_t pid : children) {
            int status = 0;
            // The wait comes before ok is looked at, so every child is reaped even after one has
            // failed, and none is still writing when the folder is removed.
            waitpid(pid, &status, 0);
            // The exit code means something only after a normal exit, so WIFEXITED is tested
            // first. A curl killed by a signal counts as failed.
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (!ok) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * kFileBytes);
    fs::remove_all(out);
}
BENCHMARK(BM_Curl_FiveFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left is a mistake on the
    // command line.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
