#include "account/SDKConfig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "platform/engine/Application.h"
#include "platform/engine/TypeBuilder.h"

namespace Vossa::EngineSDK::Core {

namespace {

struct Settings {
    bool loaded = false;
    std::string clientid;
    std::string clientkey;
    std::string remoteWebServer;
    std::string remoteWebServerTest;
    std::string remoteServer;
    std::string remoteServerTest;
    std::string caFile;
    std::string loginEventToken;
};

Settings& Raw() {
    static Settings s;
    return s;
}

// The settings, read from the app folder at first use.
Settings& S() {
    Settings& s = Raw();
    if (!s.loaded) {
        s.loaded = true;
        const std::filesystem::path file = std::filesystem::path(engine::Application::dataPath()) / SDKConfig::kSettingsFile;
        std::error_code ec;
        std::string why;
        if (std::filesystem::exists(file, ec) && !SDKConfig::LoadSettings(file, &why))
            Debugger::LogWarning("SDK settings not loaded: " + why);
    }
    return s;
}

bool SetBase(std::string& field, std::string value, const char* name) {
    if (!SDKConfig::IsValidBase(value)) {
        Debugger::LogWarning(std::string(name) + " refused: not an https URL ending in \"/\"");
        return false;
    }
    field = std::move(value);
    return true;
}

}  // namespace

std::string SDKConfig::clientid() { return S().clientid; }
void SDKConfig::set_clientid(std::string value) { S().clientid = std::move(value); }
std::string SDKConfig::clientkey() { return S().clientkey; }
void SDKConfig::set_clientkey(std::string value) { S().clientkey = std::move(value); }
std::string SDKConfig::remoteWebServer() { return S().remoteWebServer; }
std::string SDKConfig::remoteWebServerTest() { return S().remoteWebServerTest; }
std::string SDKConfig::remoteServer() { return S().remoteServer; }
std::string SDKConfig::remoteServerTest() { return S().remoteServerTest; }
std::string SDKConfig::caFile() { return S().caFile; }
void SDKConfig::set_caFile(std::string path) { S().caFile = std::move(path); }
std::string SDKConfig::loginEventToken() { return S().loginEventToken; }
void SDKConfig::set_loginEventToken(std::string token) { S().loginEventToken = std::move(token); }

// A web base set at run time leaves the API base as it is: the scripts may point the pages
// elsewhere without moving the service.
bool SDKConfig::set_remoteWebServer(std::string value) {
    return SetBase(S().remoteWebServer, std::move(value), "remoteWebServer");
}
bool SDKConfig::set_remoteWebServerTest(std::string value) {
    return SetBase(S().remoteWebServerTest, std::move(value), "remoteWebServerTest");
}

bool SDKConfig::set_remoteServer(std::string value) { return SetBase(S().remoteServer, std::move(value), "remoteServer"); }
bool SDKConfig::set_remoteServerTest(std::string value) {
    return SetBase(S().remoteServerTest, std::move(value), "remoteServerTest");
}

bool SDKConfig::IsValidBase(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() + 1 || url.back() != '/') return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#' && url.find_first_of(" \t\r\n") == std::string::npos;
}

bool SDKConfig::IsSDKDist() {
    return Com::Vossa::Framework::GameHost::Get().IsSDKDist();
}

std::string SDKConfig::ApiBase() { return IsSDKDist() ? remoteServer() : remoteServerTest(); }
std::string SDKConfig::WebBase() { return IsSDKDist() ? remoteWebServer() : remoteWebServerTest(); }

bool SDKConfig::LoadSettings(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read " + file.filename().string());
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return fail(file.filename().string() + " is not a JSON object");
    for (const char* key : {"clientid", "clientkey", "remoteWebServer", "remoteWebServerTest", "caFile", "loginEventToken"}) {
        auto it = json.find(key);
        if (it != json.end() && !it->is_string()) return fail(std::string(key) + " must be a text");
    }
    auto text_of = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        return it == json.end() ? std::nullopt : std::optional<std::string>(it->get<std::string>());
    };
    for (const char* key : {"remoteWebServer", "remoteWebServerTest"}) {
        if (auto v = text_of(key); v && !IsValidBase(*v)) return fail(std::string(key) + " is not an https URL ending in \"/\"");
    }
    Settings& s = Raw();
    s.loaded = true;
    if (auto v = text_of("clientid")) s.clientid = *v;
    if (auto v = text_of("clientkey")) s.clientkey = *v;
    if (auto v = text_of("loginEventToken")) s.loginEventToken = *v;
    // The API bases are computed from the web bases here, once, and live on their own after.
    if (auto v = text_of("remoteWebServer")) {
        s.remoteWebServer = *v;
        s.remoteServer = *v + "v1/";
    }
    if (auto v = text_of("remoteWebServerTest")) {
        s.remoteWebServerTest = *v;
        s.remoteServerTest = *v + "v1/";
    }
    if (auto v = text_of("caFile")) {
        std::filesystem::path ca(*v);
        // "$NAME": the path in that environment variable (none when it is unset).
        if (v->starts_with("$")) {
            const char* named = std::getenv(v->c_str() + 1);
            ca = named ? named : "";
        }
        if (!ca.empty() && ca.is_relative()) ca = file.parent_path() / ca;
        s.caFile = ca.string();
    }
    return true;
}

void SDKConfig::Clear() { Raw() = Settings{}; }

namespace {
void IgnoreText(std::string) {}
void SetWeb(std::string v) { SDKConfig::set_remoteWebServer(std::move(v)); }
void SetWebTest(std::string v) { SDKConfig::set_remoteWebServerTest(std::move(v)); }
void SetApi(std::string v) { SDKConfig::set_remoteServer(std::move(v)); }
void SetApiTest(std::string v) { SDKConfig::set_remoteServerTest(std::move(v)); }
}  // namespace

void SDKConfig::Bind(engine::TypeBuilder<SDKConfig>& b) {
    using C = SDKConfig;
    b.StaticProperty("TargetHWRate", &C::TargetHWRate)
        .StaticProperty("clientid", &C::clientid, &C::set_clientid)
        .StaticProperty("remoteWebServer", &C::remoteWebServer, &SetWeb)
        .StaticProperty("remoteWebServerTest", &C::remoteWebServerTest, &SetWebTest)
        .StaticProperty("remoteServer", &C::remoteServer, &SetApi)
        .StaticProperty("remoteServerTest", &C::remoteServerTest, &SetApiTest);
    // Each URL property has a setter for the scripts that leaves the value as it is.
    const std::pair<const char*, std::string (*)()> urls[] = {
        {"registerAccountAPI", &C::registerAccountAPI},
        {"registerPhoneAPI", &C::registerPhoneAPI},
        {"loginAPI", &C::loginAPI},
        {"verifyAPI", &C::verifyAPI},
        {"genguestAPI", &C::genguestAPI},
        {"phonecodeAPI", &C::phonecodeAPI},
        {"bindGuestAccountAPI", &C::bindGuestAccountAPI},
        {"bindGuestPhoneAPI", &C::bindGuestPhoneAPI},
        {"bindRealInfoAPI", &C::bindRealInfoAPI},
        {"getRealInfoAPI", &C::getRealInfoAPI},
        {"requestAnnounceAPI", &C::requestAnnounceAPI},
        {"requestCommonConfigAPI", &C::requestCommonConfigAPI},
        {"getrealconfigAPI", &C::getrealconfigAPI},
        {"forgetPasswordPageByPhone", &C::forgetPasswordPageByPhone},
        {"forgetPasswordPageByEmail", &C::forgetPasswordPageByEmail},
        {"modifyPasswordPage", &C::modifyPasswordPage},
        {"verifyPlatform", &C::verifyPlatform},
        {"queryPlatforms", &C::queryPlatforms},
        {"bindPlatform", &C::bindPlatform},
    };
    for (const auto& [name, getter] : urls) b.StaticProperty(name, getter, &IgnoreText);
}

}  // namespace Vossa::EngineSDK::Core
