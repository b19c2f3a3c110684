/*
 * Turns each account operation into one form post and routes the answer: Post hands the form to
 * the HTTP client of SDKCore::Instance, and the callbacks given to it carry the rest of the flow.
 * Replies end in the static events, in a caller's callback, or in AccountBridge and the message
 * popup, depending on the flow. The cached id and token are the state the flows share: logins fill
 * them from the reply, and ReloadCachedAccount fills them from stored preferences when they are
 * still empty. Callbacks that touch the object hold it weakly, so it must be owned by a
 * shared_ptr.
 */
#include "account/AuthSystem.h"

#include <charconv>

#include "account/AccountBridge.h"
#include "account/AccountSecrets.h"
#include "account/KeyChain.h"
#include "account/Localize.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/Platform.h"
#include "core/Presentation.h"
#include "core/ScriptHost.h"
#include "core/Util.h"
#include "platform/engine/Application.h"

namespace Vossa::EngineSDK::Core {

namespace {

using Com::Vossa::Framework::GameHost;
using Com::Vossa::Framework::Presentation;
using Com::Vossa::Framework::Utils::Platform;
using Com::Vossa::Framework::Utils::Util;
using Json = nlohmann::ordered_json;

// The subscribers of an error event now, as one callback.
ErrorCallback Snapshot(const AuthSystem::ErrorEvent& event) {
    // An event without subscribers gives an empty callback, which is why Post and Login test the
    // error callback before calling it.
    if (event.empty()) return {};
    AuthSystem::ErrorEvent copy = event;
    return [copy](ErrorCode code, const std::string& message) { copy.Invoke(code, message); };
}

// A reply value as text: texts as they are, numbers in decimal, anything else empty.
std::string TextOf(const Reply& reply, const char* key) {
    // A missing key and a value of another kind, such as null or an object, both come out as "".
    // So the number 12 and the text "12" read the same, and callers cannot tell an absent field
    // from an empty one.
    auto it = reply.find(key);
    if (it == reply.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return it->dump();
    if (it->is_number()) return it->dump();
    return {};
}

// A source value of the verification text: texts as they are, null as "", others as JSON.
std::string SourceText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// The fallback is returned when there is no script host, when the value is not a string, when it
// is empty, and when the lookup throws. The caller therefore gets a usable text even before the
// scripts are up.
std::string ScriptText(std::string_view path, const std::string& fallback) {
    try {
        if (auto* host = GameHost::Get().Scripts()) {
            engine::Variant v = host->GetValue(path);
            if (const std::string* s = v.TryString(); s && !s->empty()) return *s;
        }
    } catch (const std::exception& e) {
        Debugger::LogWarning(std::string("script text ") + std::string(path) + ": " + e.what());
    }
    return fallback;
}

// Exceptions end here in the log, so a failing script function cannot unwind into the reply
// callback that called it. Without a script host the call is skipped silently.
void CallScript(std::string_view function) {
    try {
        if (auto* host = GameHost::Get().Scripts()) host->CallFunction(function, {});
    } catch (const std::exception& e) {
        Debugger::LogError(std::string(function) + " failed: " + e.what());
    }
}

// A failed bind is reported with empty id and token and the message as third argument. The success
// path in bindGuestByEmailInGames passes std::nullopt there instead.
void EmailBindFailed(const std::string& message) { AccountBridge::SDKManager().emailBindResult("", "", message); }

}  // namespace

// ---- events ----

toolkit::Delegate<const std::string&, const std::string&>& AuthSystem::OnLogin() {
    // A function-local static is built on first use, so code may subscribe at any point of
    // start-up, and one delegate serves every AuthSystem object. The other events work the same
    // way.
    static toolkit::Delegate<const std::string&, const std::string&> d;
    return d;
}
AuthSystem::ErrorEvent& AuthSystem::OnLoginError() {
    static ErrorEvent d;
    return d;
}
// The type argument is 1 for a generated guest and 2 for registrations and guest binds by e-mail
// or phone.
toolkit::Delegate<int32_t, const std::string&, const std::string&>& AuthSystem::OnRegister() {
    static toolkit::Delegate<int32_t, const std::string&, const std::string&> d;
    return d;
}
AuthSystem::ErrorEvent& AuthSystem::OnRegisterError() {
    static ErrorEvent d;
    return d;
}
toolkit::Delegate<>& AuthSystem::OnSendPhoneCode() {
    static toolkit::Delegate<> d;
    return d;
}
AuthSystem::ErrorEvent& AuthSystem::OnSendPhoneCodeError() {
    static ErrorEvent d;
    return d;
}
toolkit::Delegate<>& AuthSystem::OnBindRealInfo() {
    static toolkit::Delegate<> d;
    return d;
}
AuthSystem::ErrorEvent& AuthSystem::OnBindRealInfoError() {
    static ErrorEvent d;
    return d;
}
// Raised by QueryRealConfig only. There is no matching success event, as the status goes to that
// call's own callback.
AuthSystem::ErrorEvent& AuthSystem::OnQueryRealStatusError() {
    static ErrorEvent d;
    return d;
}

// ---- sending ----

void AuthSystem::Post(const std::string& url, RequestForm form, ReplyCallback onSuccess, ErrorCallback onError,
                      std::vector<std::string> requiredKeys) {
    // Without a running client the error callback is called before Post returns. Callers must be
    // ready for their failure path to run inside their own call; GenerateGuestAccount, for one,
    // still returns true in that case.
    SDKCore* core = SDKCore::Instance();
    if (!core || !core->http()) {
        Debugger::LogWarning("The account client is not running; " + VossaHTTP::PathForLog(url) + " not sent");
        if (onError)
            onError(ErrorCode::RetErrNetException, Localize::Format(Localize::net_exception(), {"the account client is not running"}));
        return;
    }
    // The form and both callbacks are moved away here, so nothing may use them after this call.
    // requiredKeys names the reply fields that the success callback is going to read.
    core->http()->SendHttpPostRequest(url, std::move(form), std::move(onSuccess), std::move(onError),
                                      VossaHTTP::EncryptType::MD5, std::move(requiredKeys));
}

// Each value is filled on its own and only while empty, so what a login put there wins over the
// stored preference. The id and the token come from different stores.
void AuthSystem::ReloadCachedAccount() {
    if (cachedNid_.empty()) cachedNid_ = Util::GetString("vossaId", false);
    if (cachedToken_.empty()) cachedToken_ = Extension::AccountSecrets::GetProtectedPreference("vossaToken");
}

// ---- guests and logins ----

bool AuthSystem::GenerateGuestAccount(const std::string& deviceID, std::string* error) {
    if (deviceID.empty()) {
        const std::string text = ScriptText("GlobalString.can_not_get_uuid", Localize::can_not_get_uuid());
        Debugger::LogWarning(text);
        if (error) *error = text;
        return false;
    }
    // The reply may arrive after this object is gone; the lock then fails and the reply is
    // dropped. An object not owned by a shared_ptr would give an empty weak_ptr here, and its
    // replies would be dropped too.
    std::weak_ptr<AuthSystem> self = weak_from_this();
    Post(
        SDKConfig::genguestAPI(), RequestForm{{"device", deviceID}},
        [self](const Reply& reply) {
            auto me = self.lock();
            if (!me) return;
            const std::string account = TextOf(reply, "account");
            const std::string password = TextOf(reply, "password");
            // The key chain is written before the event, so an OnRegister subscriber can already
            // find the guest there.
            if (me->keychain_) me->keychain_->setAccount(1, account, password, account, std::nullopt);
            OnRegister().Invoke(1, account, password);
        },
        Snapshot(OnRegisterError()), {"account", "password"});
    // True means only that the request was handed to Post. Whether a guest was created is heard
    // through OnRegister or OnRegisterError.
    return true;
}

// Posts the credentials, then on success writes the key chain, updates the cached id and token,
// and raises OnLogin, in that order, so subscribers see all of it in place.
void AuthSystem::Login(int32_t pType, const std::string& username, const std::string& password) {
    std::weak_ptr<AuthSystem> self = weak_from_this();
    ErrorCallback errors = Snapshot(OnLoginError());
    // Only a guest the service no longer knows is forgotten, and only by this request's own type and
    // account: the current login type may still be another one's, and a guest's password exists
    // nowhere but here.
    ErrorCallback onError = [self, pType, username, errors](ErrorCode code, const std::string& message) {
        // The object is needed only for the key chain; the error event still goes out when it is
        // gone. Type 1 with code 1020 removes the guest, while type 1 with 1009 or type 2 with
        // 1020 leaves the records alone.
        auto me = self.lock();
        if (me && me->keychain_ && pType == 1 && code == ErrorCode::RetErrAccountNotExist)
            me->keychain_->forgetAccount(pType, username);
        if (errors) errors(code, message);
    };
    Post(
        SDKConfig::loginAPI(), RequestForm{{"account", username}, {"password", password}},
        [self, pType, username, password](const Reply& reply) {
            auto me = self.lock();
            if (!me) return;
            // Stored only now: a mistyped password never replaces a good one.
            if (me->keychain_) {
                me->keychain_->setAccount(pType, username, password, username, std::nullopt);
                me->keychain_->setRecentLoginAccount(pType, username, password, std::nullopt);
            }
            me->cachedNid_ = TextOf(reply, "nid");
            me->cachedToken_ = TextOf(reply, "token");
            // The event passes references, so it gets local copies: a subscriber that causes the
            // cached values to change does not alter the arguments the next subscriber reads.
            const std::string nid = me->cachedNid_, token = me->cachedToken_;
            OnLogin().Invoke(nid, token);
        },
        std::move(onError), {"nid", "token"});
}

// Sends the same request as Login but writes no key chain and raises no login event. The result
// goes to pCallback, and a failure goes to the bridge as a failed e-mail bind, since this is the
// second step of bindGuestByEmailInGames.
void AuthSystem::LoginWithBindEmailInGames(const std::string& username, const std::string& password, LoginCallback pCallback) {
    std::weak_ptr<AuthSystem> self = weak_from_this();
    Post(
        SDKConfig::loginAPI(), RequestForm{{"account", username}, {"password", password}},
        [self, pCallback](const Reply& reply) {
            auto me = self.lock();
            if (!me) return;
            me->cachedNid_ = TextOf(reply, "nid");
            me->cachedToken_ = TextOf(reply, "token");
            if (pCallback) pCallback(me->cachedNid_, me->cachedToken_);
        },
        [](ErrorCode, const std::string& message) { EmailBindFailed(message); }, {"nid", "token"});
}

// ---- registration ----

void AuthSystem::Register(const std::string& username, const std::string& password, const std::string& email,
                          const std::string& realname, const std::string& IDCardNumber) {
    Debugger::Log("Register email---------------------------------------" + email);
    // The success callback captures just the two texts and raises a static event, so it needs no
    // weak pointer and works even if this object is gone. Subscribers get the credentials as they
    // were sent, not values from the reply.
    Post(
        SDKConfig::registerAccountAPI(),
        RequestForm{{"account", username},
                    {"password", password},
                    {"email", email},
                    {"realname", realname},
                    {"realid", IDCardNumber},
                    {"device", engine::SystemInfo::deviceUniqueIdentifier()}},
        [username, password](const Reply&) { OnRegister().Invoke(2, username, password); }, Snapshot(OnRegisterError()));
}

// The phone number takes the place of the account name, both in the form and in the OnRegister
// event, so subscribers handle it like an account registered by e-mail.
void AuthSystem::RegisterByPhone(const std::string& phoneNumber, const std::string& password, const std::string& verifyCode,
                                 const std::string& realname, const std::string& IDCardNumber) {
    Post(
        SDKConfig::registerPhoneAPI(),
        RequestForm{{"phone", phoneNumber}, {"password", password}, {"code", verifyCode}, {"realname", realname}, {"realid", IDCardNumber}},
        [phoneNumber, password](const Reply&) { OnRegister().Invoke(2, phoneNumber, password); }, Snapshot(OnRegisterError()));
}

// The reply's content is not read; its arrival as a success is the whole message, so the event has
// no arguments.
void AuthSystem::SendPhoneCode(const std::string& phoneNumber) {
    Post(SDKConfig::phonecodeAPI(), RequestForm{{"phone", phoneNumber}}, [](const Reply&) { OnSendPhoneCode().Invoke(); },
         Snapshot(OnSendPhoneCodeError()));
}

// ---- e-mail binds ----

void AuthSystem::bindGuestByEmailInGames(const std::string& gAccount, const std::string& gPassword, const std::string& username,
                                         const std::string& password, const std::string& email) {
    // Two requests in a row: the bind, whose reply is not read, and then a login with the e-mail,
    // which supplies the id and token for the bridge. A failure of either step ends in
    // EmailBindFailed. If this object is gone when the bind is answered, the second step is not
    // started.
    std::weak_ptr<AuthSystem> self = weak_from_this();
    Post(
        SDKConfig::bindGuestAccountAPI(),
        RequestForm{{"gaccount", gAccount},
                    {"gpassword", gPassword},
                    {"account", username},
                    {"password", password},
                    {"email", email},
                    {"realname", ""},
                    {"realid", ""}},
        [self, email, password](const Reply&) {
            auto me = self.lock();
            if (!me) return;
            me->LoginWithBindEmailInGames(email, password, [](const std::string& nid, const std::string& token) {
                AccountBridge::SDKManager().emailBindResult(nid, token, std::nullopt);
            });
        },
        [](ErrorCode, const std::string& message) { EmailBindFailed(message); });
}

void AuthSystem::bindThirdByEmailInGames(const std::string& email, const std::string& password, LoginCallback pCallback) {
    // Stays empty when the host throws, and the registration is sent all the same with an empty
    // device field.
    std::string device;
    try {
        device = Platform::UUID();
    } catch (const std::exception&) {
        Debugger::LogWarning("bindThirdByEmailInGames: the host gave no device id");
    }
    Post(
        SDKConfig::registerAccountAPI(),
        RequestForm{{"account", email}, {"password", password}, {"realname", ""}, {"realid", ""}, {"device", device}},
        [pCallback](const Reply& reply) {
            // Only the id is taken from a registration reply, so the token is passed as "". A
            // callback must not take the empty token for a failure, because failures go to
            // EmailBindFailed and never reach it.
            if (pCallback) pCallback(TextOf(reply, "nid"), "");
        },
        [](ErrorCode, const std::string& message) { EmailBindFailed(message); }, {"nid"});
}

// ---- real names ----

void AuthSystem::QueryRealConfig(const std::string& platform, const std::string& mode, std::function<void(int32_t)> callback) {
    // The status reaches the callback only on success. A failed request raises
    // OnQueryRealStatusError and leaves the callback uncalled.
    Post(
        SDKConfig::getrealconfigAPI(), RequestForm{{"platform", platform}, {"mode", mode}},
        [callback](const Reply& reply) {
            const std::string text = TextOf(reply, "rstatus");
            int32_t status = 0;
            const char* end = text.data() + text.size();
            auto [p, ec] = std::from_chars(text.data(), end, status);
            // Both tests are needed, because from_chars stops at the first foreign character and
            // still reports success. "2" and the number 2 give 2; "2x" stops early, "" has no
            // digits and 99999999999 does not fit, so all three give 0. The callback cannot tell
            // these from a real 0.
            if (ec != std::errc() || p != end) status = 0;
            if (callback) callback(status);
        },
        Snapshot(OnQueryRealStatusError()), {"rstatus"});
}

// Uses the id and token passed in, not the cached ones, so the caller decides which account is
// meant.
void AuthSystem::BindRealInfo(const std::string& nid, const std::string& token, const std::string& realname,
                              const std::string& realid) {
    Post(
        SDKConfig::bindRealInfoAPI(), RequestForm{{"nid", nid}, {"token", token}, {"realname", realname}, {"realid", realid}},
        [](const Reply&) { OnBindRealInfo().Invoke(); }, Snapshot(OnBindRealInfoError()));
}

// A failure is answered through the same callback with two empty texts, and its code and message
// are dropped. No event is raised, so the caller sees no difference between an error and an
// account with empty details.
void AuthSystem::QueryRealInfo(const std::string& nid, const std::string& token,
                               std::function<void(const std::string&, const std::string&)> callback) {
    const std::string url = SDKConfig::getRealInfoAPI();
    Debugger::Log("QueryRealInfo " + VossaHTTP::PathForLog(url));
    Post(
        url, RequestForm{{"nid", nid}, {"token", token}},
        [callback](const Reply& reply) {
            if (callback) callback(TextOf(reply, "realname"), TextOf(reply, "realid"));
        },
        [callback](ErrorCode, const std::string&) {
            if (callback) callback("", "");
        },
        {"realname", "realid"});
}

// ---- guest binds ----

void AuthSystem::BindGuestAccount(const std::string& gAccount, const std::string& gPassword, const std::string& account,
                                  const std::string& password, const std::string& email, const std::string& realname,
                                  const std::string& realid) {
    std::weak_ptr<AuthSystem> self = weak_from_this();
    Post(
        SDKConfig::bindGuestAccountAPI(),
        RequestForm{{"gaccount", gAccount},
                    {"gpassword", gPassword},
                    {"account", account},
                    {"password", password},
                    {"email", email},
                    {"realname", realname},
                    {"realid", realid}},
        [self, gAccount, account, password](const Reply&) {
            // The guest's record is deleted only once the service has confirmed the bind; after a
            // failure the guest must still be able to log in with it. The new account is not
            // stored here, only announced through OnRegister, even if this object is gone.
            auto me = self.lock();
            if (me && me->keychain_) me->keychain_->DeleteAccountRecord(gAccount);
            OnRegister().Invoke(2, account, password);
        },
        Snapshot(OnRegisterError()));
}

// Follows the same course as BindGuestAccount, with the phone number as the new account name and a
// verification code in the form. Failures go to OnRegisterError as well, so its subscribers hear
// binds and registrations alike.
void AuthSystem::BindGuestPhone(const std::string& gAccount, const std::string& gPassword, const std::string& phoneNumber,
                                const std::string& password, const std::string& verifyCode, const std::string& realname,
                                const std::string& realid) {
    std::weak_ptr<AuthSystem> self = weak_from_this();
    Post(
        SDKConfig::bindGuestPhoneAPI(),
        RequestForm{{"gaccount", gAccount},
                    {"gpassword", gPassword},
                    {"phone", phoneNumber},
                    {"password", password},
                    {"code", verifyCode},
                    {"realname", realname},
                    {"realid", realid}},
        [self, gAccount, phoneNumber, password](const Reply&) {
            auto me = self.lock();
            if (me && me->keychain_) me->keychain_->DeleteAccountRecord(gAccount);
            OnRegister().Invoke(2, phoneNumber, password);
        },
        Snapshot(OnRegisterError()));
}

// ---- outside platforms ----

void AuthSystem::queryPlatforms(std::function<void(const std::string&)> callback) {
    // The stored id is loaded before the test, so the query also works when no login has filled
    // the cache yet.
    ReloadCachedAccount();
    if (cachedNid_.empty()) {
        Debugger::Log("queryPlatforms failed, cachedNid is empty");
        if (callback) callback("");
        return;
    }
    // On success the callback gets the whole reply as JSON text. An empty text therefore means
    // either that no id was known or that the request failed, and only the latter shows a popup.
    Post(
        SDKConfig::queryPlatforms(), RequestForm{{"nid", cachedNid_}},
        [callback](const Reply& reply) {
            // What is bound may carry provider tokens: the reply stays out of the log.
            const std::string text = reply.dump();
            Debugger::Log("queryPlatforms answered, " + std::to_string(text.size()) + " bytes");
            if (callback) callback(text);
        },
        [callback](ErrorCode, const std::string& message) {
            Presentation::Get().PopMsg(message, 1);
            if (callback) callback("");
        });
}

// A plain table, as the pairs follow no formula: 51 gives 5 and 53 gives 10. The -1 for other
// types is no refusal; ThirdPlatformLoginParams sends it on as the text "-1".
int32_t AuthSystem::AccountTypeOf(int64_t platformType) {
    switch (platformType) {
        case 51: return 5;
        case 52: return 6;
        case 53: return 10;
        case 55: return 8;
        case 56: return 11;
        default: return -1;
    }
}

// Builds the form fields plus one field, extra, that holds a JSON object as text. With current
// type 51, {"platform_type":51,"vossa_id":"a","vossa_token":"t"} gives platform=1, accounttype=5,
// openid=a and extra={"platform":"51","token":"t","accounttype":"5"}. The account type follows
// platform_type in the text, while the place of the token follows currentLoginType.
std::optional<RequestForm> AuthSystem::ThirdPlatformLoginParams(const std::string& jsonStr, int32_t currentLoginType,
                                                                std::string* error) {
    auto refuse = [&](const char* why) -> std::optional<RequestForm> {
        if (error) *error = why;
        return std::nullopt;
    };
    RequestForm form;
    // An empty text is not refused: it yields a form without fields, which thirdPlatformLogin then
    // posts.
    if (jsonStr.empty()) return form;
    // With exceptions turned off, malformed text comes back as a discarded value, so it is refused
    // below instead of throwing.
    const Json in = Json::parse(jsonStr, nullptr, false);
    if (in.is_discarded() || !in.is_object()) return refuse("the verification text is not a JSON object");
    auto has = [&](const char* key) { return in.contains(key); };

    // A missing or null platform_type keeps -1. The text "51" is refused, since only a JSON
    // integer is accepted.
    int32_t accountType = -1;
    if (auto it = in.find("platform_type"); it != in.end() && !it->is_null()) {
        if (!it->is_number_integer()) return refuse("platform_type is not an integer");
        accountType = AccountTypeOf(it->get<int64_t>());
    }
    const std::string accountTypeText = std::to_string(accountType);

    Json extra = Json::object();
    const bool gameCenter = currentLoginType == 53;
    // Only type 53 brings its own starting content for extra. It is a JSON object written inside a
    // JSON string, hence the second parse; for other types the key is ignored.
    if (gameCenter && has("vossa_extra")) {
        const Json& source = in["vossa_extra"];
        if (!source.is_string()) return refuse("vossa_extra is not a JSON object text");
        extra = Json::parse(source.get<std::string>(), nullptr, false);
        if (extra.is_discarded() || !extra.is_object()) return refuse("vossa_extra is not a JSON object text");
    }
    // Never overwrites a key, so vossa_extra cannot replace a value derived here. For type 53, a
    // vossa_extra that already has "accounttype" sets clash and the whole text is refused. For
    // other types extra starts empty and the added keys differ, so no clash can arise.
    auto addExtra = [&](const char* key, std::string value) -> bool {
        if (extra.contains(key)) return false;
        extra[key] = std::move(value);
        return true;
    };
    bool clash = false;
    if (has("platform_type")) clash |= !addExtra("platform", SourceText(in["platform_type"]));
    if (has("vossa_display_name")) clash |= !addExtra("displayname", SourceText(in["vossa_display_name"]));
    // Type 56 carries the token in extra as id_token and other types as token, except 55, whose
    // token stays out of extra and becomes a form field of its own further down.
    if (has("vossa_token")) {
        if (currentLoginType == 56) clash |= !addExtra("id_token", SourceText(in["vossa_token"]));
        else if (currentLoginType != 55) clash |= !addExtra("token", SourceText(in["vossa_token"]));
    }
    clash |= !addExtra("accounttype", accountTypeText);
    if (clash) return refuse("vossa_extra already holds a key of the verification");

    // This platform field is a constant and is not the platform inside extra, which holds the text
    // of platform_type.
    form.Set("platform", "1");
    form.Set("accounttype", accountTypeText);
    // Pairs of form field and source key. A source key that is absent leaves its field out of the
    // form, while one that is null sends the field empty.
    const std::pair<const char*, const char*> copied[] = {
        {"openid", "vossa_id"},          {"clientversion", "app_version"},   {"device", "adid"},
        {"displayname", "vossa_display_name"}, {"systemsoftware", "sys_software"}, {"systemhardware", "device_name"},
    };
    for (const auto& [field, source] : copied)
        if (has(source)) form.Set(field, SourceText(in[source]));
    if (currentLoginType == 55 && has("vossa_token")) form.Set("token", SourceText(in["vossa_token"]));
    form.Set("extra", extra.dump());
    return form;
}

bool AuthSystem::thirdPlatformLogin(const std::string& jsonStr, std::function<void(const std::string&)> callback,
                                    std::string* error) {
    // The login type is read from the bridge at the time of the call, so it must already be that
    // of the platform which produced jsonStr.
    std::optional<RequestForm> form =
        ThirdPlatformLoginParams(jsonStr, AccountBridge::SDKManager().CurrentLoginSDKType(), error);
    if (!form) {
        Debugger::LogWarning("thirdPlatformLogin refused: " + (error ? *error : std::string()));
        return false;
    }
    std::weak_ptr<AuthSystem> self = weak_from_this();
    // Success updates the cached id and token and passes the whole reply on as text, without a
    // key-chain write or OnLogin. After a failure the callback is not called; the user gets a
    // popup and the login panel's script function runs instead.
    Post(
        SDKConfig::verifyPlatform(), std::move(*form),
        [self, callback](const Reply& reply) {
            auto me = self.lock();
            if (!me) return;
            me->cachedNid_ = TextOf(reply, "nid");
            me->cachedToken_ = TextOf(reply, "token");
            if (callback) callback(reply.dump());
        },
        [](ErrorCode, const std::string& message) {
            Debugger::Log("verifyPlatform error:" + message, true);
            Presentation::Get().PopMsg(message, 1);
            CallScript("LoginPanel.OnLogoutClick");
        },
        {"nid", "token"});
    return true;
}

// Adds the signed-in account to the caller's form. Its token goes in as ntoken, which keeps it
// apart from a token field for the platform being bound.
void AuthSystem::bindThirdPlatformPro(RequestForm param, std::function<void()> callback) {
    ReloadCachedAccount();
    param.Append("nid", cachedNid_);
    param.Append("ntoken", cachedToken_);
    bindPlatformPro(std::move(param), std::move(callback));
}

// Here the e-mail account plays the part of the outside platform: its id is sent as openid and its
// token as token. The cached account is not added, so param must already hold whatever else the
// request needs.
void AuthSystem::bindEmailPlatformPro(RequestForm param, const std::string& emailNid, const std::string& emailToken,
                                      std::function<void()> callback) {
    param.Append("openid", emailNid);
    param.Append("token", emailToken);
    bindPlatformPro(std::move(param), std::move(callback));
}

// Both binds above end here. The callback hears success only; a failure shows a popup and nothing
// else, so a caller must not wait for the callback to clean up.
void AuthSystem::bindPlatformPro(RequestForm param, std::function<void()> callback) {
    Post(
        SDKConfig::bindPlatform(), std::move(param),
        [callback](const Reply&) {
            if (callback) callback();
        },
        [](ErrorCode, const std::string& message) { Presentation::Get().PopMsg(message, 1); });
}

}  // namespace Vossa::EngineSDK::Core
