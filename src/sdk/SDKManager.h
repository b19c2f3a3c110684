#pragma once
// The scripts' single door to sign-in, account switching and binding, payment and product results,
// sharing, the real-name check, the user centre and quitting. A component on the "GameManager"
// object, added and initialised at start-up. It owns the in-house and the outside-provider
// adapters, relays every adapter result and native SDK message to the callbacks the scripts set,
// runs the guest binds, keeps the current login type with the key chain's recent-login record,
// and is the account client's SDK-manager side (AccountBridge) while it lives. Main thread.
//
// Secrets: tokens, receipts and passwords are never logged; the e-mail bind's input (it holds the
// password twice) is not logged at all, and the kept bind password is cleared once it is used.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/AccountBridge.h"
#include "core/Callbacks.h"
#include "core/ManagerInit.h"
#include "platform/engine/Component.h"
#include "sdk/ISDKAdapter.h"

class AnnounceSystem;

namespace engine {
template <class T>
class TypeBuilder;
class Texture2D;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class VossaSDKAdapter;
class GlobalSDKAdapter;

class SDKManager : public engine::Component, public IManagerInit, public ::Vossa::EngineSDK::ISDKManagerBridge {
public:
    using OnLogin = OnLoginCallback;
    using OnGotUserInfo = OnGotUserInfoCallback;
    using OnRecharge = OnRechargeCallback;
    using OnWebViewMessage = std::function<void(::Vossa::EngineSDK::WebViewObject*, const std::string&)>;

    static constexpr int32_t MIN_PASSWORD_LENGTH = 6;
    static constexpr int32_t MAX_PASSWORD_LENGTH = 20;
    static constexpr const char* kBindFunction = "GuestBindPanel.bindGuestLoginInformation";
    static constexpr const char* kUserNameFunction = "LoginPanel.retLoginInUserVossaCallback";

    SDKManager();
    ~SDKManager() override;

    // ---- state ----
    ISDKAdapter* sdk = nullptr;
    VossaSDKAdapter* VossaSDK() const { return vossa_.get(); }
    GlobalSDKAdapter* GlobalSDK() const { return global_.get(); }
    bool isVossaSdk = false;
    Callback onInit;
    OnLogin onLogin;
    Callback onLogout;
    OnGotUserInfo onGotUserInfo;
    OnLogin onSwitchAccount;
    OnRecharge onRecharge;
    CallbackString onRequestProduct;
    Callback onShare;
    OnWebViewMessage onReceivedMessage;
    int32_t GuestBindEntrance = -1;
    bool IsGuestLogin = false;
    bool m_HaveBindGuestAccount = false;
    bool isClickEmailLogin = false;
    std::string guestBindEmail_EmailNotEqual, guestBindEmail_PwdNotEqual, correct_email, correct_password_format,
        guestBindEmail_InforNoComplete, login_tourists;
    std::string bindEmail;
    std::string bindEmailPwd;

    bool IsGuestHaveBind() const { return IsGuestLogin && !m_HaveBindGuestAccount; }
    std::function<void(bool)> onRealNameResult() const;
    void set_onRealNameResult(std::function<void(bool)> callback);

    // ---- start and login selection ----
    void Init() override;
    void chooseSDK(int32_t pType, bool pForceLogin) override;
    void setSDKChooseVisible(bool pVisible);
    void ShowSDK();
    void ShowSDK(bool allowAutoLogin);
    void HideSDK();
    void hideAllSDK();
    void Login();
    void SwitchAccount();
    void DoRealName();
    void setUserInfo(const std::string& info);
    void setSdkUserInfo(const std::string& info);
    void setSettingVisible(bool visible);
    void openUserCenter();
    void Logout();
    // The active adapter's quit; an adapter that cannot quit (or none) asks with the exit
    // confirmation, so a quit request always ends with an answer.
    void quit();
    void checkUpdate() {}
    bool IsAppleSignSupported() const { return false; }
    void Reload();

    // ---- payment and sharing ----
    void Purchase(int32_t rechargeType, const std::string& productID, const std::string& orderID, const std::string& orderInfo);
    void Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url);
    void ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url);
    void ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData, const std::string& url);

    // ---- account service ----
    void thirdPlatformLogin(const std::string& jsonStr, CallbackString callback);
    void queryPlatforms(CallbackString callback);

    // ---- announcements ----
    // The one announcement client of the process, made on first use.
    static AnnounceSystem& anceSystem();
    // The answer's JSON text goes to the script function of that dotted name, or to the callback;
    // answers that arrive while no script host runs (the application quitting) are dropped.
    void RequestAnnounce(int32_t typ, const std::string& luaFunc);
    void RequestCommonConfig(const std::string& luaFunc);
    void RequestCommonConfig(CallbackString callback);

    // ---- key chain ----
    void recordRecentLoginType(int32_t pType) override;
    void getRecentLoginType();
    void updateRecentLoginAccount(int32_t pType, const std::string& pOpenID, const std::string& pTokenString,
                                  const std::string& pExtraStr);
    void requestLoginInUserName();
    int32_t CurrentLoginSDKType() const override { return currentLoginSDKType_; }

    // ---- guest binds ----
    void guestBindAccount(int32_t pEntrance, const std::string& pExtraInformation);
    // Checks the e-mail bind input "email|email|password|password" and starts the bind.
    void processLoginEmail(const std::string& pExtraInformation);
    void emailBindResult(const std::string& pUserid, const std::string& pToken,
                         const std::optional<std::string>& pErrorMsg) override;
    void setGuestBindAccountStatus(bool pSuccess, int32_t pBindType, const std::string& pOpenID, const std::string& pKey);
    // The first failing check's message for a bind input, or nothing when it passes (email and
    // password filled then).
    std::optional<std::string> CheckBindInput(const std::string& input, std::string* email, std::string* password) const;

    // ---- adapter relays ----
    void OnSDKInit();
    void OnSDKLogin(std::shared_ptr<CustomLoginRet> ret);
    void OnSDKLogout();
    void OnGotSDkUserInfo(std::shared_ptr<CustomSdkUserInfo> ret);
    void OnSdkSwitchAccount(std::shared_ptr<CustomLoginRet> ret);
    void OnRechargeBack(std::shared_ptr<CustomPayRet> ret);
    void OnSDKShare();

    // ---- native messages ----
    void OnInitBack(const std::string& ret);
    void OnLoginBack(const std::string& ret);
    void OnLoginErrorBack(const std::string& ret);
    void OnGotUserInfoBack(const std::string& ret);
    void OnLogoutBack(const std::string& ret);
    void OnSwitchAccountBack(const std::string& ret);
    void OnPayBack(const std::string& orderJson);
    void OnRequestProductBack(const std::string& ret);
    void OnShareBack(const std::string& ret);
    void OnQuitBack(const std::string& ret);
    void OnMessageBoxBack(const std::string& ret);
    void OnReadFileBack(const std::string& content);

    // ---- account client's side ----
    void OnReceivedMessage(::Vossa::EngineSDK::WebViewObject& view, const std::string& message) override;
    void SetGuestLogin(bool guest) override { IsGuestLogin = guest; }
    void SetClickEmailLogin(bool open) override { isClickEmailLogin = open; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<SDKManager>& b);

private:
    void GiveRelays(ISDKAdapter& adapter);
    void ReportBind(int32_t platform, const std::optional<std::string>& userId, const std::optional<std::string>& token,
                    const std::optional<std::string>& message);
    void BindEmailForOutsidePlayer(const std::string& email, const std::string& password);

    std::unique_ptr<VossaSDKAdapter> vossa_;
    std::unique_ptr<GlobalSDKAdapter> global_;
    int32_t currentLoginSDKType_ = 0;
    bool bridgeInstalled_ = false;
};

}  // namespace Com::Vossa::Framework::Manager
