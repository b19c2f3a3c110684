#pragma once
// The outside-provider adapter: every login type but the in-house ones. It owns the five
// providers, selects one per login type, chooses between a fresh sign-in and an automatic login
// from the key chain's recent-login record, and turns provider login results into the
// CustomLoginRet the scripts receive. Payments keep the native defaults. Main thread.
//
// Automatic login per type: Facebook (51) when the manager's current type is 51 or 52 and the
// recent-login record of type 51 holds an id and a token (the token is refreshed first); Google
// (52) never, always a fresh sign-in; Game Center (53) starts nothing here (its login is native);
// 54 selects nothing; LINE (55) when the current type is 55 and the record is valid (the profile
// is fetched first); Apple (56) when the record is valid (a credential check first).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/GlobalProviders.h"
#include "sdk/ISDKAdapter.h"

namespace Com::Vossa::Framework::Manager {

class GlobalSDKAdapter final : public ISDKAdapter {
public:
    // currentLoginType: the SDK manager's CurrentLoginSDKType.
    explicit GlobalSDKAdapter(std::function<int32_t()> currentLoginType);
    ~GlobalSDKAdapter() override;

    int32_t CurrentSKDType() const { return currentSDKType_; }
    GlobalSDKInterface* CurrentSDK() const { return current_; }
    IFacebookProvider& FacebookSDK() { return *facebook_; }
    IGoogleProvider& Google_SignIn() { return *google_; }
    IGameCenterProvider& GameCenterSDK() { return *gameCenter_; }
    ILineProvider& Line_SignIn() { return *line_; }
    IAppleProvider& Apple_SignIn() { return *apple_; }

    // The automatic-login cache.
    std::string token;
    std::string nid;
    std::string displayName;

    void chooseSDK(int32_t pType);

    void ShowSDK(bool allowAutoLogin) override;
    void HideSDK() override;
    void Login() override;
    void Logout() override;
    void SwitchAccount() override;
    void DoRealName() override;
    // The selected provider's exit confirmation; false while none is selected.
    bool quit() override;

    void OnLoginBack(const std::string& ret) override;
    // Logged only: share results of outside-provider players do not reach the scripts.
    void OnShareBack(const std::string& ret) override;

    bool isAutoLoginDataValid(int32_t pLoginType);
    void ClearLoginCache();
    void AutoLogin();
    void refreshToken();

    // A provider's login result read into the record (key-chain writes for native Google and
    // Game Center logins, the extension's types to GameConfig); null when it is not a JSON object.
    static std::shared_ptr<CustomLoginRet> extraLoginRet(const std::string& ret);

private:
    void FetchLineProfile();

    std::function<int32_t()> currentLoginType_;
    int32_t currentSDKType_ = 0;
    GlobalSDKInterface* current_ = nullptr;
    std::unique_ptr<IFacebookProvider> facebook_;
    std::unique_ptr<IGoogleProvider> google_;
    std::unique_ptr<IGameCenterProvider> gameCenter_;
    std::unique_ptr<ILineProvider> line_;
    std::unique_ptr<IAppleProvider> apple_;
    // Tells the providers' late answers that this adapter is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Com::Vossa::Framework::Manager
