#pragma once
// What the SDK manager asks of a login back end. The defaults already send payments and shares to
// the native layer and read the native payment result, so an adapter adds only what differs.
// Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Callbacks.h"
#include "sdk/SDKTypes.h"

namespace engine {
class Texture2D;
}

namespace Com::Vossa::Framework::Manager {

using OnLoginCallback = std::function<void(std::shared_ptr<CustomLoginRet>)>;
using OnGotUserInfoCallback = std::function<void(std::shared_ptr<CustomSdkUserInfo>)>;
using OnRechargeCallback = std::function<void(std::shared_ptr<CustomPayRet>)>;

// The exit confirmation: without a UI manager the application ends at once; otherwise the
// OK/Cancel dialog asks "GlobalString.exit_game_confirm" under the title "GlobalString.exit_game".
// Any answer (the back key is Cancel), or a dialog that cannot be made, clears the game manager's
// PressedQuit; OK runs beforeQuit and ends the application.
void ShowExitConfirmation(std::function<void()> beforeQuit = {});

class ISDKAdapter {
public:
    virtual ~ISDKAdapter() = default;

    // The SDK manager sets the first seven to its relays.
    Callback OnInit;
    OnLoginCallback OnLogin;
    Callback OnLogout;
    Callback OnShare;
    OnGotUserInfoCallback OnGotUserInfo;
    OnLoginCallback OnSwitchAccount;
    OnRechargeCallback OnRecharge;
    // Nothing calls it.
    std::function<void(bool)> OnRealnameResult;

    virtual void ShowSDK(bool allowAutoLogin) {}
    virtual void HideSDK() {}
    virtual void Login() = 0;
    virtual void Logout() = 0;
    virtual void SwitchAccount() {}
    virtual void DoRealName() {}
    virtual void setUserInfo(const std::string& info) {}
    virtual void setSdkUserInfo(const std::string& info) {}
    // The native "pay".
    virtual void Purchase(int32_t rechargeType, const std::string& productID, const std::string& orderID,
                          const std::string& orderInfo);
    // Facebook, Instagram and LINE reach their native shares; other targets do nothing.
    virtual void Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url);
    // imgPath names a texture resource; nothing happens when it does not load.
    virtual void ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath,
                                   const std::string& url);
    // The texture goes to the native "share" as a PNG file.
    virtual void ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData,
                                   const std::string& url);
    virtual void setSettingVisible(bool visible) {}
    virtual void openUserCenter() {}
    // False when this adapter cannot quit; the manager then asks with the exit confirmation.
    virtual bool quit() { return false; }

    virtual void OnInitBack(const std::string& ret) {}
    virtual void OnLoginBack(const std::string& ret) {}
    virtual void OnGotUserInfoBack(const std::string& ret) {}
    virtual void OnLogoutBack(const std::string& ret) {}
    virtual void OnSwitchAccountBack(const std::string& ret) {}
    // Reads the native payment result and hands it to OnRecharge.
    virtual void OnPayBack(const std::string& orderInfo);
    virtual void OnShareBack(const std::string& ret);
    virtual void OnQuitBack(const std::string& ret);
    virtual void OnMessageBoxBack(const std::string& message);
};

}  // namespace Com::Vossa::Framework::Manager
