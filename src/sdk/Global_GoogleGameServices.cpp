/*
 * Starts Play Games sign-in, sign-out and achievement calls on the host and reports their outcome
 * to named script functions. Sign-in and sign-out are asynchronous: the starting method stores the
 * script function's name, and OnGoogleGameServicesCallback later sends the host's answer to
 * loginCallback or logoutCallback, which call that name. The shared authenticated flag gates the
 * achievement calls. The key chain remembers how the last sign-in ended, which decides whether the
 * next one is tried silently.
 */
#include "sdk/Global_GoogleGameServices.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "account/KeyChain.h"
#include "account/Localize.h"
#include "core/Debugger.h"
#include "core/Platform.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SdkAccount.h"
#include "sdk/SdkScripts.h"

namespace Com::Vossa::Framework::Manager {

namespace {

using Utils::Platform;

// An empty name means that no script is listening. Otherwise the function gets two arguments, the
// second an empty variant when there is no message.
void CallScript(const std::string& function, bool success, const std::optional<std::string>& message) {
    if (function.empty()) return;
    SdkScripts::Call(function, {engine::Variant(success), message ? engine::Variant(*message) : engine::Variant()});
}

// A member read as an integer: null (or anything but a number) counts as -1.
int32_t IntOf(const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int32_t>();
    // Numbers sent as text are accepted: "2" gives 2. Text such as "abc", or a value too large for
    // int, makes stoi throw and falls through to -1.
    if (v.is_string()) {
        try {
            return std::stoi(v.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return -1;
}

}  // namespace

// When not signed in, this only starts a sign-in; its end reports to the script but does not open
// the panel.
void Global_GoogleGameServices::showGameServicesAchievement(const std::string& pLuaCallbackName) {
    Debugger::Log("Call showGameServicesAchievement");
    if (!IsGoogleGameServicesAuthenticated) {
        auto* keychain = SdkAccount::KeyChain();
        const auto* record = keychain ? keychain->getRecentLoginGoogleGameSevices() : nullptr;
        // A silent attempt is made only if the last recorded sign-in succeeded. With no key chain,
        // no record or a recorded failure, the ordinary sign-in is used.
        if (record && record->KeyString == ::Vossa::EngineSDK::Extension::KeyChainForEngineConfig::LoginSuccess)
            loginGameServicesSilently(pLuaCallbackName);
        else
            loginGameServices(pLuaCallbackName);
        return;
    }
    showAchievements();
    CallScript(m_LuaLoginInCallbackName, true, std::nullopt);
}

void Global_GoogleGameServices::showAchievements() {
    Debugger::Log("show Achievement");
    if (!IsGoogleGameServicesAuthenticated) return;
    Debugger::Log("show Achievement valid");
    Platform::googlePlayGamesServicesShowAchievement();
}

void Global_GoogleGameServices::loginGameServices(const std::string& pLuaCallbackName) {
    Debugger::Log("Sign In silently 1.");
    // There is one slot for the name, so a second sign-in started before the first is answered
    // takes over the report.
    m_LuaLoginInCallbackName = pLuaCallbackName;
    // Cleared until the host answers, so showAchievements and incrementAchievement do nothing in
    // the meantime.
    IsGoogleGameServicesAuthenticated = false;
    Platform::googlePlayGamesServicesSignIn();
}

void Global_GoogleGameServices::loginGameServicesSilently(const std::string& pLuaCallbackName) {
    Debugger::Log("Sign In silently 2.");
    m_LuaLoginInCallbackName = pLuaCallbackName;
    IsGoogleGameServicesAuthenticated = false;
    Platform::googleGamesServicesSignInSilently();
}

void Global_GoogleGameServices::loginOut(const std::string& pLualogoutCallback) {
    m_LuaLogoutCallbackName = pLualogoutCallback;
    // Takes effect at once, without waiting for the host; logoutCallback does not set it back if
    // the sign-out fails.
    IsGoogleGameServicesAuthenticated = false;
    Platform::googlePlayGamesServicesSignOut();
}

void Global_GoogleGameServices::incrementAchievement(const std::string& achievementID, int32_t steps) {
    if (IsGoogleGameServicesAuthenticated) Platform::googlePlayGamesServicesIncrementAchievement(achievementID, steps);
}

void Global_GoogleGameServices::OnGoogleGameServicesCallback(const std::string& ret) {
    Debugger::Log("OnGoogleGameServicesCallback " + ret);
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object and is dropped on the next line.
    const nlohmann::json j = nlohmann::json::parse(ret, nullptr, false);
    if (!j.is_object() || !j.contains("phase")) return;
    const int32_t phase = IntOf(j["phase"]);
    // A missing status becomes -1, which is not Success (0), so {"phase":2} reports a failed
    // sign-in, while {"phase":"1","status":0} reports a successful one. Phases other than the
    // three tested below are ignored.
    const int32_t status = j.contains("status") ? IntOf(j["status"]) : -1;
    if (phase == Global_GoogleGameServices_Config::SignIn || phase == Global_GoogleGameServices_Config::SignInSilently)
        loginCallback(status == Global_GoogleGameServices_Config::Success);
    else if (phase == Global_GoogleGameServices_Config::SignOut)
        logoutCallback(status == Global_GoogleGameServices_Config::Success);
}

void Global_GoogleGameServices::loginCallback(bool pSuccess) {
    Debugger::Log(std::string("Sign In callback in.") + (pSuccess ? "true" : "false"));
    std::optional<std::string> message;
    auto* keychain = SdkAccount::KeyChain();
    if (pSuccess) {
        IsGoogleGameServicesAuthenticated = true;
        Debugger::Log("Sign In callback in success.");
        if (keychain) keychain->setRecentLoginGoogleGameSevices(true);
    } else {
        message = ::Localize::login_google_games_failed();
        Providers::Toast(*message);
        Debugger::Log("Sign In callback in failed.");
        // Written before the script is called, so a script that retries from its callback already
        // gets the ordinary sign-in instead of a silent one.
        if (keychain) keychain->setRecentLoginGoogleGameSevices(false);
    }
    CallScript(m_LuaLoginInCallbackName, pSuccess, message);
}

void Global_GoogleGameServices::logoutCallback(bool pSuccess) {
    const std::optional<std::string> message = pSuccess ? std::nullopt : std::optional<std::string>(::Localize::logout_google_games_failed());
    CallScript(m_LuaLogoutCallbackName, pSuccess, message);
}

}  // namespace Com::Vossa::Framework::Manager
