// Also: 100 GETs in flight at once through HttpClientEx against `curl --parallel` over the same URLs.
//
// Script HTTP requests through the managed road (NetworkManager::HttpRequest: a pooled worker thread
// and an HttpClient per request, the answer delivered as a network event in a later frame) against the
// same requests made by the curl tool, both against nginx on loopback. Each request is a POST with
// a small body and "Connection: close", one after the other.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Setup.h"
#include "core/GameConfig.h"
#include "net/HttpClient.h"
#include "net/HttpClientEx.h"
#include "net/NetEvent.h"
#include "net/NetworkManager.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "support/NginxServer.h"
#include "support/Peers.h"

using namespace Com::Vossa::Framework::Net;

namespace {

constexpr int kRequests = 200;

// Null when nginx did not start.
testsupport::NginxServer* Server() {
    static const std::unique_ptr<testsupport::NginxServer> nginx = []() -> std::unique_ptr<testsupport::NginxServer> {
        try {
            return std::make_unique<testsupport::NginxServer>(testsupport::NginxServer::Options{
                {}, "    keepalive_timeout 0;\n    location = /ok { return 200 \"ok\"; }\n"});
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }();
    return nginx.get();
}

void ManagedRoad(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("nginx did not start");
    engine::Console::SetEcho(false);
    engine::Engine::Reset();
    NetEventQueues::Clear();
    GameConfig::androidNativeHttp = false;
    auto* network = engine::GameObject::Create("GameManager").AddComponent<NetworkManager>();
    int answered = 0;
    bool allOk = true;
    NetworkManager::SetEventReceiver([&](const NetEvent& e) {
        ++answered;
        allOk = allOk && e.payload.view() == "ok";
    });
    const std::string url = Server()->Url("/ok");
    int64_t steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            const int before = answered;
            network->HttpRequest(i, url, "k=v");
            while (answered == before) {
                engine::Engine::Step();
                ++steps;
                std::this_thread::yield();  // frames as fast as they come, without starving the worker
            }
        }
    }
    if (!allOk) state.SkipWithError("a request failed");
    state.SetItemsProcessed(state.iterations() * kRequests);
    state.counters["frames_per_request"] = static_cast<double>(steps) / static_cast<double>(state.iterations() * kRequests);
    NetworkManager::WaitForHttpWorkers();
    NetworkManager::SetEventReceiver({});
    engine::Engine::Reset();
}
BENCHMARK(ManagedRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client alone on the calling thread: what the worker thread and the frame hand-off add.
void HttpClientAlone(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("nginx did not start");
    const std::string url = Server()->Url("/ok");
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            HttpClient client(url);
            client.SetPostData("k=v");
            if (client.GetString() != "ok") state.SkipWithError("a request failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(HttpClientAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlTool(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("nginx did not start");
    // One curl process for all requests; --next starts each request's own options afresh.
    std::vector<std::string> argv{"/usr/bin/curl"};
    for (int i = 0; i < kRequests; ++i) {
        argv.insert(argv.end(), {"-s", "-o", "/dev/null", "-H", "Connection: close", "-d", "k=v", Server()->Url("/ok")});
        if (i + 1 < kRequests) argv.push_back("--next");
    }
    for (auto _ : state) {
        if (!testsupport::RunQuiet(argv)) state.SkipWithError("curl failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(CurlTool)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kInFlight = 100;

// The URLs of one round of parallel requests: distinct, so that nothing can be answered twice.
std::vector<std::string> ParallelUrls() {
    std::vector<std::string> urls;
    for (int i = 0; i < kInFlight; ++i) urls.push_back(Server()->Url("/ok?n=" + std::to_string(i)));
    return urls;
}

void AsyncClientInFlight(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("nginx did not start");
    const std::vector<std::string> urls = ParallelUrls();
    HttpClientEx client;
    std::mutex mutex;
    std::condition_variable done;
    for (auto _ : state) {
        int answered = 0;
        std::atomic<bool> allOk{true};
        for (const std::string& url : urls) {
            auto info = std::make_shared<HttpClientEx::RequestInfo>(url);
            info->Verb = HttpClientEx::HttpVerb::GET;
            client.HttpRequest(info, [&](int status, std::optional<std::string> text) {
                if (status != 0 || text != "ok") allOk = false;
                std::lock_guard lock(mutex);
                ++answered;
                done.notify_one();
            });
        }
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return answered == kInFlight; });
        if (!allOk) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
}
BENCHMARK(AsyncClientInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

void CurlParallel(benchmark::State& state) {
    if (!Server()) return state.SkipWithError("nginx did not start");
    std::vector<std::string> argv{"/usr/bin/curl", "-s", "--parallel", "--parallel-max", std::to_string(kInFlight)};
    for (const std::string& url : ParallelUrls()) argv.insert(argv.end(), {"-o", "/dev/null", url});
    for (auto _ : state) {
        if (!testsupport::RunQuiet(argv)) state.SkipWithError("curl failed");
    }
    state.SetItemsProcessed(state.iterations() * kInFlight);
}
BENCHMARK(CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
