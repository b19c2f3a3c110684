#include "core/GameConfig.h"

#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/Debugger.h"
#include "core/Platform.h"
#include "core/ReadFileReplies.h"
#include "core/TextForm.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/TypeBuilder.h"

namespace {

using Json = nlohmann::json;

// The text form of a configuration value: strings as they are, numbers in their shortest form,
// booleans "True"/"False" (so they never parse as a flag).
std::string TextForm(const Json& value) {
    using Com::Vossa::Framework::Utils::TextOf;
    switch (value.type()) {
        case Json::value_t::string: return value.get<std::string>();
        case Json::value_t::number_integer: return TextOf(value.get<int64_t>());
        case Json::value_t::number_unsigned: return TextOf(value.get<uint64_t>());
        case Json::value_t::number_float: return TextOf(value.get<double>());
        case Json::value_t::boolean: return TextOf(value.get<bool>());
        case Json::value_t::null: return {};
        default: return value.dump();
    }
}

std::optional<int32_t> ParseInt32(const std::string& text) {
    int32_t out = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [p, ec] = std::from_chars(begin, end, out);
    if (ec != std::errc() || p != end || begin == end) return std::nullopt;
    return out;
}

}  // namespace

void GameConfig::ResetToDefaults(bool ios) {
    defaultsSet_ = true;
    ios_ = ios;
    frameworkVersion = engine::Application::version();
    LoadFinished = false;
    Master.clear();
    GameName = ios ? "KAPH_IOS_CHS" : "KAPH_DROID_CHS";
    Locale = "ZH_CN";
    Language = "chs";
    Platform = ios ? "ios" : "android";
    rechargeType_ = ios ? 2 : 4;
    PlatformSubType = 0;
    ChannelID = ios ? 97 : 98;
    QuitInGame = ios;
    WeiboAppKey.clear();
    WeiboAppSecret.clear();
    Channel = ios ? "App Store" : "Android Vossa";
    SupportShare = true;
    PlatformType = 0;
    iosNativeHttp = true;
    androidNativeHttp = true;
    httpTimeout = 5;
    tcpSendTimeout = 1;
    tcpReceiveTimeout = 2;
    httpDns_ = false;
    ZipUrl.clear();
}

void GameConfig::SetHttpDNS(bool on) {
    httpDns_ = on;
    Com::Vossa::Framework::Utils::Platform::SetHttpDNS(on);
}

void GameConfig::SetHttpTimeout(int32_t seconds) {
    httpTimeout = seconds;
    // The host's own HTTP follows only where requests go through the host.
    const bool android = !RunningOnIOS() && engine::Application::platform() == engine::PlatformKind::Android;
    if ((RunningOnIOS() && iosNativeHttp) || (android && androidNativeHttp)) {
        Com::Vossa::Framework::Utils::Platform::SetHttpTimeout(seconds);
    }
}

void GameConfig::Load() {
    EnsureDefaults();
    Com::Vossa::Framework::ReadFileReplies::Register(std::string(configFile), [](const std::string& text) { LoadCallback(text); });
    Com::Vossa::Framework::Utils::Platform::ReadFile(std::string(configFile), "PlatformAdapter", "OnReadFileBack");
}

void GameConfig::LoadCallback(std::string_view text) {
    LoadFinished = true;
    if (text.empty()) {
        Debugger::LogError("LoadCallback null");
        return;
    }
    Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        const std::string why = root.is_discarded() ? engine::JsonParseFailure(text) : "line 1, column 1: not a JSON object";
        Debugger::LogError("LoadCallback pobjConfig null ({0}, {1})", std::string(configFile), why);
        return;
    }

    auto text_key = [&](const char* key, std::string& target) {
        if (auto it = root.find(key); it != root.end()) target = TextForm(*it);
    };
    // A bad value is reported and skipped; the keys after it still apply.
    auto int_key = [&](const char* key, const std::function<void(int32_t)>& store) {
        auto it = root.find(key);
        if (it == root.end()) return;
        if (auto value = ParseInt32(TextForm(*it))) {
            store(*value);
        } else {
            Debugger::LogError("LoadCallback bad value for key {0}", key);
        }
    };

    text_key("Master", Master);
    text_key("GameName", GameName);
    text_key("Locale", Locale);
    text_key("Language", Language);
    text_key("Platform", Platform);
    int_key("RechargeType", [](int32_t v) { rechargeType_ = v; });
    int_key("PlatformSubType", [](int32_t v) { PlatformSubType = v; });
    int_key("ChannelID", [](int32_t v) { ChannelID = v; });
    int_key("QuitInGame", [](int32_t v) { QuitInGame = v == 1; });
    text_key("WeiboAppKey", WeiboAppKey);
    text_key("WeiboAppSecret", WeiboAppSecret);
    text_key("Channel", Channel);
    int_key("SupportShare", [](int32_t v) { SupportShare = v == 1; });
}

void GameConfig::EnsureDefaults() {
    if (defaultsSet_) return;
    ResetToDefaults(engine::Application::platform() == engine::PlatformKind::IOS);
}

// ---- script members: every member but ZipUrl ----

void GameConfig::Bind(engine::TypeBuilder<GameConfig>& b) {
    b.StaticReadOnly("CloseForIOSReview", [] { return CloseForIOSReview; })
        .StaticReadOnly("configFile", [] { return std::string(configFile); })
        .StaticReadOnly("LoadFinished", [] { return LoadFinished; })
        .StaticProperty("Master", &Master)
        .StaticProperty("GameName", &GameName)
        .StaticProperty("Locale", &Locale)
        .StaticProperty("Language", &Language)
        .StaticProperty("Platform", &Platform)
        .StaticProperty("RechargeType", &GameConfig::RechargeType, &GameConfig::SetRechargeType)
        .StaticProperty("PlatformSubType", [] { return PlatformSubType; }, &GameConfig::SetPlatformSubType)
        .StaticProperty("ChannelID", &ChannelID)
        .StaticProperty("QuitInGame", [] { return QuitInGame; }, &GameConfig::SetQuitInGame)
        .StaticProperty("WeiboAppKey", &WeiboAppKey)
        .StaticProperty("WeiboAppSecret", &WeiboAppSecret)
        .StaticProperty("Channel", &Channel)
        .StaticProperty("SupportShare", &SupportShare)
        .StaticReadOnly("PlatformType", [] { return PlatformType; })
        .StaticReadOnly("IsVossaSDK", &GameConfig::IsVossaSDK)
        .StaticReadOnly("frameworkVersion", [] { return frameworkVersion; })
        .StaticProperty("iosNativeHttp", &iosNativeHttp)
        .StaticProperty("androidNativeHttp", &androidNativeHttp)
        .StaticProperty("httpTimeout", [] { return httpTimeout; }, &GameConfig::SetHttpTimeout)
        .StaticProperty("tcpSendTimeout", &tcpSendTimeout)
        .StaticProperty("tcpReceiveTimeout", &tcpReceiveTimeout)
        .StaticProperty("HttpDNS", &GameConfig::HttpDNS, &GameConfig::SetHttpDNS)
        .StaticMethod("Load", &GameConfig::Load)
        .StaticMethod("LoadCallback", [](const std::string& text) { LoadCallback(text); })
        .StaticMethod("SetHttpTimeout", &GameConfig::SetHttpTimeout)
        .StaticMethod("setPlatformType", &GameConfig::setPlatformType);
}
