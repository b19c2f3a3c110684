/*
 * Runs web transfers on one background thread and hands their results to the main thread.
 * SendWebRequest gives a shared Transfer to the Worker, whose curl callbacks turn headers, length,
 * body chunks and the end into queued events. A job posted to the main thread runs Deliver, which
 * feeds the download handler and updates what the getters read. The threads meet in the event
 * queue, guarded by the transfer's mutex, and in the cancelled flag. The Transfer outlives its
 * WebRequest while the worker or a posted job still holds it.
 */
#include "platform/engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/engine/Console.h"
#include "platform/engine/Curl.h"
#include "platform/engine/Messages.h"

namespace engine {

namespace {
// A transfer whose handler is this far behind is paused until the main thread catches up.
constexpr std::size_t kPauseBytes = 8u << 20;
// Consecutive chunks are joined up to this size, so a fast transfer makes few, large events.
constexpr std::size_t kJoinBytes = 1u << 20;
constexpr long kReceiveBufferBytes = 128 * 1024;
constexpr long kMaxRedirects = 8;
}  // namespace

namespace detail {

// One step of a transfer on its way to the main thread. Events are built from brace lists by
// position, so the order of the fields must match those lists.
struct TransferEvent {
    enum class Kind { Headers, Length, Data, Done } kind;
    std::vector<std::uint8_t> bytes;  // Data
    std::uint64_t length = 0;         // Length
    long status = 0;                  // Data, Done
    CURLcode code = CURLE_OK;         // Done
    std::string errorText;            // Done
    std::vector<std::pair<std::string, std::string>> headers;  // Headers
};

// Divided by thread instead of locked as a whole: each group below names who may touch its fields,
// and the mutex covers just the queue group.
struct Transfer {
    // Set on the main thread before the worker sees it; read-only afterwards.
    std::string url;
    std::vector<std::string> headers;
    long timeoutSeconds = 0;
    long connectTimeoutSeconds = 0;
    // 0 means no limit.
    std::uint64_t maxBodyBytes = 0;
    bool fileUrls = true;
    long lowSpeedSeconds = 0;
    long lowSpeedBytes = 1;
    std::string caFile;

    // Worker thread only.
    std::weak_ptr<Transfer> self;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool lengthQueued = false;
    std::int64_t announced = -1;  // the Content-Length, -1 when none
    std::uint64_t received = 0;

    // Shared, under `mutex`.
    std::mutex mutex;
    std::deque<TransferEvent> events;
    // Body bytes waiting in `events`; headers and lengths are not counted. This is what
    // kPauseBytes is compared with.
    std::size_t queuedBytes = 0;
    // True from the posting of a Deliver job until that job takes the events, so at most one job
    // waits per transfer.
    bool jobPosted = false;
    bool paused = false;
    // Main thread to worker: refuse further data (abort, a handler's false, dispose).
    std::atomic<bool> cancelled{false};

    // Main thread only.
    std::shared_ptr<DownloadHandler> handler;
    bool sent = false;
    bool done = false;
    // The handler returned false for a chunk. SetResult puts this before an abort and before
    // curl's own code.
    bool refused = false;
    bool aborted = false;
    bool disposed = false;
    WebRequest::Result result = WebRequest::Result::InProgress;
    std::string error;
    long responseCode = 0;
    std::uint64_t downloaded = 0;
    std::uint64_t contentLength = 0;
    bool lengthKnown = false;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
};

namespace {

// Declared early because Worker posts Deliver, and Deliver in turn calls Worker.
void Deliver(const std::shared_ptr<Transfer>& t);

// The one worker thread and its curl multi handle.
class Worker {
public:
    static Worker& Instance() {
        static Worker worker;
        return worker;
    }

    // Like Cancel and Resume, fills a list under the lock and then wakes the worker.
    // curl_multi_wakeup may be called from another thread, and a wake that comes before the poll
    // makes the next poll return at once, so no entry waits out the full timeout.
    void Add(std::shared_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            toAdd_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }
    void Cancel(std::shared_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            toCancel_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }
    void Resume(std::shared_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            toResume_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }

private:
    // multi_ has to exist before the thread starts, since Run uses it without a check.
    Worker() {
        curl::GlobalInit();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Run(); });
    }
    // The join comes first because active_ belongs to the worker until its thread has ended.
    // Transfers still active are released without a Done event.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        if (thread_.joinable()) thread_.join();
        for (auto& [easy, t] : active_) Release(*t);
        curl_multi_cleanup(multi_);
    }

    void Run() {
        for (;;) {
            std::vector<std::shared_ptr<Transfer>> add, cancel, resume;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                add.swap(toAdd_);
                cancel.swap(toCancel_);
                resume.swap(toResume_);
            }
            for (auto& t : add) Start(std::move(t));
            for (auto& t : cancel) {
                auto it = active_.find(t->easy);
                // A transfer that has already ended has a null easy handle and is skipped, so a
                // late or repeated cancel does nothing and Done is queued once.
                if (t->easy && it != active_.end()) Finish(t, CURLE_ABORTED_BY_CALLBACK, "Request aborted");
            }
            // Resuming is done here and not on the main thread, because a curl handle must not be
            // used by two threads at the same time.
            for (auto& t : resume)
                if (t->easy && active_.count(t->easy)) curl_easy_pause(t->easy, CURLPAUSE_CONT);

            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active_.find(msg->easy_handle);
                if (it == active_.end()) continue;
                // A copy, because Finish takes the pointer by reference and erases the map entry
                // it came from.
                std::shared_ptr<Transfer> t = it->second;
                CURLcode code = msg->data.result;
                std::string text;
                // Prefers the detailed text curl wrote for this transfer and falls back to the
                // general text for the code.
                if (code != CURLE_OK) text = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
                Finish(t, code, std::move(text));
            }
            // Sleeps until a socket is ready, a wakeup arrives or one second has passed.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    void Start(std::shared_ptr<Transfer> t) {
        CURL* easy = curl_easy_init();
        // Without a handle the transfer never enters active_ and Finish cannot be used, so Done is
        // queued by hand and the request still ends with an error.
        if (!easy) {
            Queue(*t, {TransferEvent::Kind::Done, {}, 0, 0, CURLE_OUT_OF_MEMORY, "cannot create a transfer"});
            Post(t);
            return;
        }
        t->easy = easy;
        t->self = t;
        // Redirects are limited to http and https even when the first URL may be a file URL, so a
        // server cannot send the transfer on to a local file.
        curl::ApplyCommon(easy, t->url.c_str(), {.protocols = t->fileUrls ? "http,https,file" : "http,https",
                                 .followRedirects = true,
                                 .redirectProtocols = "http,https",
                                 .maxRedirects = kMaxRedirects,
                                 .connectTimeoutMs = t->connectTimeoutSeconds * 1000,
                                 .timeoutMs = t->timeoutSeconds * 1000,
                                 .errorBuffer = t->errorBuffer,
                                 .caFile = t->caFile.c_str()});
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Worker::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        // curl calls the progress function only with NOPROGRESS at 0. It lets a cancel end a
        // transfer that is receiving no data, where OnData would not run.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Worker::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
        if (t->lowSpeedSeconds > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, t->lowSpeedSeconds);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, t->lowSpeedBytes);
        }
        for (const auto& h : t->headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
        if (t->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);
        // Entered before the cancel check, so that Finish can clean up a transfer cancelled before
        // it began just as it does a running one.
        active_.emplace(easy, t);
        if (t->cancelled.load()) {
            Finish(t, CURLE_ABORTED_BY_CALLBACK, "Request aborted");
            return;
        }
        curl_multi_add_handle(multi_, easy);
    }

    // The order matters: the status and headers are read while the easy handle exists, Done is
    // queued after all other events, and only then are the handles released and the delivery
    // posted.
    void Finish(const std::shared_ptr<Transfer>& t, CURLcode code, std::string text) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // A response without a body never reaches OnData, so its headers and length are queued
        // here.
        if (code == CURLE_OK && !t->lengthQueued) QueueLength(*t);
        Queue(*t, {TransferEvent::Kind::Done, {}, 0, status, code, std::move(text)});
        active_.erase(t->easy);
        Release(*t);
        Post(t);
    }

    // The header list is freed after the easy handle, which refers to it until its cleanup. Both
    // pointers are set to null, which is how the cancel and resume lists recognise an ended
    // transfer.
    void Release(Transfer& t) {
        if (t.easy) {
            curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headerList) {
            curl_slist_free_all(t.headerList);
            t.headerList = nullptr;
        }
    }

    static void QueueLength(Transfer& t) {
        t.lengthQueued = true;
        // The final response's headers (a followed redirect's are not asked for), before any
        // length or chunk, so a handler can judge what the body is of.
        TransferEvent headers{TransferEvent::Kind::Headers, {}, 0, 0, CURLE_OK, {}};
        for (curl_header* h = nullptr; (h = curl_easy_nextheader(t.easy, CURLH_HEADER, -1, h));)
            headers.headers.emplace_back(h->name, h->value);
        Queue(t, std::move(headers));
        // Stays -1 when no length was announced. No Length event follows then, and
        // downloadProgress remains 0 until the request is done.
        curl_off_t length = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
            t.announced = length;
            // With its status, so a handler can tell what the length is of (a whole file or a range).
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            Queue(t, {TransferEvent::Kind::Length, {}, static_cast<std::uint64_t>(length), status, CURLE_OK, {}});
        }
    }

    static void Queue(Transfer& t, TransferEvent e) {
        std::lock_guard lock(t.mutex);
        t.events.push_back(std::move(e));
    }

    // Posts one delivery job unless one is waiting already.
    static void Post(const std::shared_ptr<Transfer>& t) {
        {
            std::lock_guard lock(t->mutex);
            if (t->jobPosted) return;
            t->jobPosted = true;
        }
        // The job's own shared_ptr keeps the transfer alive until Deliver has run, even if the
        // WebRequest is gone by then.
        MainThreadDispatcher::Post([t] { Deliver(t); });
    }

    // Returning n accepts the chunk; returning 0 for a chunk with bytes ends the transfer. With a
    // limit of 100 and 90 bytes received, a chunk of 10 is taken and a chunk of 20 is refused
    // whole.
    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->cancelled.load(std::memory_order_relaxed)) return 0;  // ends the transfer
        // Past the limit: ends it with curl's write error. Only chunks taken below count, a paused
        // one comes again.
        if (t->maxBodyBytes && t->received + n > t->maxBodyBytes) return 0;
        if (!t->lengthQueued) QueueLength(*t);
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        {
            std::lock_guard lock(t->mutex);
            // Tested before the chunk is added, so the queue can pass 8 MiB by one chunk. A
            // transfer cannot stay paused for want of a job: queued bytes have had a Deliver job
            // posted, and that job clears the count and asks for the resume.
            if (t->queuedBytes >= kPauseBytes) {
                // curl keeps this chunk and hands it over again once resumed.
                t->paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
            // Joins only onto a Data event at the very end, which keeps the order of events. The
            // joined bytes go under the status of that event's first chunk.
            if (!t->events.empty() && t->events.back().kind == TransferEvent::Kind::Data &&
                t->events.back().bytes.size() + n <= kJoinBytes) {
                auto& tail = t->events.back().bytes;
                tail.insert(tail.end(), bytes, bytes + n);
            } else {
                TransferEvent e{TransferEvent::Kind::Data, {}, 0, status, CURLE_OK, {}};
                // Room for the whole join (or the rest of an announced body): growing it would copy
                // the bytes again.
                std::size_t room = kJoinBytes;
                if (t->announced >= 0 && static_cast<std::uint64_t>(t->announced) > t->received)
                    room = std::min<std::size_t>(room, static_cast<std::uint64_t>(t->announced) - t->received);
                // With 1500000 bytes announced and 1048576 received, 451424 bytes are reserved.
                // The chunk itself sets the minimum, in case it is larger than the room worked
                // out.
                e.bytes.reserve(std::max(n, room));
                e.bytes.assign(bytes, bytes + n);
                t->events.push_back(std::move(e));
            }
            t->queuedBytes += n;
        }
        t->received += n;
        // curl holds a raw pointer, but the posted job needs shared ownership. self is weak so
        // that the transfer does not keep itself alive.
        if (auto owner = t->self.lock()) Post(owner);
        return n;
    }

    // A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        return t->cancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }

    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> toAdd_, toCancel_, toResume_;
    bool stop_ = false;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;  // worker thread only
    std::thread thread_;
};

// The order of the tests decides. After a refusal or an abort curl may report an error, or success
// if the body had already arrived, so the main thread's flags come first. A 404 becomes
// ProtocolError with an empty error text; a file URL has status 0 and counts as Success.
void SetResult(Transfer& t, const TransferEvent& done) {
    t.responseCode = done.status;
    if (t.refused) {
        t.result = WebRequest::Result::DataProcessingError;
        t.error = "the download handler refused the data";
    } else if (t.aborted) {
        t.result = WebRequest::Result::ConnectionError;
        t.error = "Request aborted";
    } else if (done.code != CURLE_OK) {
        t.result = WebRequest::Result::ConnectionError;
        t.error = done.errorText.empty() ? curl_easy_strerror(done.code) : done.errorText;
    } else {
        t.result = done.status >= 400 ? WebRequest::Result::ProtocolError : WebRequest::Result::Success;
    }
}

// Main thread: hands the queued events to the request's handler, in order.
void Deliver(const std::shared_ptr<Transfer>& t) {
    std::deque<TransferEvent> events;
    bool resume = false;
    {
        std::lock_guard lock(t->mutex);
        // The queue is taken and its state reset under one lock, so an event queued after this
        // finds jobPosted false and posts a new job. The handlers then run without the lock and do
        // not hold up the worker.
        events.swap(t->events);
        t->jobPosted = false;
        t->queuedBytes = 0;
        resume = std::exchange(t->paused, false);
    }
    // Asked for before the events are handled, so the download goes on while the handler works.
    if (resume) Worker::Instance().Resume(t);
    for (auto& e : events) {
        // Tested for each event, since a callback may dispose the request halfway; the remaining
        // events are then dropped.
        if (t->disposed || t->done) return;
        // Keeps the handler alive should a callback dispose the request.
        std::shared_ptr<DownloadHandler> handler = t->handler;
        // After a refusal or an abort the events still update the counters, but the handler hears
        // no more of them.
        const bool listening = handler && !t->refused && !t->aborted;
        switch (e.kind) {
            case TransferEvent::Kind::Headers:
                t->responseHeaders = std::move(e.headers);
                break;
            case TransferEvent::Kind::Length:
                t->contentLength = e.length;
                t->lengthKnown = true;
                t->responseCode = e.status;
                if (listening) handler->ReceiveContentLength(e.length);
                break;
            case TransferEvent::Kind::Data:
                t->downloaded += e.bytes.size();
                t->responseCode = e.status;
                // A false from a handler that disposed the request during the call is not a
                // refusal; Dispose has cancelled the transfer already.
                if (listening && !handler->ReceiveOwnedData(e.bytes, e.status) && !t->disposed) {
                    t->refused = true;
                    t->cancelled = true;
                    Worker::Instance().Cancel(t);
                }
                break;
            case TransferEvent::Kind::Done:
                // The result and done are set before the handler completes, so code run from
                // CompleteContent sees the request in its final state.
                SetResult(*t, e);
                t->done = true;
                // A status of 400 or more completes the handler too, as its body has arrived in
                // full. Refused, aborted and failed transfers do not.
                if (handler && (t->result == WebRequest::Result::Success || t->result == WebRequest::Result::ProtocolError)) {
                    handler->CompleteContent();
                    MarkHandlerDone(*handler);
                }
                return;
        }
    }
}

}  // namespace
}  // namespace detail

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) { return std::make_unique<WebRequest>(std::move(url)); }

WebRequest::WebRequest(std::string url) : transfer_(std::make_shared<detail::Transfer>()) {
    transfer_->url = std::move(url);
}

WebRequest::~WebRequest() { Dispose(); }

const std::string& WebRequest::url() const { return transfer_->url; }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    if (transfer_->sent) {
        Console::Write(LogType::Warning, "WebRequest: headers cannot change once the request is sent");
        return;
    }
    // Appends without looking for an earlier header of that name, so setting one twice makes two
    // lines.
    transfer_->headers.push_back(name + ": " + value);
}

int WebRequest::timeout() const { return static_cast<int>(transfer_->timeoutSeconds); }
// Negative values count as 0.
void WebRequest::set_timeout(int seconds) { transfer_->timeoutSeconds = std::max(0, seconds); }

void WebRequest::set_connectTimeout(int seconds) { transfer_->connectTimeoutSeconds = std::max(0, seconds); }
void WebRequest::set_maxBodyBytes(std::uint64_t bytes) { transfer_->maxBodyBytes = bytes; }
void WebRequest::set_allowFileUrls(bool allow) { transfer_->fileUrls = allow; }
void WebRequest::set_caFile(std::string path) {
    // The worker reads it when the transfer starts.
    if (transfer_->sent) {
        Console::Write(LogType::Warning, "WebRequest: the trust store cannot change once the request is sent");
        return;
    }
    transfer_->caFile = std::move(path);
}

// With 0 seconds or less the worker leaves curl's check off. Otherwise curl gives up once the
// speed stays below bytesPerSecond for that long; the rate is raised to at least 1, because 0
// would turn the check off as well.
void WebRequest::SetLowSpeedTimeout(int seconds, long bytesPerSecond) {
    transfer_->lowSpeedSeconds = std::max(0, seconds);
    transfer_->lowSpeedBytes = std::max(1L, bytesPerSecond);
}

void WebRequest::set_downloadHandler(std::shared_ptr<DownloadHandler> handler) {
    if (transfer_->sent) {
        Console::Write(LogType::Warning, "WebRequest: the download handler cannot change once the request is sent");
        return;
    }
    transfer_->handler = std::move(handler);
}

DownloadHandler* WebRequest::downloadHandler() const { return transfer_->handler.get(); }

// Takes effect once; a second call, or a call after Dispose, does nothing. Without a handler of
// its own the request gets a buffer.
void WebRequest::SendWebRequest() {
    detail::Transfer& t = *transfer_;
    if (t.sent || t.disposed) return;
    t.sent = true;
    if (!t.handler) t.handler = std::make_shared<DownloadHandlerBuffer>();
    if (t.done) return;  // aborted before it was sent
    detail::Worker::Instance().Add(transfer_);
}

bool WebRequest::isDone() const { return transfer_->done; }
WebRequest::Result WebRequest::result() const { return transfer_->result; }
const std::string& WebRequest::error() const { return transfer_->error; }
long WebRequest::responseCode() const { return transfer_->responseCode; }
std::uint64_t WebRequest::downloadedBytes() const { return transfer_->downloaded; }

// Compares names without regard to case, and the first match wins when a header is repeated. The
// result is empty when the name is absent or the headers have not been delivered yet.
std::string WebRequest::GetResponseHeader(std::string_view name) const {
    auto same = [&](const std::string& n) {
        return n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (const auto& [n, v] : transfer_->responseHeaders)
        if (same(n)) return v;
    return {};
}

// Gives 1 for a finished request, a failed one included. 256 of 1024 announced bytes give 0.25;
// the cap holds the value at 1 should more arrive than was announced.
float WebRequest::downloadProgress() const {
    const detail::Transfer& t = *transfer_;
    if (t.done) return 1.0f;
    if (!t.lengthKnown || t.contentLength == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(t.downloaded) / static_cast<double>(t.contentLength)));
}

// A request already sent does not end here: the worker queues Done, and isDone turns true once
// Deliver handles it. Chunks still in the queue are counted but no longer reach the handler.
void WebRequest::Abort() {
    detail::Transfer& t = *transfer_;
    if (t.done || t.aborted) return;
    t.aborted = true;
    t.cancelled = true;
    if (!t.sent) {
        // Never started: it ends at once.
        t.done = true;
        t.result = Result::ConnectionError;
        t.error = "Request aborted";
        return;
    }
    detail::Worker::Instance().Cancel(transfer_);
}

// May be called repeatedly, and the destructor calls it too. Deliver drops the events of a
// disposed request, so one disposed on its way never turns done and its result stays InProgress.
// Deliver holds its own reference to the handler, so dropping it here during a callback does not
// destroy it under the call.
void WebRequest::Dispose() {
    detail::Transfer& t = *transfer_;
    if (t.disposed) return;
    if (t.sent && !t.done) {
        t.cancelled = true;
        detail::Worker::Instance().Cancel(transfer_);
    }
    t.disposed = true;
    t.handler.reset();
}

bool WebRequest::disposed() const { return transfer_->disposed; }

}  // namespace engine
