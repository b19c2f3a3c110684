// The scripts' HTTP requests: the host's road on the phone, else a worker thread per request with
// a client of its own. Answers reach the scripts as network events under the script's key.
#include <condition_variable>
#include <list>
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

// Every managed request's thread. Never destroyed: a worker may still finish while the process
// exits.
struct Workers {
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::thread> finished;  // done, waiting to be joined
    int running = 0;

    void JoinFinished(std::unique_lock<std::mutex>& lock) {
        std::list<std::thread> done;
        done.swap(finished);
        lock.unlock();
        for (std::thread& t : done) t.join();
        lock.lock();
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

    Workers& w = W();
    std::unique_lock lock(w.mutex);
    w.JoinFinished(lock);
    ++w.running;
    // The thread object is handed to the finished list by the worker itself, under the mutex.
    auto self = std::make_shared<std::thread>();
    *self = std::thread([client, key, self] {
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
        // The dispatcher runs it once the main thread has begun its next frame.
        engine::MainThreadDispatcher::Post([key, answer = std::move(answer), client] {
            NetworkManager::AddEvent(key, LuaBytes::FromText(answer));
            Presentation::Get().HideLoading();
        });
        Workers& w = W();
        std::lock_guard guard(w.mutex);
        w.finished.push_back(std::move(*self));
        --w.running;
        w.changed.notify_all();
    });
}

int NetworkManager::RunningHttpWorkers() {
    std::lock_guard guard(W().mutex);
    return W().running;
}

void NetworkManager::WaitForHttpWorkers() {
    Workers& w = W();
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return w.running == 0; });
    w.JoinFinished(lock);
}

}  // namespace Com::Vossa::Framework::Net
