/*
 * Sends two kinds of form post to the account service and turns each outcome into one JSON answer
 * for the caller's callback. An announcement request is a single send whose handlers need only the
 * callback. A configuration request carries a shared record through its resends, and its
 * successful reply replaces the cache that key lookups read. Failures are logged and leave that
 * cache as it was.
 */
#include "account/AnnounceSystem.h"

#include "account/Extensions.h"
#include "account/SDKConfig.h"
#include "account/VossaHTTP.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"

namespace {

using Vossa::EngineSDK::Core::EnumUtility;
using Vossa::EngineSDK::Core::ErrorCode;
using Vossa::EngineSDK::Core::RequestForm;
using Vossa::EngineSDK::Core::SDKConfig;
using Vossa::EngineSDK::Core::VossaCustomHTTP;
using Vossa::EngineSDK::Core::VossaHTTP;

std::string PlatId() { return std::to_string(GameConfig::PlatformType); }

std::string FailureText(ErrorCode code, const std::string& message) { return EnumUtility::ToName(code) + " " + message; }

}  // namespace

// Shared by the sending loop and the reply handlers, so the retry count survives from one send to
// the next.
struct AnnounceSystem::ConfigRequest {
    AnswerCallback callback;
    int32_t retryCount = 0;
    // Set while the client is inside the send; a failure reported then asks the loop for another turn.
    bool sending = false;
    bool sendAgain = false;
};

AnnounceSystem& AnnounceSystem::Shared() {
    static AnnounceSystem system;
    return system;
}

AnnounceSystem::AnnounceSystem() : cache_(std::make_shared<Json>(Json::object())) {
    deviceInfo = std::make_shared<Vossa::EngineSDK::Extension::DeviceInfoForEngine>();
    http = std::make_shared<VossaCustomHTTP>();
    http->Init();
    http->SetDeviceInfo(deviceInfo);
}

AnnounceSystem::~AnnounceSystem() = default;

AnnounceSystem::Json AnnounceSystem::ErrorJson(ErrorCode code, const std::string& message) {
    Json error;
    error["ret"] = std::to_string(static_cast<int32_t>(code));
    error["error"] = message;
    return error;
}

// Expects "keys" to be an array of objects with text "key" and "value"; entries of another shape
// are skipped and the first match wins. An empty result can mean no reply yet, an absent key or an
// empty value.
std::string AnnounceSystem::CommonConfigValue(const std::string& key) const {
    auto keys = cache_->find("keys");
    if (keys == cache_->end() || !keys->is_array()) return {};
    for (const Json& entry : *keys) {
        if (!entry.is_object()) continue;
        auto k = entry.find("key");
        auto v = entry.find("value");
        if (k != entry.end() && v != entry.end() && k->is_string() && v->is_string() && k->get<std::string>() == key)
            return v->get<std::string>();
    }
    return {};
}

void AnnounceSystem::RequestAnnounce(int32_t typ, AnswerCallback callback) {
    // Without a callback nothing is sent, so a null callback cannot be used just to fill the
    // cache.
    if (!callback) return;
    RequestForm form{{"type", std::to_string(typ)}, {"platid", PlatId()}};
    http->SendHttpPostRequest(
        SDKConfig::requestAnnounceAPI(), std::move(form), [callback](const Json& reply) { callback(reply); },
        [callback](ErrorCode code, const std::string& message) {
            Debugger::LogWarning("RequestAnnounce failed errCode:" + FailureText(code, message));
            callback(ErrorJson(code, message));
        });
}

void AnnounceSystem::RequestCommonConfig(AnswerCallback callback) {
    if (!callback) return;
    auto request = std::make_shared<ConfigRequest>();
    request->callback = std::move(callback);
    SendCommonConfig(request);
}

void AnnounceSystem::SendCommonConfig(const std::shared_ptr<ConfigRequest>& request) {
    // The answers may come after this system is gone: they hold the cache and the client themselves.
    std::weak_ptr<Json> cache = cache_;
    std::weak_ptr<VossaHTTP> client = http;
    auto onReply = [request, cache](const Json& reply) {
        request->retryCount = 0;
        // Stored before the callback runs, so the callback can already look up the new values.
        if (auto kept = cache.lock()) *kept = reply;
        request->callback(reply);
    };
    // Raw pointer to the system: only used while the client is alive, and the system owns the client.
    auto onError = [this, request, client](ErrorCode code, const std::string& message) {
        Debugger::LogWarning("Request Common Config failed errCode:" + FailureText(code, message));
        // The count is tested before it is raised: with a limit of 3, counts 0 to 3 each allow a
        // resend, and the fifth failure in a row is reported. An expired client ends the retries
        // early.
        if (request->retryCount <= kRetryMacCount && !client.expired()) {
            ++request->retryCount;
            Debugger::Log("Retry query " + std::to_string(request->retryCount) + " times");
            if (request->sending) request->sendAgain = true;
            else SendCommonConfig(request);
            return;
        }
        request->retryCount = 0;
        request->callback(ErrorJson(code, message));
    };
    do {
        // Must be cleared before the send, because onError may set it during the call.
        request->sendAgain = false;
        request->sending = true;
        http->SendHttpPostRequest(SDKConfig::requestCommonConfigAPI(), RequestForm{{"platid", PlatId()}}, onReply, onError);
        // From here on a late failure starts a new SendCommonConfig with the same record, as this
        // loop may have ended.
        request->sending = false;
    } while (request->sendAgain);
}
