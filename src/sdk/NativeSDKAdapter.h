#pragma once
// The adapter that hands everything to the native host's own SDK: the account operations become
// the activity methods of the same names, and the host's results come back as records. The SDK
// manager does not select it. Log lines name the message and never carry its token. Main thread.
#include <string>

#include "sdk/ISDKAdapter.h"

namespace Com::Vossa::Framework::Manager {

class NativeSDKAdapter final : public ISDKAdapter {
public:
    void Login() override;
    void Logout() override;
    void SwitchAccount() override;
    void DoRealName() override;
    void setUserInfo(const std::string& info) override;
    void setSdkUserInfo(const std::string& info) override;
    void setSettingVisible(bool visible) override;
    void openUserCenter() override;
    // With GameConfig::QuitInGame the exit confirmation, whose OK asks the host to quit first;
    // otherwise the quit request ends here and the host decides (its answer ends the application).
    bool quit() override;

    void OnInitBack(const std::string& ret) override;
    void OnLoginBack(const std::string& ret) override;
    void OnGotUserInfoBack(const std::string& ret) override;
    void OnLogoutBack(const std::string& ret) override;
    void OnSwitchAccountBack(const std::string& ret) override;

    // A native login result as the scripts receive it: id, token, display name, the extension's
    // text as vossaExtra; the extension's types become GameConfig's. Nothing for a text that is
    // not a JSON object.
    static std::shared_ptr<CustomLoginRet> ReadLogin(const std::string& ret);
};

}  // namespace Com::Vossa::Framework::Manager
