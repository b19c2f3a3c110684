// The zip packs against outside tools on the same files: a 1 GiB pack fetched from loopback nginx
// by the packs' download handler on the engine request (frames stepped as fast as they go) against
// `curl -s -o`; and the first-run pack's verify-and-unpack of a 256 MiB pack already on disk
// (its fingerprint at the local shortcut and again before the unpack, then UnzipJob and the
// loaders' reload) against `md5sum` and `unzip -qo`. Needs about 2 GB in the temporary folder;
// everything is removed at the end. Run: build/bin/bench_zip_pack
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "content/DownloadHanlderFile.h"
#include "content/DownloadZipManager.h"
#include "content/ZipPackFlow.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/WebRequest.h"
#include "support/Files.h"
#include "support/NginxServer.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::DownloadHanlderFile;
using Com::Vossa::Framework::Manager::DownloadZipManager;
using Com::Vossa::Framework::Manager::ZipPackFlow;

constexpr std::int64_t kPackBytes = 1ll << 30;
constexpr int kUnpackFiles = 64;
constexpr std::int64_t kUnpackFileBytes = 4ll << 20;

void WriteRandom(const fs::path& path, std::int64_t bytes, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    for (std::int64_t written = 0; written < bytes; written += static_cast<std::int64_t>(block.size() * 8)) {
        for (auto& v : block) v = gen();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

struct Served {
    testsupport::TempFolder folder{"bench-zippack"};
    std::unique_ptr<testsupport::NginxServer> nginx;
    fs::path smallPack;  // a real zip of kUnpackFiles files
};

Served* Server() {
    static const std::unique_ptr<Served> served = []() -> std::unique_ptr<Served> {
        auto s = std::make_unique<Served>();
        const fs::path root = s->folder.path() / "server";
        fs::create_directories(root / "android");
        WriteRandom(root / "android" / "android.zip", kPackBytes, 1);
        const fs::path src = s->folder.path() / "src";
        for (int i = 0; i < kUnpackFiles; ++i) {
            fs::create_directories(src / ("d" + std::to_string(i % 8)));
            WriteRandom(src / ("d" + std::to_string(i % 8)) / ("f" + std::to_string(i) + ".bytes"), kUnpackFileBytes, 10 + i);
        }
        s->smallPack = s->folder.path() / "small_android.zip";
        const std::string zip = "cd '" + src.string() + "' && zip -q -r -0 '" + s->smallPack.string() + "' .";
        if (std::system(zip.c_str()) != 0) return nullptr;
        try {
            s->nginx = std::make_unique<testsupport::NginxServer>(testsupport::NginxServer::Options{root, "    sendfile on;\n"});
        } catch (const std::runtime_error&) {
            return nullptr;
        }
        [[maybe_unused]] int synced = std::system("sync");
        return s;
    }();
    return served.get();
}

void BM_PackDownload_Handler(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx or zip did not start");
    engine::Console::SetEcho(false);
    const fs::path target = served->folder.path() / "ours.zip";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        engine::Engine::Reset({});
        state.ResumeTiming();
        auto request = std::make_shared<engine::WebRequest>(served->nginx->Url("/android/android.zip"));
        auto handler = std::make_shared<DownloadHanlderFile>(ZipPackFlow::kReceiveBufferBytes, target.string());
        handler->SetWebRequest(request.get());
        request->set_downloadHandler(handler);
        request->SetRequestHeader("Range", "bytes=0-");
        request->SendWebRequest();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!request->isDone() && std::chrono::steady_clock::now() < deadline) engine::Engine::Step();
        if (!request->isDone() || !request->error().empty() || handler->DownedLength() != kPackBytes) state.SkipWithError("the download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPackBytes);
    fs::remove(target);
}
BENCHMARK(BM_PackDownload_Handler)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackDownload_Curl(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx or zip did not start");
    const fs::path target = served->folder.path() / "curl.zip";
    const std::string cmd = "curl -s -o '" + target.string() + "' " + served->nginx->Url("/android/android.zip");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kPackBytes);
    fs::remove(target);
}
BENCHMARK(BM_PackDownload_Curl)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyAndUnpack_Flow(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx or zip did not start");
    engine::Console::SetEcho(false);
    const fs::path data = served->folder.path() / "data";
    const std::string fingerprint = Com::Vossa::Framework::Utils::FileUtils::CalVerificationStr3(served->smallPack.string()) + "," +
                                    std::to_string(fs::file_size(served->smallPack));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        engine::AppSettings settings;
        settings.dataFolder = data;
        engine::Engine::Reset(settings);
        const fs::path zips(ZipPackFlow::zipFilePath());
        fs::create_directories(zips);
        fs::copy_file(served->smallPack, zips / "small_android.zip");
        testsupport::Put(zips / "small_androidzip.md5", fingerprint);
        auto* packs = engine::GameObject::Create("GameManager").AddComponent<DownloadZipManager>();
        bool done = false;
        state.ResumeTiming();
        packs->StartDownload("http://127.0.0.1:1/", [&](bool) { done = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done && std::chrono::steady_clock::now() < deadline) engine::Engine::Step();
        if (!done) state.SkipWithError("the unpack did not finish");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kUnpackFiles * kUnpackFileBytes);
    engine::Engine::Reset();
    fs::remove_all(data);
}
BENCHMARK(BM_VerifyAndUnpack_Flow)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyAndUnpack_Md5sumUnzip(benchmark::State& state) {
    Served* served = Server();
    if (!served) return state.SkipWithError("nginx or zip did not start");
    const fs::path out = served->folder.path() / "unzipped";
    const std::string cmd = "md5sum '" + served->smallPack.string() + "' > /dev/null && unzip -qo '" + served->smallPack.string() + "' -d '" + out.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("md5sum or unzip failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kUnpackFiles * kUnpackFileBytes);
    fs::remove_all(out);
}
BENCHMARK(BM_VerifyAndUnpack_Md5sumUnzip)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
