// The scripts' HTTP requests: the host's road on the phone, else a pool of worker threads, each
// running one request at a time with a client of its own. Answers reach the scripts as network
// events under the script's key.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/Platform.h"
#include "core/Presentation.h"
#include "net/NetworkManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Messages.h"

namespace Com::Vossa::Framework::Net {

namespace {

// The managed road's workers. Each serves one request at a time; a request goes to an idle
// worker, and a new worker starts only when every one is busy, so requests never wait for each
// other. A worker idle for kIdleSeconds ends. Never destroyed: a worker may still finish while
// the process exits.
struct Workers {
    static constexpr int kIdleSeconds = 30;
    // Runs one request on a worker; answers what the main thread is to run with its answer.
    using Job = std::function<std::function<void()>()>;

    std::mutex mutex;
    std::condition_variable jobReady;  // idle workers wait on it
    std::condition_variable changed;   // `running` went down
    std::deque<Job> jobs;              // handed to idle workers, not yet taken
    int idle = 0;                      // workers waiting for a job
    int running = 0;                   // requests made whose answer is not yet posted

    // Under the mutex.
    void Start(Job job) {
        ++running;
        jobs.push_back(std::move(job));
        if (idle >= static_cast<int>(jobs.size())) {
            jobReady.notify_one();
            return;
        }
        std::thread([this] { Serve(); }).detach();
    }

    void Serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            const bool got = jobReady.wait_for(lock, std::chrono::seconds(kIdleSeconds), [&] { return !jobs.empty(); });
            --idle;
            if (!got) return;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            std::function<void()> answer = job();
            job = nullptr;
            lock.lock();
            // The dispatcher runs it once the main thread has begun its next frame. Posted, counted
            // done and this worker idle again under one hold of the mutex: whoever sees the answer
            // sees the request done, and the next request finds this worker free.
            engine::MainThreadDispatcher::Post(std::move(answer));
            --running;
            changed.notify_all();
        }
    }
};

Workers& W() {
    static Workers* w = new Workers();
    return *w;
}

bool NativeRoad() {
    const engine::PlatformKind platform = engine::Application::platform();
    return (GameConfig::iosNativeHttp && platform == engine::PlatformKind::IOS) ||
           (GameConfig::androidNativeHttp && platform == engine::PlatformKind::Android);
}

}  // namespace

void NetworkManager::HttpRequest(int key, const std::string& url, const std::string& data) {
    // The loading veil at once, its spinner after a second; the answer takes it down.
    Presentation::Get().ShowLoading(1.0f);
    if (NativeRoad()) {
        Utils::Platform::HttpRequest(url, data, std::to_string(key));
        return;
    }
    StartManagedRequest(key, url, data);
}

void NetworkManager::StartManagedRequest(int key, const std::string& url, const std::string& data) {
    auto client = std::make_shared<HttpClient>();
    client->SetUrl(url);
    if (!data.empty()) client->SetPostData(data);
    client->SetTimeoutSeconds(GameConfig::httpTimeout);  // read here: GameConfig is main-thread only

    // Runs on a worker; what it answers runs on the main thread.
    auto job = [client, key]() -> std::function<void()> {
        std::string answer;
        try {
            answer = client->GetString();
        } catch (const std::exception& e) {
            answer = "-1";
            // The query can carry tokens and the body secrets: the URL without its query and the
            // body's length only.
            engine::MainThreadDispatcher::Post([url = HttpClient::UrlForLog(client->Url()),
                                                length = client->PostData() ? client->PostData()->size() : 0,
                                                why = std::string(e.what())] {
                Debugger::LogWarning("Net Exception! url:{0} data:{1}, exception:{2}", url, length, why);
            });
        }
        return [key, answer = std::move(answer), client] {
            NetworkManager::AddEvent(key, LuaBytes::FromText(answer));
            Presentation::Get().HideLoading();
        };
    };
    Workers& w = W();
    std::lock_guard guard(w.mutex);
    w.Start(std::move(job));
}

int NetworkManager::RunningHttpWorkers() {
    std::lock_guard guard(W().mutex);
    return W().running;
}

void NetworkManager::WaitForHttpWorkers() {
    Workers& w = W();
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return w.running == 0; });
}

}  // namespace Com::Vossa::Framework::Net
