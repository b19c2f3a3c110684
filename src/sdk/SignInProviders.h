#pragma once
// The five outside sign-in providers over the SDK stand-ins (platform/sdks/SignInSdks.h): each
// signs in, keeps its accounts in the key chain, hands login results to the SDK manager and runs
// its guest bind against the account service. Answers arrive in later frames; every provider
// drops its late answers once it is gone. Main thread (Google's sign-in task ends elsewhere and is
// handed over first).
//
// The busy count: a provider raises it at most once per sign-in it waits for and drops it on the
// answer, or when a newer sign-in replaces the one that never answered, or when it goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/RequestForm.h"
#include "sdk/GlobalProviders.h"

namespace sdks {
struct FacebookLoginResult;
struct FacebookGraphResult;
class GoogleSignInTask;
struct AppleCredential;
}  // namespace sdks

namespace Com::Vossa::Framework::Manager {

// One raise of the account client's busy count, dropped at most once.
class BusyHold {
public:
    BusyHold() = default;
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
    ~BusyHold() { Drop(); }
    void Raise();
    void Drop();
    bool held() const { return held_; }

private:
    bool held_ = false;
};

class FacebookProvider final : public IFacebookProvider {
public:
    FacebookProvider();

    std::string m_AutoResponseStrs;
    std::string login_facebook_login_failed, login_facebook_failed_change_password, login_facebook_login_cancelled,
        login_facebook_login_success, share_facebook_failed, share_facebook_cancelled, share_facebook_success,
        login_facebook_get_userinfo_failed, login_facebook_login_empty_response;

    void Init();
    void InitCallback();
    void OnHideEngine(bool isGameShown);

    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override;
    void Logout() override;
    void SwitchAccount() override { Logout(); }
    void quit() override;
    void DoRealName() override {}
    void BindSignIn() override { loginWithGuestBind(); }
    void RefreshAccessToken(std::function<void(bool gotToken)> done) override;

    void loginCallback(const sdks::FacebookLoginResult& result);
    void getUserInformation();
    void getUserInformationHandleResult(const sdks::FacebookGraphResult* result);
    void loginWithGuestBind();
    void loginCallbackWithGuestBind(const sdks::FacebookLoginResult& result);
    void saveUserInformation();
    void saveUserInformationHandleResult(const sdks::FacebookGraphResult* result);
    void shareFacebook(const std::string& pUrl, const std::string& contentTitle, const std::string& contentDescription,
                       const std::string& photoURL);

private:
    // The failure text of a Graph answer, or nothing when it carries a name (put in *name).
    std::optional<std::string> NameOf(const sdks::FacebookGraphResult* result, std::string* name) const;

    std::string userId_, token_;  // of the last successful login result
    std::string m_LoginJsonData;
    ::Vossa::EngineSDK::Core::RequestForm m_BindData;
    BusyHold busy_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class GoogleProvider final : public IGoogleProvider {
public:
    GoogleProvider();
    ~GoogleProvider() override;

    std::string webClientId;
    std::string login_google_error, login_google_cancelled;

    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override;
    void Logout() override;
    void SwitchAccount() override { Logout(); }
    void quit() override;
    void DoRealName() override {}
    void BindSignIn() override { loginWithGuestBind(); }
    void OnNativeBindResult(const std::string& loginRetJson) override { googleLoginGuestBindCallback(loginRetJson); }
    void OnLoginErrorBack(const std::string& ret) override;

    void loginWithGuestBind();
    void OnAuthenticationFinished(const sdks::GoogleSignInTask& task);
    void OnGuestBindAuthenticationFinished(const sdks::GoogleSignInTask& task);
    void googleLoginGuestBindCallback(const std::string& pLoginRet);

    // Whether the web client id has the provider's client-id form.
    static bool IsClientIdForm(const std::string& id);

private:
    void StartSignIn(bool forBind);
    // The failure's message, logged as the login logs it.
    std::string FaultMessage(const sdks::GoogleSignInTask& task) const;
    void SendBind(int32_t platform, const std::string& openId, const std::string& token, const std::optional<std::string>& message);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Which of the sign-ins started is the one still awaited; older ones' ends are dropped.
    uint64_t signIn_ = 0;
};

class GameCenterProvider final : public IGameCenterProvider {
public:
    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override;
    void Logout() override;
    void SwitchAccount() override { Logout(); }
    void quit() override;
    void DoRealName() override {}
    void BindSignIn() override;
    void OnHideEngine(bool) {}
    void OnLoginErrorBack(const std::string& ret) override;
    void OnBindResult(const std::string& ret) override { onBindBack(ret); }
    void onBindBack(const std::string& ret);

private:
    BusyHold busy_;
};

class LineProvider final : public ILineProvider {
public:
    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override;
    void Logout() override;
    void SwitchAccount() override { Logout(); }
    void quit() override;
    void DoRealName() override {}
    void BindSignIn() override { loginWithGuestBind(); }
    void GetProfile(std::function<void(const std::optional<Profile>&, const std::string&)> done) override;
    void loginWithGuestBind();

private:
    std::string m_LoginJsonData;
    ::Vossa::EngineSDK::Core::RequestForm m_BindData;
    BusyHold busy_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class AppleProvider final : public IAppleProvider {
public:
    AppleProvider();

    std::string login_apple_signin_not_supported, login_apple_signin_tips_cancel, login_apple_signin_tips_error;

    void Init() {}
    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override;
    void Logout() override;
    void SwitchAccount() override { Logout(); }
    void quit() override;
    void DoRealName() override {}
    void BindSignIn() override { loginWithGuestBind(); }
    void AutoLogin() override;
    void Update() override {}

    void StandardLogin();
    void CheckCredentialStatusForUserId(const std::string& appleUserId);
    void SetupLoginData(const std::string& appleUserId, const sdks::AppleCredential* credential);
    void loginWithGuestBind();
    bool IsAppleSignSupported() const;
    void LuaLogout();

private:
    void ClearRecords();
    void CredentialStateError(int32_t code);
    std::string m_LoginJsonData;
    ::Vossa::EngineSDK::Core::RequestForm m_BindData;
    BusyHold busy_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Com::Vossa::Framework::Manager
