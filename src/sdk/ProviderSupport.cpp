/*
 * Gathers the steps that sign-in providers share, as free functions without state of their own,
 * and the small BusyHold counter guard. Login results go out as JSON text to the SDK manager,
 * while bind results go directly to a script function. The account client and the key chain are
 * looked up on each call, so a call made while they are absent ends quietly or with a log line.
 */
#include "sdk/ProviderSupport.h"

#include <nlohmann/json.hpp>

#include "account/AuthSystem.h"
#include "account/KeyChain.h"
#include "account/VossaHTTP.h"
#include "core/Debugger.h"
#include "core/ManagerLookup.h"
#include "core/Presentation.h"
#include "sdk/SDKManager.h"
#include "sdk/SdkAccount.h"
#include "sdk/SdkScripts.h"
#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager::Providers {

// Through the port, which the app puts over the UI manager's toast.
void Toast(const std::string& text) { Presentation::Get().PopMsg(text, 1); }

std::string LoginRet(const std::string& openId, const std::string& token, const std::optional<std::string>& displayName,
                     int32_t platformType) {
    // The ordered variant keeps the keys in the order written here. Id "a", token "t", no name and
    // type 3 give {"openId":"a","token":"t","extension":{"PlatformType":3}}: an absent name leaves
    // its key out instead of writing null.
    nlohmann::ordered_json j;
    j["openId"] = openId;
    j["token"] = token;
    if (displayName) j["displayName"] = *displayName;
    j["extension"] = {{"PlatformType", platformType}};
    return j.dump();
}

void HandLogin(const std::string& loginRetJson) {
    if (SDKManager* sdk = ManagerLookup::Find<SDKManager>()) sdk->OnLoginBack(loginRetJson);
    else Debugger::LogWarning("A provider's login result has no SDK manager to go to");
}

void ReportBind(int32_t platform, const std::string& userId, const std::string& token, const std::optional<std::string>& message) {
    SdkScripts::Call(SDKManager::kBindFunction, {engine::Variant(platform), engine::Variant(userId), engine::Variant(token),
                                                 message ? engine::Variant(*message) : engine::Variant()});
}

void SendBind(::Vossa::EngineSDK::Core::RequestForm form, std::function<void()> onBound) {
    ::Vossa::EngineSDK::Core::AuthSystem* auth = SdkAccount::Auth();
    if (!auth) {
        Debugger::LogWarning("The bind is not sent: the account client is not running");
        return;
    }
    auth->bindThirdPlatformPro(std::move(form), std::move(onBound));
}

void Remember(int32_t type, const std::string& openId, const std::string& token, const std::string& name, bool recentFirst) {
    ::Vossa::EngineSDK::Extension::IKeyChain* keychain = SdkAccount::KeyChain();
    if (!keychain) return;
    // The flag decides which record is written first; both are written either way, with the same
    // values.
    if (recentFirst) keychain->setRecentLoginAccount(type, openId, token, name);
    keychain->setAccount(type, openId, token, name);
    if (!recentFirst) keychain->setRecentLoginAccount(type, openId, token, name);
}

void ClearAccounts(int32_t type) {
    if (::Vossa::EngineSDK::Extension::IKeyChain* keychain = SdkAccount::KeyChain()) keychain->clearAccount(type);
}

}  // namespace Com::Vossa::Framework::Manager::Providers

namespace Com::Vossa::Framework::Manager {

// The flag lets one holder count once: Raise, Raise, Drop changes the task count by +1 and then
// -1, not by +2.
void BusyHold::Raise() {
    if (held_) return;
    held_ = true;
    ::Vossa::EngineSDK::Core::VossaHTTP::ModifyTaskCount(+1);
}

void BusyHold::Drop() {
    // A Drop without a Raise must not lower the count, which other holders share.
    if (!held_) return;
    held_ = false;
    ::Vossa::EngineSDK::Core::VossaHTTP::ModifyTaskCount(-1);
}

}  // namespace Com::Vossa::Framework::Manager
