#pragma once
// The account service's HTTP client: signed, url-encoded POST requests answering one JSON object.
//
// A request goes through the host activity (Platform::HttpRequest, answered by OnBack) when the
// native switch of the running platform is on, else through a worker thread of its own with the
// blocking HttpClient (trusting SDKConfig::caFile when set). Either way exactly one of the two
// callbacks runs later on the main thread; a request that cannot be sent (no network, a service
// address that is not https) calls onError at once.
//
// Replies: a JSON object, every "+" of its text read as a space; `ret` (integer or decimal text) 0
// is success, which also needs every key the caller names in requiredKeys; any other code is a
// failure with `msg` or the code's description. A reply that is not such an object, or is larger
// than kMaxReplyBytes, fails with RetErrNetException and a fixed reason: no part of a reply is
// logged or shown.
//
// The tag of a native request is "vossasdk" + a request id unique in the process, so two equal
// requests never share an answer and no body travels in the tag. Request bodies (passwords,
// tokens) and service addresses are never logged; log lines name the endpoint path only.
//
// The busy count (ModifyTaskCount) covers every request from sending until its answer has been
// handled, and the sign-in providers' own +1/-1 pairs; it never goes below 0, and onHttpTaskChanged
// hears each new value outside the count's lock. Main thread, except where noted.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/ErrorCode.h"
#include "account/RequestForm.h"
#include "platform/toolkit/Delegate.h"

namespace Vossa::EngineSDK::Extension {
class IDeviceInfo;
}

namespace Vossa::EngineSDK::Core {

using Reply = nlohmann::ordered_json;
using ReplyCallback = std::function<void(const Reply& reply)>;
using ErrorCallback = std::function<void(ErrorCode code, const std::string& message)>;

// A failure to read a reply; its text is fixed, never taken from the reply.
class ReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VossaHTTP : public std::enable_shared_from_this<VossaHTTP> {
public:
    enum class EncryptType { MD5 = 0, AES = 1 };
    static constexpr std::size_t kMaxReplyBytes = 1024 * 1024;
    static constexpr std::string_view kTagPrefix = "vossasdk";

    struct HttpState {
        ReplyCallback callback;
        ErrorCallback onError;
        std::weak_ptr<VossaHTTP> http;
        std::string url;
        std::vector<std::string> requiredKeys;
    };

    VossaHTTP() = default;
    virtual ~VossaHTTP() = default;
    VossaHTTP(const VossaHTTP&) = delete;
    VossaHTTP& operator=(const VossaHTTP&) = delete;

    void Init();

    const std::shared_ptr<Extension::IDeviceInfo>& DeviceInfo() const { return deviceInfo_; }
    void SetDeviceInfo(std::shared_ptr<Extension::IDeviceInfo> info) { deviceInfo_ = std::move(info); }

    // Whole Unix seconds, UTC.
    static int64_t Timestamp();

    virtual RequestForm& PreEditParams(RequestForm& form) { return form; }
    virtual std::vector<uint8_t> PostEditForm(std::vector<uint8_t> bytes) { return bytes; }
    // encryptType changes nothing; requiredKeys: the reply keys a success must carry.
    virtual void SendHttpPostRequest(const std::string& url, RequestForm form, ReplyCallback callback,
                                     ErrorCallback onError, EncryptType encryptType = EncryptType::MD5,
                                     std::vector<std::string> requiredKeys = {});
    // Pairs in order, those with a null or empty value left out, "key=value" escaped with
    // EscapeDataString, joined by "&".
    virtual std::string ConvertDictionaryToString(const RequestForm& form);

    // Completes a request sent through the host (PlatformAdapter::OnHttpBack).
    static void OnBack(int32_t retCode, const std::string& retData, const std::string& extData);
    // Reads a reply and calls one of the callbacks.
    void OnHttpBack(std::string_view text, const ReplyCallback& callback, const ErrorCallback& onError,
                    const std::vector<std::string>& requiredKeys = {});

    // Any thread.
    static void ModifyTaskCount(int32_t delta);
    static int32_t TaskCount();
    static toolkit::Delegate<int32_t>& onHttpTaskChanged();

    // The URL with the signature query, for web pages.
    std::string getCompleteUrl(const std::string& url);

    // Letters, digits and - _ . ! ~ * ' ( ) stay; every other byte becomes %XX (upper case).
    static std::string EscapeDataString(std::string_view text);
    // The path of a URL without scheme, host and query: what log lines may name.
    static std::string PathForLog(std::string_view url);

    // Told when a reply cannot be read.
    toolkit::Delegate<const std::exception&> OnException;

    // Native requests waiting for their answer.
    static std::size_t PendingRequests();
    // Waits until every managed worker has ended (tests and shutdown); their results still arrive
    // through the main-thread dispatcher.
    static void WaitForWorkers();
    // Whether a request now goes through the host.
    static bool UsesNativeRoad();

private:
    void SendNative(const std::string& url, const std::string& body, HttpState state);
    void SendManaged(const std::string& url, std::string body, ReplyCallback callback, ErrorCallback onError,
                     std::vector<std::string> requiredKeys);
    void Fail(const ReplyError& error, const ErrorCallback& onError);

    std::shared_ptr<Extension::IDeviceInfo> deviceInfo_;
};

// The client every flow uses: it signs each form.
class VossaCustomHTTP final : public VossaHTTP {
public:
    // Appends `device` (when the form has none and a device-information provider exists: this
    // client's, else SDKCore::Instance's), then `timestamp`; sets `clientid` and `sig` =
    // MD5(clientkey + timestamp), each in place when present.
    RequestForm& PreEditParams(RequestForm& form) override;
    static std::string CreateMD5Hash(std::span<const uint8_t> bytes);
};

}  // namespace Vossa::EngineSDK::Core
