/*
 * Passes account requests straight to Platform and turns the host's answers into records for the
 * callbacks the adapter holds. A request returns without a result; the answer comes in separately
 * through one of the Back methods. Login and account-switch answers share ReadLogin, which also
 * updates GameConfig, so the settings are in place before the callback runs. Text that cannot be
 * read as a login or user record is logged and raises no callback.
 */
#include "sdk/NativeSDKAdapter.h"

#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "core/Platform.h"
#include "sdk/NativeResults.h"

namespace Com::Vossa::Framework::Manager {

using Utils::Platform;

void NativeSDKAdapter::Login() { Platform::Login(); }
void NativeSDKAdapter::Logout() { Platform::Logout(); }
void NativeSDKAdapter::SwitchAccount() { Platform::SwitchAccount(); }
void NativeSDKAdapter::DoRealName() { Platform::DoRealName(); }
void NativeSDKAdapter::setUserInfo(const std::string& info) { Platform::setUserInfo(info); }
void NativeSDKAdapter::setSdkUserInfo(const std::string& info) { Platform::setSdkUserInfo(info); }
void NativeSDKAdapter::setSettingVisible(bool visible) { Platform::setSettingVisible(visible); }
void NativeSDKAdapter::openUserCenter() { Platform::openUserCenter(); }

bool NativeSDKAdapter::quit() {
    if (GameConfig::QuitInGame) {
        ShowExitConfirmation([] { Platform::quit(); });
    } else {
        GameHost::Get().SetPressedQuit(false);
        Platform::quit();
    }
    // True on both paths tells SDKManager::quit that the request is handled; false would make it
    // show its own exit confirmation as well.
    return true;
}

std::shared_ptr<CustomLoginRet> NativeSDKAdapter::ReadLogin(const std::string& ret) {
    std::optional<NativeResults::LoginResult> read = NativeResults::ReadLogin(ret);
    if (!read) return nullptr;
    // A missing extension text becomes an empty string.
    read->ret.vossaExtra = read->extensionText.value_or("");
    NativeResults::ApplyToGameConfig(*read);
    // The record is moved out last, because ApplyToGameConfig above still takes the whole result.
    return std::make_shared<CustomLoginRet>(std::move(read->ret));
}

void NativeSDKAdapter::OnInitBack(const std::string& ret) {
    Debugger::Log("NativeSDKAdapter OnInitBack");
    if (OnInit) OnInit();
}

void NativeSDKAdapter::OnLoginBack(const std::string& ret) {
    std::shared_ptr<CustomLoginRet> login = ReadLogin(ret);
    Debugger::Log(login ? "NativeSDKAdapter OnLoginBack" : "NativeSDKAdapter OnLoginBack: not a JSON object");
    // The null test keeps an unreadable answer from reaching the callback as a null record.
    if (login && OnLogin) OnLogin(login);
}

void NativeSDKAdapter::OnSwitchAccountBack(const std::string& ret) {
    std::shared_ptr<CustomLoginRet> login = ReadLogin(ret);
    Debugger::Log(login ? "NativeSDKAdapter OnSwitchAccountBack" : "NativeSDKAdapter OnSwitchAccountBack: not a JSON object");
    if (login && OnSwitchAccount) OnSwitchAccount(login);
}

void NativeSDKAdapter::OnGotUserInfoBack(const std::string& ret) {
    std::optional<CustomSdkUserInfo> info = NativeResults::ReadUserInfo(ret);
    Debugger::Log(info ? "NativeSDKAdapter OnGotUserInfoBack" : "NativeSDKAdapter OnGotUserInfoBack: not a JSON object");
    if (info && OnGotUserInfo) OnGotUserInfo(std::make_shared<CustomSdkUserInfo>(std::move(*info)));
}

// The message text is not used: its arrival alone means the logout.
void NativeSDKAdapter::OnLogoutBack(const std::string& ret) {
    Debugger::Log("NativeSDKAdapter OnLogoutBack");
    if (OnLogout) OnLogout();
}

}  // namespace Com::Vossa::Framework::Manager
