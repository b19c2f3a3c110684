// Bundle loading against plain baselines on the same bytes:
//   - 500 enciphered script bundles opened and deciphered by the loader (read, trailer, Blowfish
//     CBC through mylib, bundle checks, text asset, unload) vs. the same 500 cipher texts
//     deciphered in a plain loop with the same cipher call;
//   - 10,000 small bundles loaded as assets (open, check, decode, count) vs. reading the same
//     10,000 files' bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Setup.h"
#include "content/BundleManager.h"
#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "core/PlatformPlugin.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::BundleManager;
using Com::Vossa::Framework::Manager::EncryptedBundleTrailer;
namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;
using Bytes = std::vector<std::uint8_t>;

// Used both to create the files and to count items, so the rates reported stay per bundle when a
// number is changed.
constexpr int kScripts = 500;
constexpr int kSmall = 10000;

void WriteFile(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Derived as the bundle tool does for paths beginning lua/, which all the enciphered bundles here
// have; under another key the loader could not decipher them.
Bytes ScriptKey() {
    const Bytes seed(Settings::kLuaKeySeed.begin(), Settings::kLuaKeySeed.end());
    return PlatformPlugin::GetDllVersion(seed, static_cast<int>(seed.size()));
}

// An app folder with both sets of files, made once for the process.
struct Content {
    fs::path app;
    std::vector<std::string> scriptPaths, smallPaths;
    std::vector<Bytes> cipherTexts;  // the payloads of the script bundles

    Content() {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/vossa-bench-bundles-XXXXXX";
        app = mkdtemp(pattern);
        const Bytes key = ScriptKey();
        const std::string script(2048, 'x');  // a 2 KiB script
        for (int i = 0; i < kScripts; ++i) {
            const std::string path = "lua/game/script" + std::to_string(i) + ".lua.bytes";
            // One name serves as the asset's name in the bundle and as the name in the trailer, as
            // in the bundle tool.
            const std::string name = path.substr(path.find_last_of('/') + 1);
            const Bytes plain = engine::bundle::Write({{name, engine::AssetKind::Text, Bytes(script.begin(), script.end())}});
            Bytes cipher = PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), plain, static_cast<int>(plain.size()),
                                                           PlatformPlugin::BlowfishMode::CBC);
            // Copied before the trailer is appended, so the plain loop deciphers just the payload.
            cipherTexts.push_back(cipher);
            EncryptedBundleTrailer::Append(cipher, name, Settings::kTrailerNameXor);
            WriteFile(app / "StreamingAssets" / path, cipher);
            scriptPaths.push_back(path);
        }
        const std::string small(64, 's');
        for (int i = 0; i < kSmall; ++i) {
            // Spreads the files over 100 folders of 100 each: item 1234 is
            // "i6/small/34/item1234.bytes".
            const std::string path = "i6/small/" + std::to_string(i % 100) + "/item" + std::to_string(i) + ".bytes";
            const std::string name = path.substr(path.find_last_of('/') + 1);
            WriteFile(app / "StreamingAssets" / path, engine::bundle::Write({{name, engine::AssetKind::Text, Bytes(small.begin(), small.end())}}));
            smallPaths.push_back(path);
        }
    }
    ~Content() {
        // The error_code form is used because a destructor must not throw; a folder that cannot be
        // removed is left behind.
        std::error_code ec;
        fs::remove_all(app, ec);
    }
};

// Made on the first call and removed at normal program exit. The benchmarks call this before their
// loops, so making the files is not timed.
Content& Files() {
    static Content content;
    return content;
}

// Sets the engine up once and shares the manager between the benchmarks that load bundles. Files()
// is reached inside, so the content exists before the engine is given its folder, and the
// component is created only after the reset.
BundleManager& Manager() {
    static BundleManager* manager = [] {
        engine::Console::SetEcho(false);
        engine::AppSettings settings;
        settings.appFolder = Files().app;
        engine::Engine::Reset(settings);
        auto* bm = engine::GameObject::Create("GameManager").AddComponent<BundleManager>();
        bm->Init();
        return bm;
    }();
    return *manager;
}

void BM_OpenAndDecipherScriptBundles(benchmark::State& state) {
    BundleManager& bm = Manager();
    const auto& paths = Files().scriptPaths;
    for (auto _ : state) {
        for (const auto& path : paths) {
            benchmark::DoNotOptimize(bm.LoadAsset(path));
            // Unloaded at once, within the timed part, so that the next pass has to open and
            // decipher the bundle again.
            bm.UnLoadAsset(path);
        }
    }
    // One item is one bundle: 3 iterations count as 1500.
    state.SetItemsProcessed(state.iterations() * kScripts);
}
BENCHMARK(BM_OpenAndDecipherScriptBundles)->Unit(benchmark::kMillisecond);

void BM_DecipherPlainLoop(benchmark::State& state) {
    // Derived outside the loop, so that only deciphering is timed.
    const Bytes key = ScriptKey();
    const auto& texts = Files().cipherTexts;
    for (auto _ : state) {
        for (const auto& c : texts) {
            // DoNotOptimize keeps the compiler from dropping a call whose result is otherwise
            // unused.
            benchmark::DoNotOptimize(PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), c, static_cast<int>(c.size()),
                                                                     PlatformPlugin::BlowfishMode::CBC));
        }
    }
    state.SetItemsProcessed(state.iterations() * kScripts);
}
BENCHMARK(BM_DecipherPlainLoop)->Unit(benchmark::kMillisecond);

void BM_LoadSmallAssets(benchmark::State& state) {
    BundleManager& bm = Manager();
    const auto& paths = Files().smallPaths;
    for (auto _ : state) {
        for (const auto& path : paths) benchmark::DoNotOptimize(bm.LoadAsset(path));
        // The assets stay loaded for a whole pass and are then cleared with the clock stopped, so
        // unloading is not in this figure, unlike in the script benchmark.
        state.PauseTiming();
        bm.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSmall);
}
BENCHMARK(BM_LoadSmallAssets)->Unit(benchmark::kMillisecond);

void BM_ReadSmallFiles(benchmark::State& state) {
    const auto& paths = Files().smallPaths;
    // Joined once outside the loop; adding each relative path to it is part of the time.
    const fs::path root = Files().app / "StreamingAssets";
    for (auto _ : state) {
        for (const auto& path : paths) benchmark::DoNotOptimize(ReadFile(root / path));
    }
    state.SetItemsProcessed(state.iterations() * kSmall);
}
BENCHMARK(BM_ReadSmallFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmarks run, as they build their content and the manager on first use.
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over is reported and ends the
    // program, so a mistyped option does not start a long run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
