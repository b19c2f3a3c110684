#pragma once
// Every conversation with the account service: guest accounts, login, registration by e-mail or
// phone, guest binds, real-name queries and the calls for accounts of outside sign-in platforms.
// Each operation posts one form through SDKCore::Instance's client and turns the reply into
// key-chain writes, cached values, callbacks and the process-wide events below.
//
// Error events are taken when a request is sent (whoever subscribes later does not hear that
// request's failure); success events are read when the reply arrives. A login writes the key chain
// only once the service has accepted the credentials; a guest login the service answers with
// RetErrAccountNotExist forgets that guest's records before its error event. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/ErrorCode.h"
#include "account/RequestForm.h"
#include "account/VossaHTTP.h"
#include "platform/toolkit/Delegate.h"

namespace Vossa::EngineSDK::Extension {
class IKeyChain;
}

namespace Vossa::EngineSDK::Core {

class AuthSystem : public std::enable_shared_from_this<AuthSystem> {
public:
    using LoginCallback = std::function<void(const std::string& nid, const std::string& token)>;
    using ErrorEvent = toolkit::Delegate<ErrorCode, const std::string&>;

    // ---- process-wide events ----
    static toolkit::Delegate<const std::string&, const std::string&>& OnLogin();  // nid, token
    static ErrorEvent& OnLoginError();
    static toolkit::Delegate<int32_t, const std::string&, const std::string&>& OnRegister();  // type, account, password
    static ErrorEvent& OnRegisterError();
    static toolkit::Delegate<>& OnSendPhoneCode();
    static ErrorEvent& OnSendPhoneCodeError();
    static toolkit::Delegate<>& OnBindRealInfo();
    static ErrorEvent& OnBindRealInfoError();
    static ErrorEvent& OnQueryRealStatusError();

    // Set by the account UI; without one the key-chain writes are skipped.
    const std::shared_ptr<Extension::IKeyChain>& keychain() const { return keychain_; }
    void set_keychain(std::shared_ptr<Extension::IKeyChain> keychain) { keychain_ = std::move(keychain); }
    const std::string& cachedNid() const { return cachedNid_; }
    const std::string& cachedToken() const { return cachedToken_; }

    // ---- flows ----
    // False, with the text of "GlobalString.can_not_get_uuid" in *error, when deviceID is empty:
    // nothing is sent and no event fires.
    bool GenerateGuestAccount(const std::string& deviceID, std::string* error = nullptr);
    void Login(int32_t pType, const std::string& username, const std::string& password);
    void LoginWithBindEmailInGames(const std::string& username, const std::string& password, LoginCallback pCallback);
    void Register(const std::string& username, const std::string& password, const std::string& email,
                  const std::string& realname, const std::string& IDCardNumber);
    void RegisterByPhone(const std::string& phoneNumber, const std::string& password, const std::string& verifyCode,
                         const std::string& realname, const std::string& IDCardNumber);
    void SendPhoneCode(const std::string& phoneNumber);
    void bindGuestByEmailInGames(const std::string& gAccount, const std::string& gPassword, const std::string& username,
                                 const std::string& password, const std::string& email);
    void bindThirdByEmailInGames(const std::string& email, const std::string& password, LoginCallback pCallback);
    void QueryRealConfig(const std::string& platform, const std::string& mode, std::function<void(int32_t)> callback);
    // Without any account id the callback hears "" at once (nothing is sent).
    void queryPlatforms(std::function<void(const std::string&)> callback);
    // False, with the reason in *error, when jsonStr cannot be turned into the form (nothing is sent).
    bool thirdPlatformLogin(const std::string& jsonStr, std::function<void(const std::string&)> callback,
                            std::string* error = nullptr);
    void bindThirdPlatformPro(RequestForm param, std::function<void()> callback);
    void bindEmailPlatformPro(RequestForm param, const std::string& emailNid, const std::string& emailToken,
                              std::function<void()> callback);
    void bindPlatformPro(RequestForm param, std::function<void()> callback);
    void BindGuestAccount(const std::string& gAccount, const std::string& gPassword, const std::string& account,
                          const std::string& password, const std::string& email, const std::string& realname,
                          const std::string& realid);
    void BindGuestPhone(const std::string& gAccount, const std::string& gPassword, const std::string& phoneNumber,
                        const std::string& password, const std::string& verifyCode, const std::string& realname,
                        const std::string& realid);
    void BindRealInfo(const std::string& nid, const std::string& token, const std::string& realname,
                      const std::string& realid);
    void QueryRealInfo(const std::string& nid, const std::string& token,
                       std::function<void(const std::string& realname, const std::string& realid)> callback);

    // The outside-login form for a verification text and the current login type; nothing (and the
    // reason in *error) when the text cannot be turned into it.
    static std::optional<RequestForm> ThirdPlatformLoginParams(const std::string& jsonStr, int32_t currentLoginType,
                                                               std::string* error = nullptr);
    // The service's account type for a login platform type (-1 for none).
    static int32_t AccountTypeOf(int64_t platformType);

private:
    void Post(const std::string& url, RequestForm form, ReplyCallback onSuccess, ErrorCallback onError,
              std::vector<std::string> requiredKeys = {});
    void ReloadCachedAccount();

    std::shared_ptr<Extension::IKeyChain> keychain_;
    std::string cachedNid_;
    std::string cachedToken_;
};

}  // namespace Vossa::EngineSDK::Core
