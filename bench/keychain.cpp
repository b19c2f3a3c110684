// Saving a key chain of 1,000 records with its secrets protected, against serialising the same
// JSON and writing it to the same preference store without protection. Both end in one saved
// SQLite transaction, as every key-chain write does.
//
//   BM_SaveProtected         one record changed per save (what each key-chain write does)
//   BM_SaveProtectedAllNew   every secret changed per save (all 1,000 encrypted each time)
//   BM_SavePlain             the baseline
//
// The store lives on /dev/shm when there is one: both sides end in the same SQLite commit, and a
// disk's sync time (which varies with the machine's load) would drown the difference measured.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "account/KeyChainForEngine.h"
#include "app/Setup.h"
#include "core/Debugger.h"
#include "core/Platform.h"
#include "platform/engine/Engine.h"

namespace {

using Vossa::EngineSDK::Extension::KeyChainForEngine;
constexpr int kRecords = 1000;

// A fresh engine on a temporary data folder, with the 1,000-record store written in the clear
// (as an older store would be); the key chain protects every secret at its first save.
struct Fixture {
    std::filesystem::path dir;
    Fixture() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
        std::string pattern = (base / "vossa-bench-keychain-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        engine::AppSettings settings;
        settings.appFolder = dir / "app";
        settings.dataFolder = dir / "data";
        std::filesystem::create_directories(settings.appFolder);
        std::filesystem::create_directories(settings.dataFolder);
        engine::Engine::Reset(settings);
        Debugger::SetGameManagerExists(true);
        Com::Vossa::Framework::Utils::Platform::KeyChainSet(KeyChainForEngine::kStoreKey, ClearStore().dump());
    }
    ~Fixture() {
        Debugger::SetGameManagerExists(false);
        engine::Engine::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static nlohmann::ordered_json ClearStore() {
        nlohmann::ordered_json store = nlohmann::ordered_json::object();
        for (int i = 0; i < kRecords; ++i) {
            const std::string name = "player" + std::to_string(i) + "@example.com";
            store[name] = {{"RealOpenId", nullptr},
                           {"type", 2},
                           {"timestamp", std::to_string(638000000000000000LL + i)},
                           {"isRealnamed", false},
                           {"OpenID", name},
                           {"KeyString", "password-" + std::to_string(i) + "-with-some-length"},
                           {"ExtraString", name}};
        }
        return store;
    }
};

void BM_SaveProtected(benchmark::State& state) {
    Fixture f;
    KeyChainForEngine kc;
    kc.Save();
    int i = 0;
    for (auto _ : state) {
        kc.Find("player" + std::to_string(i % kRecords) + "@example.com")->KeyString = "changed-" + std::to_string(i);
        kc.Save();
        ++i;
    }
}
BENCHMARK(BM_SaveProtected)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveProtectedAllNew(benchmark::State& state) {
    Fixture f;
    KeyChainForEngine kc;
    std::vector<Vossa::EngineSDK::Extension::innerAuth*> records;
    for (const std::string& key : kc.Keys()) records.push_back(kc.Find(key));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (auto* r : records) r->KeyString = "round-" + std::to_string(round) + "-" + r->OpenID;
        kc.Save();
    }
}
BENCHMARK(BM_SaveProtectedAllNew)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SavePlain(benchmark::State& state) {
    Fixture f;
    nlohmann::ordered_json store = Fixture::ClearStore();
    int i = 0;
    for (auto _ : state) {
        store["player" + std::to_string(i % kRecords) + "@example.com"]["KeyString"] = "changed-" + std::to_string(i);
        Com::Vossa::Framework::Utils::Platform::KeyChainSet(KeyChainForEngine::kStoreKey, store.dump());
        ++i;
    }
}
BENCHMARK(BM_SavePlain)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
