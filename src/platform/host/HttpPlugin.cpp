/*
 * Runs blocking libcurl transfers on worker threads and sends each outcome as one text message to
 * the object and method the caller named. Start adds a worker to the list; its thread performs the
 * request, sends the answer, then marks itself done under the mutex that also guards the list and
 * the running count. Finished threads are joined later, by the next Start, WaitIdle or AbortAll.
 * One abort flag is shared by all transfers of a plugin.
 */
#include "platform/host/HttpPlugin.h"

#include <curl/curl.h>

#include "platform/engine/Curl.h"
#include "platform/engine/Messages.h"

namespace host {

namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A non-zero return makes libcurl break off the transfer, so curl_easy_perform fails and
// PerformHttp answers -1. With a null flag the transfer runs to its own end.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* abort = static_cast<const std::atomic<bool>*>(user);
    return abort && abort->load() ? 1 : 0;
}

}  // namespace

HttpResult PerformHttp(const std::string& url, const std::string& postData, int timeoutSeconds,
                       const std::atomic<bool>* abort, const std::string& caFile) {
    engine::curl::GlobalInit();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) return result;
    const long timeoutMs = static_cast<long>(timeoutSeconds) * 1000L;
    engine::curl::ApplyCommon(curl, url.c_str(), {.protocols = "http,https",
                                     .followRedirects = true,
                                     .redirectProtocols = "http,https",
                                     .maxRedirects = 5,
                                     .connectTimeoutMs = timeoutMs,
                                     .timeoutMs = timeoutMs,
                                     .caFile = caFile.c_str()});
    if (!postData.empty()) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postData.size()));
        // libcurl keeps this pointer without copying the bytes, so postData must outlive
        // curl_easy_perform. The size set above lets the body contain NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postData.data());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    // libcurl leaves progress calls off by default; without this line the abort flag would never
    // be looked at.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // 204 becomes 0, while 404 stays 404 and keeps the body the server sent with it.
        result.code = (status >= 200 && status < 300) ? 0 : static_cast<int>(status);
    } else {
        result.code = -1;
        result.body.clear();
    }
    curl_easy_cleanup(curl);
    return result;
}

std::string HttpRetMessage(int code, const std::string& body, const std::string& tag) {
    std::string message;
    // The three labels take 36 characters, which leaves 12 for the code; the longest int,
    // -2147483648, needs 11.
    message.reserve(body.size() + tag.size() + 48);
    message += "HttpRetCode:";
    message += std::to_string(code);
    message += "HttpRetData:";
    message += body;
    message += "HttpExtData:";
    message += tag;
    return message;
}

HttpPlugin::HttpPlugin() { engine::curl::GlobalInit(); }

HttpPlugin::~HttpPlugin() { AbortAll(); }

void HttpPlugin::Start(std::string url, std::string postData, std::string tag, int timeoutSeconds, HttpAnswerRoute route,
                       std::string caFile) {
    std::unique_lock lock(mutex_);
    ReapFinished(lock);
    // The thread keeps a reference to this element. A list holds it in place while other workers
    // are added or erased, and even when AbortAll swaps the list out; a vector would not.
    auto& worker = workers_.emplace_back();
    ++running_;
    worker.thread = std::thread([this, &worker, url = std::move(url), postData = std::move(postData),
                                 tag = std::move(tag), timeoutSeconds, route = std::move(route), caFile = std::move(caFile)] {
        HttpResult result = PerformHttp(url, postData, timeoutSeconds, &abort_, caFile);
        // Sent before the count drops, so WaitIdle returns only after the answers have been handed
        // over.
        if (!abort_.load()) engine::SendMessage(route.object, route.method, HttpRetMessage(result.code, result.body, tag));
        std::lock_guard done(mutex_);
        worker.done = true;
        --running_;
        changed_.notify_all();
    });
}

void HttpPlugin::ReapFinished(std::unique_lock<std::mutex>& lock) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done) {
            it->thread.join();  // already past its last use of the lock
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpPlugin::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_ == 0; });
    ReapFinished(lock);
}

void HttpPlugin::AbortAll() {
    abort_.store(true);
    std::list<Worker> workers;
    {
        std::lock_guard lock(mutex_);
        // The threads need mutex_ to finish, so they are taken out here and joined without it;
        // joining under the lock would deadlock.
        workers.swap(workers_);
    }
    for (auto& w : workers) w.thread.join();
    std::lock_guard lock(mutex_);
    running_ = 0;
    abort_.store(false);
}

int HttpPlugin::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

}  // namespace host
