#include "platform/engine/AsyncHttp.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/engine/Curl.h"

namespace engine {

namespace {

std::atomic<long> maxPerServer{6};

using curl::EqualsNoCase;
using curl::Trim;

// The scheme when the URL parses, else empty.
std::string SchemeOf(const std::string& url) {
    std::string scheme;
    CURLU* u = curl_url();
    char* s = nullptr;
    if (u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK && curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK)
        scheme = s;
    curl_free(s);
    curl_url_cleanup(u);
    return scheme;
}

// Completion threads. Each transfer keeps to one lane, so its events run in order, one at a time.
class CompletionPool {
public:
    static constexpr size_t kLanes = 4;
    CompletionPool() {
        for (auto& lane : lanes_) lane.thread = std::thread([&lane] { Run(lane); });
    }
    ~CompletionPool() {
        for (auto& lane : lanes_) {
            {
                std::lock_guard lock(lane.mutex);
                lane.stop = true;
            }
            lane.wake.notify_one();
        }
        for (auto& lane : lanes_) lane.thread.join();
    }
    size_t NextLane() { return next_.fetch_add(1) % kLanes; }
    void Post(size_t lane, std::function<void()> job) {
        Lane& l = lanes_[lane];
        {
            std::lock_guard lock(l.mutex);
            l.jobs.push_back(std::move(job));
        }
        l.wake.notify_one();
    }

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stop = false;
        std::thread thread;
    };
    static void Run(Lane& lane) {
        std::unique_lock lock(lane.mutex);
        for (;;) {
            lane.wake.wait(lock, [&] { return lane.stop || !lane.jobs.empty(); });
            if (lane.stop) return;  // what is left belongs to a process that is ending
            auto job = std::move(lane.jobs.front());
            lane.jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
    Lane lanes_[kLanes];
    std::atomic<size_t> next_{0};
};

class Worker;

class TransferImpl final : public AsyncHttp::Transfer {
public:
    TransferImpl(Worker& worker, AsyncHttp::Request request, std::shared_ptr<AsyncHttp::Handler> handler, size_t lane)
        : worker_(worker), request_(std::move(request)), handler_(std::move(handler)), lane_(lane) {}
    ~TransferImpl() override {
        curl_slist_free_all(headerList_);
        if (easy_) curl_easy_cleanup(easy_);
    }
    void Start() override;

    Worker& worker_;
    std::weak_ptr<TransferImpl> self_;
    std::atomic<bool> started_{false};
    AsyncHttp::Request request_;
    std::shared_ptr<AsyncHttp::Handler> handler_;
    size_t lane_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    char errorText[CURL_ERROR_SIZE] = {0};
    AsyncHttp::Response response_;
    std::string reason_;
    bool headersDone_ = false;
    bool errorStatus_ = false;
    bool ended_ = false;
};

class Worker {
public:
    explicit Worker(CompletionPool& pool) : pool_(pool) {
        curl::GlobalInit();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, t] : running_) curl_multi_remove_handle(multi_, easy);
        running_.clear();
        curl_multi_cleanup(multi_);
    }
    CompletionPool& pool() { return pool_; }

    void Add(std::shared_ptr<TransferImpl> t) {
        {
            std::lock_guard lock(mutex_);
            adds_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }
    void Post(TransferImpl& t, std::function<void(AsyncHttp::Handler&)> event) {
        pool_.Post(t.lane_, [h = t.handler_, event = std::move(event)] { event(*h); });
    }
    void End(TransferImpl& t, std::optional<AsyncHttp::Failure> failure) {
        if (t.ended_) return;
        t.ended_ = true;
        Post(t, [failure = std::move(failure)](AsyncHttp::Handler& h) { h.OnEnd(failure); });
    }

private:
    void Run() {
        long appliedLimit = -1;
        for (;;) {
            std::vector<std::shared_ptr<TransferImpl>> adds;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                adds.swap(adds_);
            }
            if (const long limit = maxPerServer.load(); limit != appliedLimit) {
                curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, limit);
                appliedLimit = limit;
            }
            for (auto& t : adds) {
                CURL* easy = t->easy_;
                running_.emplace(easy, std::move(t));
                curl_multi_add_handle(multi_, easy);
            }
            int active = 0;
            curl_multi_perform(multi_, &active);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = running_.find(msg->easy_handle);
                if (it == running_.end()) continue;
                Completed(*it->second, msg->data.result);
                Finish(it);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }
    void Completed(TransferImpl& t, CURLcode code) {
        if (code == CURLE_OK && !t.errorStatus_) return End(t, std::nullopt);
        using Stage = AsyncHttp::Stage;
        if (t.errorStatus_) {
            const std::string reason = t.reason_.empty() ? std::string() : " " + t.reason_;
            return End(t, AsyncHttp::Failure{Stage::Response, "The remote server returned an error: (" + std::to_string(t.response_.status) + ")" + reason + "."});
        }
        curl_off_t uploaded = 0;
        curl_easy_getinfo(t.easy_, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        const size_t bodySize = t.request_.body ? t.request_.body->size() : 0;
        const Stage stage = t.headersDone_ ? Stage::Read
                            : (bodySize > 0 && static_cast<size_t>(uploaded) < bodySize) ? Stage::Send
                                                                                         : Stage::Response;
        End(t, AsyncHttp::Failure{stage, t.errorText[0] ? t.errorText : curl_easy_strerror(code)});
    }
    void Finish(std::unordered_map<CURL*, std::shared_ptr<TransferImpl>>::iterator it) {
        curl_multi_remove_handle(multi_, it->first);
        running_.erase(it);
    }

    CompletionPool& pool_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool stop_ = false;
    std::vector<std::shared_ptr<TransferImpl>> adds_;
    std::unordered_map<CURL*, std::shared_ptr<TransferImpl>> running_;  // worker thread only
    std::thread thread_;
};

// Destroyed at exit, the worker before the completion threads it posts to.
struct Machinery {
    CompletionPool pool;
    Worker worker{pool};
    static Machinery& Get() {
        static Machinery m;
        return m;
    }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TransferImpl*>(user);
    const size_t n = size * count;
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new answer (after 100 Continue or a followed redirect): only the final one counts.
        t.response_.headers.clear();
        const size_t sp = line.find(' ');
        t.response_.status = sp == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
        const size_t sp2 = sp == std::string_view::npos ? sp : line.find(' ', sp + 1);
        t.reason_ = sp2 == std::string_view::npos ? std::string() : Trim(line.substr(sp2 + 1));
        return n;
    }
    if (Trim(line).empty()) {
        const long status = t.response_.status;
        if (status >= 100 && status < 200) return n;
        if (t.request_.followRedirects && status >= 300 && status < 400) {
            for (const auto& [name, value] : t.response_.headers)
                if (EqualsNoCase(name, "Location")) return n;  // curl goes on to the next answer
        }
        t.headersDone_ = true;
        if (status >= 400) {
            t.errorStatus_ = true;
            return 0;  // ends the transfer; the body is not read
        }
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(t.easy_, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
            for (curl_slist* c = list; c; c = c->next) t.response_.cookieLines.emplace_back(c->data);
            curl_slist_free_all(list);
        }
        t.worker_.Post(t, [response = t.response_](AsyncHttp::Handler& h) { h.OnResponse(response); });
        return n;
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) t.response_.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TransferImpl*>(user);
    const size_t n = size * count;
    for (size_t at = 0; at < n; at += AsyncHttp::kPieceBytes) {
        std::string piece(data + at, std::min(AsyncHttp::kPieceBytes, n - at));
        t.worker_.Post(t, [piece = std::move(piece)](AsyncHttp::Handler& h) { h.OnData(piece); });
    }
    return n;
}

void Configure(TransferImpl& t) {
    const AsyncHttp::Request& r = t.request_;
    CURL* h = t.easy_;
    curl::ApplyCommon(h, r.url.c_str(), {.protocols = "http,https",
                                         .followRedirects = r.followRedirects,
                                         .connectTimeoutMs = r.timeoutMs,
                                         .timeoutMs = r.timeoutMs,
                                         .errorBuffer = t.errorText,
                                         .caFile = r.caFile.c_str()});
    if (r.readWriteTimeoutMs > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, std::max(1L, (r.readWriteTimeoutMs + 999) / 1000));
    }
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    if (!r.keepAlive) {
        curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
        t.headerList_ = curl_slist_append(t.headerList_, "Connection: close");
    }
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    for (const std::string& c : r.cookieLines) curl_easy_setopt(h, CURLOPT_COOKIELIST, c.c_str());
    if (r.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (r.method == "POST") {
        const std::string empty;
        const std::string& body = r.body ? *r.body : empty;
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());  // the request outlives the transfer
        t.headerList_ = curl_slist_append(t.headerList_, "Expect:");
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& [name, value] : r.headers) {
        // "Name:" alone would remove a header curl adds; "Name;" sends it empty.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headerList_ = curl_slist_append(t.headerList_, line.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headerList_);
}

}  // namespace

std::shared_ptr<AsyncHttp::Transfer> AsyncHttp::Make(Request request, std::shared_ptr<Handler> handler) {
    Machinery& m = Machinery::Get();
    auto t = std::make_shared<TransferImpl>(m.worker, std::move(request), std::move(handler), m.pool.NextLane());
    t->self_ = t;
    return t;
}

void TransferImpl::Start() {
    if (started_.exchange(true)) return;
    const std::string scheme = SchemeOf(request_.url);
    std::string why;
    if (scheme.empty()) why = "malformed URL";
    else if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https")) why = "unsupported URL scheme '" + scheme + "'";
    else if (!(easy_ = curl_easy_init())) why = "cannot create an HTTP handle";
    if (!why.empty()) return worker_.End(*this, AsyncHttp::Failure{AsyncHttp::Stage::Start, why});
    Configure(*this);
    worker_.Add(self_.lock());
}

void AsyncHttp::SetMaxConnectionsPerServer(long count) { maxPerServer.store(count > 0 ? count : 1); }
long AsyncHttp::MaxConnectionsPerServer() { return maxPerServer.load(); }

}  // namespace engine
