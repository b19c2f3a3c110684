#pragma once
// Stand-in of the attribution SDK: start, events with callback parameters and revenue, push token.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/sdks/Recorder.h"

namespace sdks {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

std::string EnvironmentName(AttributionEnvironment env);  // "sandbox" / "production"

struct AttributionSecret {
    int64_t secretId = 0;
    int64_t info1 = 0, info2 = 0, info3 = 0, info4 = 0;
};

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Sandbox;
    bool allowSuppressLogLevel = false;
    AttributionSecret secret;
    std::string objectName;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    std::function<void(const std::string& url)> deferredDeeplink;
};

struct AttributionEvent {
    std::string token;
    std::map<std::string, std::string> callbackParameters;
    bool hasRevenue = false;
    double revenue = 0;
    std::string currency;
};

class Attribution {
public:
    // Records "start" with token length, environment, object name and log level; the token and
    // secret values themselves are not kept where a log could show them.
    static void Start(const AttributionConfig& config);
    static void TrackEvent(const AttributionEvent& event);
    static void SetDeviceToken(const std::string& token);
    static bool Started();
    // The config the SDK was started with (tests check token and secret through it).
    static AttributionConfig StartedConfig();
    // Lets a test act as the SDK's native side delivering a deferred deep link: a message to the
    // SDK's object, heard at the next frame by its AttributionReceiver.
    static void DeliverDeferredDeeplink(const std::string& url);
    static Recorder& Record();
    static void Reset();
};

}  // namespace sdks
