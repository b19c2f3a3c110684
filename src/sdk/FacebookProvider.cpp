/*
 * Signs players in with Facebook for a login or a guest bind, and also refreshes the access token
 * and shares links. Both sign-ins take two steps: the SDK login fills userId_ and token_, then a
 * Graph request fetches the player's name, and only after that is the login handed in or the bind
 * sent. Login can skip both steps when the SDK still holds a usable token. Callbacks test alive_
 * before they touch the provider, which may be gone when the SDK answers.
 */
#include <nlohmann/json.hpp>

#include "account/KeyChain.h"
#include "core/Debugger.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/ISDKAdapter.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SDKTypes.h"
#include "sdk/SdkAccount.h"
#include "sdk/SdkScripts.h"
#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager {

namespace {
constexpr int32_t kType = LoginPlatformType::Facebook;
constexpr const char* kTigonFailure = "CONNECTION_FAILURE: TigonError(3)";
}  // namespace

// m_AutoResponseStrs is cleared before Init passes it to the SDK. Init may come before the texts
// are loaded because neither of its callbacks reads them.
FacebookProvider::FacebookProvider() {
    m_AutoResponseStrs.clear();
    Init();
    // Each row pairs a member with its script key: login_facebook_login_failed is filled from
    // GlobalString.login_facebook_login_failed. A new text needs a row here or it keeps its
    // initial value.
    for (auto [field, name] : {std::pair{&login_facebook_login_failed, "login_facebook_login_failed"},
                               {&login_facebook_failed_change_password, "login_facebook_failed_change_password"},
                               {&login_facebook_login_cancelled, "login_facebook_login_cancelled"},
                               {&login_facebook_login_success, "login_facebook_login_success"},
                               {&share_facebook_failed, "share_facebook_failed"},
                               {&share_facebook_cancelled, "share_facebook_cancelled"},
                               {&share_facebook_success, "share_facebook_success"},
                               {&login_facebook_get_userinfo_failed, "login_facebook_get_userinfo_failed"},
                               {&login_facebook_login_empty_response, "login_facebook_login_empty_response"}})
        *field = SdkScripts::Text(std::string("GlobalString.") + name);
}

// The SDK outlives a single provider. When it is already initialised, a new provider only reports
// the app as active and does not initialise it again.
void FacebookProvider::Init() {
    if (sdks::Facebook::IsInitialized()) {
        sdks::Facebook::ActivateApp();
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::Init(
        [this, alive] {
            if (!alive.expired()) InitCallback();
        },
        [this, alive](bool shown) {
            if (!alive.expired()) OnHideEngine(shown);
        },
        m_AutoResponseStrs);
}

// The callback carries no result, so success is read from the SDK's own state.
void FacebookProvider::InitCallback() {
    if (sdks::Facebook::IsInitialized()) sdks::Facebook::ActivateApp();
    else Debugger::Log("Failed to Initialize the Facebook SDK");
}

void FacebookProvider::OnHideEngine(bool) {}

void FacebookProvider::Login() {
    auto* keychain = SdkAccount::KeyChain();
    const auto* record = keychain ? keychain->getRecentUsedAccount(kType) : nullptr;
    // The shortcut answers with the token the SDK holds now: a stored one may have been replaced
    // by a refresh or belong to an older sign-in.
    const std::optional<sdks::FacebookAccessToken> current = sdks::Facebook::CurrentAccessToken();
    // The shortcut needs a used record, a logged-in SDK and a non-empty token together. If one is
    // lacking, the full sign-in below runs.
    if (record && sdks::Facebook::IsLoggedIn() && current && !current->TokenString.empty()) {
        Debugger::Log("Facebook is Login In");
        const std::string name = record->ExtraString.value_or("");
        // keychain needs no test of its own here, since record can be non-null only when keychain
        // is. The id and token come from the SDK, while the record adds just the name.
        keychain->setRecentLoginAccount(kType, current->UserId, current->TokenString, name);
        Providers::HandLogin(Providers::LoginRet(current->UserId, current->TokenString, std::nullopt, kType));
        return;
    }
    Debugger::Log("Facebook Login In valid");
    // Ends what is left of an earlier session, so the new request does not start on top of its
    // token.
    sdks::Facebook::LogOut();
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::LogInWithReadPermissions({"public_profile", "email"}, [this, alive](const sdks::FacebookLoginResult* r) {
        if (!alive.expired() && r) loginCallback(*r);
    });
}

// Tests run in the order error, cancel, empty answer, and the first match ends the login with a
// toast. busy_ is dropped ahead of them so that no exit leaves it raised.
void FacebookProvider::loginCallback(const sdks::FacebookLoginResult& result) {
    busy_.Drop();
    if (!result.Error.empty()) {
        Debugger::Log(login_facebook_login_failed + result.Error);
        // The marker is searched for anywhere in the error, so surrounding text does not matter.
        // An error "timeout" lacks it and is shown as the failure text followed by "timeout".
        Providers::Toast(result.Error.find(kTigonFailure) != std::string::npos ? login_facebook_failed_change_password
                                                                               : login_facebook_login_failed + result.Error);
        return;
    }
    if (result.Cancelled) {
        Debugger::Log(login_facebook_login_cancelled);
        Providers::Toast(login_facebook_login_cancelled);
        return;
    }
    // The token must be known to exist here, because it is dereferenced just below.
    if (result.RawResult.empty() || !result.AccessToken) {
        Debugger::Log("Empty Response!");
        Providers::Toast(login_facebook_login_empty_response);
        return;
    }
    Debugger::Log(login_facebook_login_success);
    Providers::Toast(login_facebook_login_success);
    userId_ = result.AccessToken->UserId;
    token_ = result.AccessToken->TokenString;
    // The login JSON is only prepared at this point. getUserInformationHandleResult hands it in
    // once the name has arrived.
    m_LoginJsonData = Providers::LoginRet(userId_, token_, std::nullopt, kType);
    getUserInformation();
}

void FacebookProvider::getUserInformation() {
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::API("me", "GET", [this, alive](const sdks::FacebookGraphResult* r) {
        if (!alive.expired()) getUserInformationHandleResult(r);
    }, {{"fields", "name"}});
}

// Gives the failure text, or nullopt with *name filled; on failure *name is left untouched. The
// null test has to stay first because the later ones dereference the result. An answer without a
// name field is a failure too, but an empty name that is present passes.
std::optional<std::string> FacebookProvider::NameOf(const sdks::FacebookGraphResult* result, std::string* name) const {
    const std::string& failed = login_facebook_get_userinfo_failed;
    if (!result) return failed + " Result is null!";
    if (!result->Error.empty()) return failed + "Error Response:" + result->Error;
    if (result->Cancelled) return failed + "Cancelled Response!";
    if (result->RawResult.empty()) return failed + "Empty Response!";
    if (result->ResultDictionary)
        if (auto it = result->ResultDictionary->find("name"); it != result->ResultDictionary->end()) {
            *name = it->second;
            return std::nullopt;
        }
    return failed + "Have no name!";
}

// Second half of the login. Without a name nothing is remembered or handed in, although the SDK
// sign-in itself succeeded.
void FacebookProvider::getUserInformationHandleResult(const sdks::FacebookGraphResult* result) {
    std::string name;
    if (std::optional<std::string> failure = NameOf(result, &name)) {
        Providers::Toast(*failure);
        return;
    }
    Global_FacebookSDK::FacebookDisplayName = name;
    Providers::Remember(kType, userId_, token_, name);
    Providers::HandLogin(m_LoginJsonData);
}

// Has no shortcut: a session the SDK still holds is ended and the player signs in anew, so the
// bind uses the account chosen now.
void FacebookProvider::loginWithGuestBind() {
    Debugger::Log("Facebook Login In valid");
    sdks::Facebook::LogOut();
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::LogInWithReadPermissions({}, [this, alive](const sdks::FacebookLoginResult* r) {
        if (!alive.expired() && r) loginCallbackWithGuestBind(*r);
    });
}

void FacebookProvider::loginCallbackWithGuestBind(const sdks::FacebookLoginResult& result) {
    busy_.Drop();
    // The same three cases as in loginCallback, but gathered into one text and sent to ReportBind
    // as type 0, since the scripts are waiting for the outcome of the bind.
    std::optional<std::string> failure;
    if (!result.Error.empty()) failure = login_facebook_login_failed + result.Error;
    else if (result.Cancelled) failure = login_facebook_login_cancelled;
    else if (result.RawResult.empty() || !result.AccessToken) failure = "Empty Response!";
    if (failure) {
        Providers::ReportBind(0, "", "", *failure);
        return;
    }
    userId_ = result.AccessToken->UserId;
    token_ = result.AccessToken->TokenString;
    // The form is started afresh and stays incomplete until saveUserInformationHandleResult adds
    // the display name and sends it.
    m_BindData = {};
    m_BindData.Set("openId", userId_);
    m_BindData.Set("platform", "1");
    m_BindData.Set("accounttype", "5");
    m_BindData.Set("extra", nlohmann::ordered_json{{"token", token_}, {"accounttype", "5"}}.dump());
    saveUserInformation();
}

void FacebookProvider::saveUserInformation() {
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::API("me", "GET", [this, alive](const sdks::FacebookGraphResult* r) {
        if (!alive.expired()) saveUserInformationHandleResult(r);
    }, {{"fields", "name"}});
}

void FacebookProvider::saveUserInformationHandleResult(const sdks::FacebookGraphResult* result) {
    std::string name;
    // A missing name stops the bind before the service is asked. The player sees the toast and the
    // scripts get the same text.
    if (std::optional<std::string> failure = NameOf(result, &name)) {
        Providers::Toast(*failure);
        Providers::ReportBind(0, "", "", *failure);
        return;
    }
    Global_FacebookSDK::FacebookDisplayName = name;
    m_BindData.Set("displayname", name);
    std::weak_ptr<bool> alive = alive_;
    // The id and token are copied into the closure, because another sign-in could overwrite the
    // members before the service answers.
    Providers::SendBind(m_BindData, [this, alive, userId = userId_, token = token_] {
        if (!alive.expired()) Providers::ReportBind(kType, userId, token, "");
    });
}

// Clears both things the shortcut in Login depends on, the stored records and the SDK session, so
// the next Login asks the player again.
void FacebookProvider::Logout() {
    Providers::ClearAccounts(kType);
    sdks::Facebook::LogOut();
}

void FacebookProvider::quit() { ShowExitConfirmation(); }

// done gets false for a null answer or one without a token, and is not called once the provider is
// gone. The new token is not stored here; Login reads the current one from the SDK.
void FacebookProvider::RefreshAccessToken(std::function<void(bool)> done) {
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::RefreshCurrentAccessToken([alive, done = std::move(done)](const sdks::FacebookLoginResult* r) {
        if (alive.expired() || !done) return;
        const bool got = r && r->AccessToken && !r->AccessToken->TokenString.empty();
        if (got) Debugger::Log("Facebook access token refreshed, expires at " + std::to_string(r->AccessToken->ExpirationTime));
        done(got);
    });
}

void FacebookProvider::shareFacebook(const std::string& pUrl, const std::string& contentTitle, const std::string& contentDescription,
                                     const std::string& photoURL) {
    std::weak_ptr<bool> alive = alive_;
    sdks::Facebook::ShareLink(pUrl, contentTitle, contentDescription, photoURL, [this, alive](const sdks::FacebookGraphResult* r) {
        // A null answer shows no toast. Otherwise an error takes precedence over a cancel, and
        // what remains counts as shared.
        if (alive.expired() || !r) return;
        if (!r->Error.empty()) Providers::Toast(share_facebook_failed + r->Error);
        else if (r->Cancelled) Providers::Toast(share_facebook_cancelled);
        else Providers::Toast(share_facebook_success);
    });
}

}  // namespace Com::Vossa::Framework::Manager
