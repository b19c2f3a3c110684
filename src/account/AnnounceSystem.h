#pragma once
// Asks the account service for the announcement list of a kind and for the game's common
// configuration, through a signing client of its own, and always answers its caller with a JSON
// object: the service's reply, or the error record {"ret": the code as decimal text, "error": the
// message}. A failed announcement request is reported at once; a failed common-configuration
// request is sent again at once, up to kRetryMacCount + 1 times, each request counting its own
// retries. A failure that the client reports inside the send (no network) is retried by the
// sending loop, not by a deeper call. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/ErrorCode.h"

namespace Vossa::EngineSDK::Core {
class VossaHTTP;
}
namespace Vossa::EngineSDK::Extension {
class IDeviceInfo;
}

class AnnounceSystem {
public:
    enum class EType : int32_t { All = 0, LoginText = 1, LoginImage = 2, GameText = 3, GameImage = 4 };
    using Json = nlohmann::ordered_json;
    using AnswerCallback = std::function<void(const Json& answer)>;

    static constexpr int32_t kRetryMacCount = 3;
    // The key whose value lists, separated by '#', the application versions without the real-name
    // requirement at registration.
    static constexpr const char* kRealnameWhiteVersionList = "realnameWhiteVersionList";

    // The one instance of the process (the SDK manager's and the account UI's), made on first use.
    static AnnounceSystem& Shared();

    AnnounceSystem();
    ~AnnounceSystem();
    AnnounceSystem(const AnnounceSystem&) = delete;
    AnnounceSystem& operator=(const AnnounceSystem&) = delete;

    std::shared_ptr<Vossa::EngineSDK::Core::VossaHTTP> http;
    std::shared_ptr<Vossa::EngineSDK::Extension::IDeviceInfo> deviceInfo;

    // The last successful common-configuration reply (an empty object before the first).
    const Json& CommonConfigCache() const { return *cache_; }
    // The value of a key in the cached common configuration, or the empty text.
    std::string CommonConfigValue(const std::string& key) const;

    void RequestAnnounce(int32_t typ, AnswerCallback callback);
    void RequestCommonConfig(AnswerCallback callback);

    static Json ErrorJson(Vossa::EngineSDK::Core::ErrorCode code, const std::string& message);

private:
    struct ConfigRequest;
    void SendCommonConfig(const std::shared_ptr<ConfigRequest>& request);

    std::shared_ptr<Json> cache_;
};
