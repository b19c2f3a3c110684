/*
 * Handles Game Center logins and guest binds whose sign-in runs in the host and comes back as JSON
 * text. isGameCenterBind tells the two apart: BindSignIn sets it, while Login and OnLoginErrorBack
 * clear it. A bind answer goes through onBindBack, which checks it, builds the request form and
 * sends it.
 */
#include <nlohmann/json.hpp>

#include "account/Localize.h"
#include "core/Debugger.h"
#include "sdk/ISDKAdapter.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKTypes.h"
#include "sdk/SignInProviders.h"
#include "core/ManagerLookup.h"

namespace Com::Vossa::Framework::Manager {

namespace {
constexpr int32_t kType = LoginPlatformType::GameCenter;
using Json = nlohmann::ordered_json;
}  // namespace

// The login itself is native; a login started anew abandons a bind the host never answered.
void GameCenterProvider::Login() {
    Global_GameCenterSDK::isGameCenterBind = false;
    busy_.Drop();
}

void GameCenterProvider::BindSignIn() {
    // The host signs in and answers through the login callback; the flag tells that answer apart.
    Global_GameCenterSDK::isGameCenterBind = true;
    busy_.Raise();
}

void GameCenterProvider::Logout() { Providers::ClearAccounts(kType); }

void GameCenterProvider::quit() { ShowExitConfirmation(); }

void GameCenterProvider::OnLoginErrorBack(const std::string& ret) {
    Debugger::Log("GameCenter.OnLoginErrorBack: " + ret, true);
    // With exceptions turned off, malformed text gives a value that is no object. The code lookup
    // is then skipped, but the clean-up at the end still runs.
    const Json j = Json::parse(ret, nullptr, false);
    if (j.is_object() && j.contains("gameCenterVerifyCode")) {
        const Json& c = j["gameCenterVerifyCode"];
        // The code may come as a number or a string: -999 and "-999" both end up as the text -999.
        const std::string code = c.is_string() ? c.get<std::string>() : c.dump();
        Debugger::Log("GameCenter.gameCenterVerifyCode: " + code);
        if (code == "-999") Providers::Toast("Game center not logined.");
        else if (code == "2") Providers::Toast(::Localize::login_gamecanter_cancelled());
        else if (code == "-998") Providers::Toast(::Localize::login_gamecanter_setting());
    }
    // A failed login logs out, while a failed bind leaves the guest signed in. The flag must be
    // read here, before it is cleared below.
    if (!Global_GameCenterSDK::isGameCenterBind)
        if (SDKManager* sdk = ManagerLookup::Find<SDKManager>()) sdk->Logout();
    Global_GameCenterSDK::isGameCenterBind = false;
    busy_.Drop();
}

void GameCenterProvider::onBindBack(const std::string& ret) {
    busy_.Drop();
    const Json parsed = Json::parse(ret, nullptr, false);
    // Anything but an object becomes an empty one, so the lookups below give empty strings and the
    // bind is reported as failed.
    const Json j = parsed.is_object() ? parsed : Json::object();
    auto text = [&j](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string openId = text("openId");
    const std::string token = text("token");
    // An absent name keeps the earlier one; a name that is not a string falls back to the default.
    if (j.contains("displayName"))
        Global_GameCenterSDK::GameCenterDisplayName = j["displayName"].is_string() ? j["displayName"].get<std::string>() : "GameCenter No Name";
    if (openId.empty() || token.empty()) {
        // Nothing to bind: the scripts hear the failure, the service is not asked.
        const std::string message = "id or token is null:openID:" + openId;
        Debugger::Log("GameCenter bind platform:0, openID:" + openId + ", msg:" + message);
        Providers::ReportBind(0, "", "", message);
        return;
    }
    // extStr is JSON text within the JSON. {"a":1} becomes {"a":1,"accounttype":"10"}, and
    // unreadable or missing text leaves accounttype alone.
    Json extra = Json::parse(text("extStr"), nullptr, false);
    if (!extra.is_object()) extra = Json::object();
    extra["accounttype"] = "10";
    ::Vossa::EngineSDK::Core::RequestForm form;
    form.Set("openId", openId);
    form.Set("platform", "1");
    form.Set("accounttype", "10");
    form.Set("displayname", Global_GameCenterSDK::GameCenterDisplayName);
    form.Set("extra", extra.dump());
    Debugger::Log("GameCenter bind platform:" + std::to_string(kType) + ", openID:" + openId + ", msg:");
    Providers::SendBind(std::move(form), [openId, extraText = extra.dump()] { Providers::ReportBind(kType, openId, extraText, std::nullopt); });
}

}  // namespace Com::Vossa::Framework::Manager
