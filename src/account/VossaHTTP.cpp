/*
 * Signs a form, sends it as a POST body over one of two roads and turns the answer into a
 * callback. SendHttpPostRequest refuses what cannot be sent, lets PreEditParams complete the form
 * and raises the busy count. The native road parks the callbacks in a process-wide map until
 * OnBack finds them by tag; the managed road carries them through a worker thread and posts them
 * to the main thread. Reply texts from both roads end in HandleReply. The map has no lock, so
 * sending and OnBack must share one thread; the count and the worker list have their own mutexes.
 */
#include "account/VossaHTTP.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <charconv>
#include <chrono>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "account/Extensions.h"
#include "account/Localize.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/MD5Helper.h"
#include "core/Platform.h"
#include "net/HttpClient.h"
#include "platform/engine/Application.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Reachability.h"

namespace Vossa::EngineSDK::Core {

namespace {

using Com::Vossa::Framework::Net::HttpClient;
using Com::Vossa::Framework::Net::HttpError;
using Com::Vossa::Framework::Utils::MD5Helper;
using Com::Vossa::Framework::Utils::Platform;

// ---- process-wide state ----

std::mutex gTaskMutex;
// Guarded by gTaskMutex and kept within 0 to INT32_MAX by ModifyTaskCount.
int32_t gTask = 0;
// Incremented before use, so the first tag ends in 1.
std::atomic<uint64_t> gRequestId{0};

// Native requests by tag: SendNative adds an entry, and OnBack or a refused send removes it.
std::map<std::string, VossaHTTP::HttpState>& States() {
    static std::map<std::string, VossaHTTP::HttpState> states;
    return states;
}

// One thread per managed request; finished ones are joined when the next starts, the rest at
// WaitForWorkers or at exit.
class Workers {
public:
    // A std::thread destroyed while still joinable ends the process, so the list is joined before
    // it goes.
    ~Workers() { JoinAll(); }
    void Start(std::function<void()> body) {
        std::lock_guard lock(mutex_);
        Reap();
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back({std::thread([body = std::move(body), done]() mutable {
                                body();
                                // The body and what it captured are released before the flag is
                                // set, so a worker marked done has nothing left to run but its own
                                // exit.
                                body = nullptr;
                                done->store(true);
                            }),
                            done});
    }
    void JoinAll() {
        std::list<Worker> all;
        {
            std::lock_guard lock(mutex_);
            // The list is taken out under the lock and joined without it, so a Start on another
            // thread does not wait for slow requests.
            all.swap(threads_);
        }
        for (Worker& w : all)
            if (w.thread.joinable()) w.thread.join();
    }

private:
    struct Worker {
        std::thread thread;
        // Shared with the thread itself, so the flag stays valid for whichever side lets go last.
        std::shared_ptr<std::atomic<bool>> done;
    };
    // The caller must hold mutex_. Joining here is brief, since a set flag means that the body has
    // ended.
    void Reap() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::mutex mutex_;
    std::list<Worker> threads_;
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    // The bare scheme has no host. Passing this test also makes the index after the scheme valid
    // below.
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return url[scheme.size()] != '/';
}

bool Reachable() { return engine::Reachability::internetReachability() != engine::NetworkReachability::NotReachable; }

// What the player and the log may hear of a transport failure: its kind, never curl's text
// (which names the host).
std::string WebFailureText(const HttpError& e) {
    switch (e.kind()) {
        case HttpError::Kind::BadUrl: return "the service address is not valid";
        case HttpError::Kind::Timeout: return "the request timed out";
        case HttpError::Kind::Certificate: return "the server certificate was rejected";
        case HttpError::Kind::Status: return "the server answered status " + std::to_string(e.status());
        case HttpError::Kind::File: return "the reply could not be stored";
        case HttpError::Kind::Transport: break;
    }
    return "the connection failed";
}

// A present value a success can use: a non-empty text or a number.
bool HasValue(const Reply& reply, const std::string& key) {
    // Null, booleans, arrays and objects count as missing, while the number 0 counts as present.
    auto it = reply.find(key);
    if (it == reply.end()) return false;
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    return it->is_number();
}

// The reply object and its `ret`; throws ReplyError.
Reply ReadReply(std::string_view text, int32_t& ret) {
    if (text.size() > VossaHTTP::kMaxReplyBytes) throw ReplyError("the reply is too large");
    // The service spells a space as "+" anywhere in a reply, and a plus sign as \u002b.
    std::string spaced(text);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
    // turns into a ReplyError.
    Reply reply = Reply::parse(spaced, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) throw ReplyError("the reply is not a JSON object");
    auto r = reply.find("ret");
    if (r == reply.end()) throw ReplyError("the reply has no ret");
    if (r->is_number_integer()) {
        // Checked in 64 bits before narrowing; otherwise 4294967296 would be cut to 0 and pass for
        // success.
        const int64_t v = r->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) throw ReplyError("the reply's ret is out of range");
        ret = static_cast<int32_t>(v);
    } else if (r->is_string()) {
        const std::string& s = r->get_ref<const std::string&>();
        const char* end = s.data() + s.size();
        // The whole text must be the number: "12" gives 12, while "12x" stops short of the end, "
        // 12" does not start with a digit, and a value beyond 32 bits sets ec.
        auto [p, ec] = std::from_chars(s.data(), end, ret);
        if (ec != std::errc() || p != end || s.empty()) throw ReplyError("the reply's ret is not a number");
    } else {
        throw ReplyError("the reply's ret is not a number");
    }
    return reply;
}

void FailReply(VossaHTTP* http, const ReplyError& error, const ErrorCallback& onError) {
    // The client can be null here when it was released while its request was still under way; the
    // caller's onError is still told.
    if (http) http->OnException.Invoke(error);
    Debugger::LogWarning(std::string("VossaHttp reply not read: ") + error.what());
    if (onError) onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {error.what()}));
}

void HandleReply(VossaHTTP* http, std::string_view text, const ReplyCallback& callback, const ErrorCallback& onError,
                 const std::vector<std::string>& requiredKeys) {
    int32_t ret = 0;
    Reply reply;
    try {
        reply = ReadReply(text, ret);
        // Required keys are checked for a success only, so a failure reply without them still
        // reports its own code and message.
        if (ret == 0) {
            for (const std::string& key : requiredKeys)
                if (!HasValue(reply, key)) throw ReplyError("the reply lacks " + key);
        }
    } catch (const ReplyError& e) {
        FailReply(http, e, onError);
        return;
    }
    // The callbacks run outside the try block, so an exception thrown by the caller's code is not
    // taken for an unreadable reply and does not lead to a second callback.
    if (ret == 0) {
        if (callback) callback(reply);
        return;
    }
    // The description of the code is the fallback: a non-empty text in `msg` replaces it, while a
    // missing, empty or non-text `msg` leaves it.
    std::string message = EnumUtility::ToLocalizeString(static_cast<ErrorCode>(ret));
    auto m = reply.find("msg");
    if (m != reply.end() && m->is_string() && !m->get_ref<const std::string&>().empty()) message = m->get<std::string>();
    if (onError) onError(static_cast<ErrorCode>(ret), message);
}

}  // namespace

// ---- set-up ----

void VossaHTTP::Init() {
    // Every managed request has its own connection (no pool, so no per-server cap to raise), and
    // certificates are verified normally.
    (void)States();
}

int64_t VossaHTTP::Timestamp() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool VossaHTTP::UsesNativeRoad() {
    const engine::PlatformKind p = engine::Application::platform();
    // A switch counts only on its own platform: with just iosNativeHttp on, an Android device
    // still uses a worker thread.
    return (GameConfig::iosNativeHttp && p == engine::PlatformKind::IOS) ||
           (GameConfig::androidNativeHttp && p == engine::PlatformKind::Android);
}

// ---- sending ----

void VossaHTTP::SendHttpPostRequest(const std::string& url, RequestForm form, ReplyCallback callback, ErrorCallback onError,
                                    EncryptType, std::vector<std::string> requiredKeys) {
    Debugger::Log("SendHttpPostRequest url:" + PathForLog(url));
    // Both refusals come before the busy count is raised, so these early returns owe no matching
    // -1.
    if (!Reachable()) {
        if (onError) onError(ErrorCode::RetErrNetException, Localize::network_not_reachable());
        return;
    }
    if (!IsHttpsUrl(url)) {
        Debugger::LogWarning("SendHttpPostRequest refused " + PathForLog(url) + ": the service address is not https");
        if (onError)
            onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {"the service address is not set"}));
        return;
    }
    // Signing comes before the conversion, because the added fields travel in the body. The form
    // is this method's own copy, so the caller's form stays as it was.
    PreEditParams(form);
    std::string body = ConvertDictionaryToString(form);
    // Raised before the request is handed over. If the answer's -1 came first, it would be lost at
    // the floor of 0, and the later +1 would leave the count stuck at 1.
    ModifyTaskCount(+1);
    if (UsesNativeRoad()) {
        SendNative(url, body, HttpState{std::move(callback), std::move(onError), weak_from_this(), url, std::move(requiredKeys)});
    } else {
        SendManaged(url, std::move(body), std::move(callback), std::move(onError), std::move(requiredKeys));
    }
}

void VossaHTTP::SendNative(const std::string& url, const std::string& body, HttpState state) {
    const std::string tag = std::string(kTagPrefix) + std::to_string(++gRequestId);
    auto& states = States();
    // Stored before the host is called, so an answer that arrives during the call already finds
    // its entry.
    states[tag] = std::move(state);
    try {
        Platform::HttpRequest(url, body, tag);
    } catch (const std::exception&) {
        // Taken out first, because erase destroys the state. The caller hears of the failure last,
        // once the entry and its share of the count are gone, so it may send again from onError.
        ErrorCallback onError = std::move(states[tag].onError);
        states.erase(tag);
        ModifyTaskCount(-1);
        Debugger::LogWarning("VossaHttp the host refused the request " + PathForLog(url));
        if (onError) onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {"the request was refused"}));
    }
}

void VossaHTTP::SendManaged(const std::string& url, std::string body, ReplyCallback callback, ErrorCallback onError,
                            std::vector<std::string> requiredKeys) {
    // The settings are read on the sending thread and copied, so the worker does not touch the
    // shared configuration.
    const int timeout = GameConfig::httpTimeout;
    const std::string caFile = SDKConfig::caFile();
    // A weak reference: a request under way does not keep the client alive, and its callbacks
    // still run after the client has gone.
    std::weak_ptr<VossaHTTP> self = weak_from_this();
    TheWorkers().Start([url, body = std::move(body), timeout, caFile, self, callback = std::move(callback),
                        onError = std::move(onError), requiredKeys = std::move(requiredKeys)]() mutable {
        enum class Outcome { Reply, WebFailure, OtherFailure } outcome = Outcome::Reply;
        std::string data;
        try {
            HttpClient client(url);
            client.SetPostData(body);
            client.SetTimeoutSeconds(timeout);
            if (!caFile.empty()) client.SetCaFile(caFile);
            Com::Vossa::Framework::Net::HttpResponse response = client.Perform();
            // Only 200 to 299 carries a reply to read: 204 passes, while 302 and 500 become web
            // failures and their bodies are dropped.
            if (response.status < 200 || response.status >= 300) {
                outcome = Outcome::WebFailure;
                data = "the server answered status " + std::to_string(response.status);
            } else {
                data = std::move(response.body);
                Debugger::Log("VossaHttp read " + std::to_string(data.size()) + " bytes");
            }
        } catch (const HttpError& e) {
            outcome = Outcome::WebFailure;
            data = WebFailureText(e);
        } catch (const std::exception&) {
            // The exception's own text is left out; a fixed sentence takes its place in the log
            // and in the message.
            outcome = Outcome::OtherFailure;
            data = "the request failed";
        }
        // The worker only fetches. Reading the reply and running the callbacks wait for the main
        // thread, so callers need no locks of their own.
        engine::MainThreadDispatcher::Post([outcome, data = std::move(data), self, callback = std::move(callback),
                                            onError = std::move(onError), requiredKeys = std::move(requiredKeys)] {
            // The count drops after the outcome has been handled, also when a callback throws.
            struct Done {
                ~Done() { VossaHTTP::ModifyTaskCount(-1); }
            } done;
            switch (outcome) {
                case Outcome::Reply: {
                    // Held for the whole call, so the client cannot vanish while its OnException
                    // subscribers run.
                    std::shared_ptr<VossaHTTP> http = self.lock();
                    HandleReply(http.get(), data, callback, onError, requiredKeys);
                    break;
                }
                case Outcome::WebFailure:
                    Debugger::LogWarning("WebException " + data);
                    if (onError) onError(ErrorCode::RetErrNetException, Localize::Format(Localize::web_exception(), {data}));
                    break;
                case Outcome::OtherFailure:
                    Debugger::LogWarning(data);
                    if (onError) onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {data}));
                    break;
            }
        });
    });
}

std::string VossaHTTP::ConvertDictionaryToString(const RequestForm& form) {
    std::string body;
    for (const auto& [key, value] : form.entries()) {
        // Skipped pairs leave no trace, not even a separator: a=1, b empty, c="x y" gives
        // "a=1&c=x%20y".
        if (!value || value->empty()) continue;
        if (!body.empty()) body += '&';
        body += EscapeDataString(key);
        body += '=';
        body += EscapeDataString(*value);
    }
    return body;
}

std::string VossaHTTP::EscapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The longest possible result, with every byte escaped to three characters, so appending does
    // not reallocate.
    out.reserve(text.size() * 3);
    // Unsigned, so bytes from 0x80 up give table indexes of 0 to 15: 0xE9 splits into 14 and 9 and
    // becomes "%E9".
    for (unsigned char c : text) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string VossaHTTP::PathForLog(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        const size_t path = url.find('/', scheme + 3);
        url = path == std::string_view::npos ? std::string_view() : url.substr(path);
    }
    return std::string(url.substr(0, url.find_first_of("?#")));
}

// ---- answers ----

void VossaHTTP::OnBack(int32_t retCode, const std::string& retData, const std::string& extData) {
    auto& states = States();
    auto it = states.find(extData);
    if (it == states.end()) {
        // A successful answer may hold a token: its text stays out of the log.
        Debugger::LogWarning("VossaHttp OnBack non exist!!! retCode:{0}, url:{1}, retData:{2}", retCode, "",
                             retCode != 0 ? retData : std::string());
        return;
    }
    // Moved out and erased before any callback runs, so a callback may send again and change the
    // map, and a second answer with the same tag finds no entry.
    HttpState state = std::move(it->second);
    states.erase(it);
    ModifyTaskCount(-1);
    if (retCode == 0) {
        std::shared_ptr<VossaHTTP> http = state.http.lock();
        HandleReply(http.get(), retData, state.callback, state.onError, state.requiredKeys);
        return;
    }
    Debugger::LogWarning("VossaHttp OnBack Error !!! retCode:{0}, url:{1}, retData:{2}", retCode, PathForLog(state.url), retData);
    if (state.onError) state.onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {retData}));
}

void VossaHTTP::OnHttpBack(std::string_view text, const ReplyCallback& callback, const ErrorCallback& onError,
                           const std::vector<std::string>& requiredKeys) {
    HandleReply(this, text, callback, onError, requiredKeys);
}

// ---- busy count ----

void VossaHTTP::ModifyTaskCount(int32_t delta) {
    int32_t now;
    bool changed;
    {
        std::lock_guard lock(gTaskMutex);
        const int32_t before = gTask;
        // Added in 64 bits, so a large delta cannot overflow before the clamp: INT32_MAX plus 1
        // stays INT32_MAX.
        gTask = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(gTask) + delta, 0, INT32_MAX));
        now = gTask;
        // A -1 at 0 is absorbed by the clamp, and the subscribers then hear nothing.
        changed = now != before;
    }
    Debugger::Log("ModifyTaskCount current task count = " + std::to_string(now));
    // The mutex is not recursive, so a subscriber that reads TaskCount from here would deadlock if
    // the lock were still held.
    if (changed) onHttpTaskChanged().Invoke(now);
}

int32_t VossaHTTP::TaskCount() {
    std::lock_guard lock(gTaskMutex);
    return gTask;
}

toolkit::Delegate<int32_t>& VossaHTTP::onHttpTaskChanged() {
    static toolkit::Delegate<int32_t> d;
    return d;
}

// Requests on worker threads are not in this map and are not counted.
std::size_t VossaHTTP::PendingRequests() { return States().size(); }

void VossaHTTP::WaitForWorkers() { TheWorkers().JoinAll(); }

// ---- web pages ----

std::string VossaHTTP::getCompleteUrl(const std::string& url) {
    RequestForm form;
    // Virtual: the signing client adds its fields here, while the base adds none and leaves just
    // the URL and "?".
    PreEditParams(form);
    form.Remove("device");
    return url + "?" + ConvertDictionaryToString(form);
}

// ---- the signing client ----

RequestForm& VossaCustomHTTP::PreEditParams(RequestForm& form) {
    // This client's own provider comes first and the root's is the fallback; with neither, the
    // form goes out without `device`.
    std::shared_ptr<Extension::IDeviceInfo> info = DeviceInfo();
    if (!info) {
        if (SDKCore* core = SDKCore::Instance()) info = core->deviceInfo();
    }
    if (info && !form.Has("device")) form.Append("device", info->UDID());
    // Read once and used for both the field and the hash. Two readings could fall in different
    // seconds, and the signature would no longer match the timestamp sent.
    const std::string timestamp = std::to_string(Timestamp());
    form.Append("timestamp", timestamp);
    const std::string signed_ = SDKConfig::clientkey() + timestamp;
    form.Set("clientid", SDKConfig::clientid());
    form.Set("sig", CreateMD5Hash(std::span(reinterpret_cast<const uint8_t*>(signed_.data()), signed_.size())));
    return form;
}

std::string VossaCustomHTTP::CreateMD5Hash(std::span<const uint8_t> bytes) { return MD5Helper::GetMd5Hash(bytes); }

}  // namespace Vossa::EngineSDK::Core
