#include "platform/sdks/Attribution.h"

#include <mutex>

#include "platform/engine/Messages.h"

namespace sdks {

namespace {
std::mutex mutex;
bool started = false;
AttributionConfig config;
std::string deviceToken;
}  // namespace

std::string EnvironmentName(AttributionEnvironment env) {
    return env == AttributionEnvironment::Production ? "production" : "sandbox";
}

void Attribution::Start(const AttributionConfig& c) {
    {
        std::lock_guard lock(mutex);
        started = true;
        config = c;
    }
    Record().Add("start", {EnvironmentName(c.environment), c.objectName, std::to_string(static_cast<int>(c.logLevel)),
                           c.allowSuppressLogLevel ? "true" : "false"});
}

void Attribution::TrackEvent(const AttributionEvent& e) {
    std::vector<std::string> args{e.token};
    for (const auto& [k, v] : e.callbackParameters) args.push_back(k + "=" + v);
    if (e.hasRevenue) {
        args.push_back("revenue=" + std::to_string(e.revenue));
        args.push_back("currency=" + e.currency);
    }
    Record().Add("trackEvent", std::move(args));
}

void Attribution::SetDeviceToken(const std::string& token) {
    {
        std::lock_guard lock(mutex);
        deviceToken = token;
    }
    // The push token is an identifier of the device: record that it came, not its value.
    Record().Add("setDeviceToken", {std::to_string(token.size())});
}

bool Attribution::Started() {
    std::lock_guard lock(mutex);
    return started;
}

AttributionConfig Attribution::StartedConfig() {
    std::lock_guard lock(mutex);
    return config;
}

void Attribution::DeliverDeferredDeeplink(const std::string& url) {
    engine::SendMessage(StartedConfig().objectName, "OnDeferredDeeplink", url);
}

Recorder& Attribution::Record() {
    static Recorder recorder;
    return recorder;
}

void Attribution::Reset() {
    {
        std::lock_guard lock(mutex);
        started = false;
        config = {};
        deviceToken.clear();
    }
    Record().Clear();
}

}  // namespace sdks
