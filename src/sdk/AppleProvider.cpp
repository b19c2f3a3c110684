/*
 * Signs players in with Apple, for a login or to bind a guest account, and passes the outcome to
 * the shared Providers helpers. Login checks the stored credential first and then takes a quick or
 * a standard sign-in; AutoLogin makes the same check but goes on with the stored token. Successful
 * logins meet in SetupLoginData, which builds the login JSON and hands it in. The SDK answers
 * through callbacks that hold a raw this, so they first test a weak_ptr to alive_ and return once
 * it has expired.
 */
#include <nlohmann/json.hpp>

#include "account/AccountSecrets.h"
#include "account/AuthSystem.h"
#include "account/KeyChain.h"
#include "core/Debugger.h"
#include "core/Util.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/ISDKAdapter.h"
#include "sdk/ProviderSupport.h"
#include "sdk/SDKTypes.h"
#include "sdk/SdkAccount.h"
#include "sdk/SdkScripts.h"
#include "sdk/SignInProviders.h"

namespace Com::Vossa::Framework::Manager {

namespace {

constexpr int32_t kType = LoginPlatformType::Apple;
// The callbacks compare with this value to show the plain cancel text. Other codes are appended to
// the error text, so 1000 is shown as that text followed by 1000.
constexpr int32_t kCancelled = 1001;
using ::Vossa::EngineSDK::Extension::innerAuth;

// The newest type-56 record, the recent-login record included.
innerAuth* Newest() {
    // A missing key chain reads as no record, so callers have one null test to make.
    auto* keychain = SdkAccount::KeyChain();
    return keychain ? keychain->getAccount(kType, "") : nullptr;
}

// The token arrives as a run of bytes without a terminator, so it is copied by its range; an empty
// token gives an empty string.
std::string TokenText(const sdks::AppleCredential& c) { return std::string(c.IdentityToken.begin(), c.IdentityToken.end()); }

}  // namespace

AppleProvider::AppleProvider() {
    login_apple_signin_not_supported = SdkScripts::Text("GlobalString.login_apple_signin_not_supported");
    login_apple_signin_tips_cancel = SdkScripts::Text("GlobalString.login_apple_signin_tips_cancel");
    login_apple_signin_tips_error = SdkScripts::Text("GlobalString.login_apple_signin_tips_error");
}

bool AppleProvider::IsAppleSignSupported() const { return sdks::AppleAuth::IsCurrentPlatformSupported(); }

void AppleProvider::ClearRecords() { Providers::ClearAccounts(kType); }

// The stored authorisation cannot be checked: forget it, so the next login asks the player again.
void AppleProvider::CredentialStateError(int32_t code) {
    Providers::Toast(login_apple_signin_tips_error + std::to_string(code));
    Debugger::LogWarning("Error while trying to get credential state, error code: " + std::to_string(code));
    ClearRecords();
    Logout();
}

// Without a stored record there is nothing to check and the standard sign-in starts at once. With
// one, this returns before the outcome is known and the credential state decides in the callback.
void AppleProvider::Login() {
    if (!IsAppleSignSupported()) {
        Debugger::Log("Platform not Supported", true);
        Providers::Toast(login_apple_signin_not_supported);
        return;
    }
    innerAuth* record = Newest();
    if (!record) {
        StandardLogin();
        return;
    }
    // Copied because the callbacks run later and must not lean on a key chain pointer after
    // ClearRecords.
    const std::string id = record->OpenID;
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::AppleAuth::GetCredentialState(
        id,
        [this, alive, id](sdks::AppleCredentialState state) {
            if (alive.expired()) return;
            busy_.Drop();
            switch (state) {
                case sdks::AppleCredentialState::Revoked:
                case sdks::AppleCredentialState::NotFound:
                    Debugger::Log("NotFound appleUserId: " + id, true);
                    // The refused record goes before the new sign-in starts. If the player then
                    // cancels, the next Login finds no record and goes straight to StandardLogin
                    // instead of repeating the check.
                    ClearRecords();
                    Logout();
                    StandardLogin();
                    break;
                case sdks::AppleCredentialState::Authorized:
                    Debugger::Log("Authorized appleUserId: " + id, true);
                    Debugger::Log("Apple Quick Login ", true);
                    // The drop above closed the state check. The quick login is a second request,
                    // so it needs its own raise, matched by one drop in either of its callbacks.
                    busy_.Raise();
                    sdks::AppleAuth::QuickLogin(
                        [this, alive, id](const sdks::AppleCredential& c) {
                            if (alive.expired()) return;
                            busy_.Drop();
                            SetupLoginData(id, &c);
                        },
                        [this, alive](int32_t code) {
                            if (alive.expired()) return;
                            busy_.Drop();
                            // A cancel returns before ClearRecords: the stored record stays and
                            // the next Login can offer the quick login again. Other failures clear
                            // it, which sends the next Login to StandardLogin.
                            if (code == kCancelled) {
                                Providers::Toast(login_apple_signin_tips_cancel);
                                return;
                            }
                            Providers::Toast(login_apple_signin_tips_error + std::to_string(code));
                            ClearRecords();
                            Debugger::LogWarning("Quick Login Failed, error code:" + std::to_string(code));
                        });
                    break;
                default: break;
            }
        },
        [this, alive](int32_t code) {
            if (alive.expired()) return;
            busy_.Drop();
            CredentialStateError(code);
        });
}

// The full sign-in, used when no record exists or the stored one was refused. A cancel or an error
// only shows a toast here and leaves the key chain as it is.
void AppleProvider::StandardLogin() {
    Debugger::Log("Apple Standard Login ", true);
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::AppleAuth::LoginWithAppleId(
        true, true,
        [this, alive](const sdks::AppleCredential& c) {
            if (alive.expired()) return;
            busy_.Drop();
            SetupLoginData(c.User, &c);
        },
        [this, alive](int32_t code) {
            if (alive.expired()) return;
            busy_.Drop();
            if (code == kCancelled) {
                Providers::Toast(login_apple_signin_tips_cancel);
                return;
            }
            Debugger::Log("Sign in with Apple failed, error: " + std::to_string(code), true);
            Providers::Toast(login_apple_signin_tips_error + std::to_string(code));
        });
}

// Starts from the recent-login record, not from Newest(), and does nothing when there is none. An
// unsupported platform resets the saved login without the toast that Login shows.
void AppleProvider::AutoLogin() {
    if (!IsAppleSignSupported()) {
        Logout();
        return;
    }
    auto* keychain = SdkAccount::KeyChain();
    if (innerAuth* recent = keychain ? keychain->getRecentLoginAccount() : nullptr) CheckCredentialStatusForUserId(recent->OpenID);
}

// An authorised state passes a null credential on, so the login is rebuilt from the key chain
// without a new Apple prompt. busy_ is not raised for this check, so its callbacks must not drop
// it; StandardLogin raises its own.
void AppleProvider::CheckCredentialStatusForUserId(const std::string& appleUserId) {
    std::weak_ptr<bool> alive = alive_;
    sdks::AppleAuth::GetCredentialState(
        appleUserId,
        [this, alive, appleUserId](sdks::AppleCredentialState state) {
            if (alive.expired()) return;
            switch (state) {
                case sdks::AppleCredentialState::Authorized:
                    Debugger::Log("Authorized appleUserId: " + appleUserId, true);
                    SetupLoginData(appleUserId, nullptr);
                    break;
                case sdks::AppleCredentialState::Revoked:
                case sdks::AppleCredentialState::NotFound:
                    Debugger::Log(std::string(state == sdks::AppleCredentialState::Revoked ? "Revoked StandardLogin, appleUserId: "
                                                                                            : "NotFound appleUserId: ") +
                                      appleUserId,
                                  true);
                    ClearRecords();
                    Logout();
                    StandardLogin();
                    break;
                default: break;
            }
        },
        [this, alive](int32_t code) {
            if (!alive.expired()) CredentialStateError(code);
        });
}

// With a credential, the id and token come from it and appleUserId is only logged. A null
// credential means the newest stored record supplies everything. Nothing is handed in when the
// credential is of another kind or no record is found.
void AppleProvider::SetupLoginData(const std::string& appleUserId, const sdks::AppleCredential* credential) {
    Debugger::Log("SetupLoginData. Apple User ID: " + appleUserId, true);
    std::string openId, token, displayName;
    if (credential) {
        if (!credential->IsAppleIdCredential) return;
        openId = credential->User;
        token = TokenText(*credential);
        // A stored name "Ann" is put back into DisplayName and remembered again with the new
        // token. A record without a name gives an empty one, and with no record at all DisplayName
        // keeps its current value.
        if (credential->FullName.empty()) {
            // Apple names the player only at the first authorisation: keep the name stored then.
            if (innerAuth* stored = Newest()) Global_Apple_SignIn::DisplayName = stored->ExtraString.value_or("");
            Providers::Remember(kType, openId, token, Global_Apple_SignIn::DisplayName, true);
        } else {
            Global_Apple_SignIn::DisplayName = credential->FullName;
            Providers::Remember(kType, openId, token, Global_Apple_SignIn::DisplayName);
        }
        displayName = Global_Apple_SignIn::DisplayName;
    } else {
        innerAuth* stored = Newest();
        if (!stored) return;
        openId = stored->OpenID;
        token = stored->KeyString;
        displayName = stored->ExtraString.value_or("");
    }
    m_LoginJsonData = Providers::LoginRet(openId, token, displayName, kType);
    Providers::HandLogin(m_LoginJsonData);
}

// Resets the recent login and the saved token and id but does not remove the Apple records. The
// paths that refuse a credential therefore call ClearRecords as well.
void AppleProvider::Logout() {
    Debugger::Log("Apple SignIn Logout", true);
    // Without a key chain only this step is skipped; the two preferences below are still reset.
    if (auto* keychain = SdkAccount::KeyChain()) keychain->setRecentLoginAccount(0, "", "", std::nullopt);
    ::Vossa::EngineSDK::Extension::AccountSecrets::SetProtectedPreference("vossaToken", "");
    Utils::Util::SetString("vossaId", "", false);
}

void AppleProvider::quit() { ShowExitConfirmation(); }

void AppleProvider::LuaLogout() { SdkScripts::Call("LoginPanel.OnLogoutClick"); }

// Signs in with Apple and sends the identity as a bind request instead of a login. Failures reach
// ReportBind as type 0 with a message, success as kType with the user id and token.
void AppleProvider::loginWithGuestBind() {
    if (!IsAppleSignSupported()) {
        Debugger::Log("Platform not Supported", true);
        Providers::Toast(login_apple_signin_not_supported);
        Providers::ReportBind(0, "", "", login_apple_signin_not_supported);
        return;
    }
    Debugger::Log("loginWithGuestBind begin.", true);
    busy_.Raise();
    std::weak_ptr<bool> alive = alive_;
    sdks::AppleAuth::LoginWithAppleId(
        true, true,
        [this, alive](const sdks::AppleCredential& c) {
            if (alive.expired()) return;
            Debugger::Log("loginWithGuestBind succeed.", true);
            busy_.Drop();
            if (!c.IsAppleIdCredential) return;
            const std::string success = SdkScripts::Text("GlobalString.login_facebook_login_success");
            const std::string userId = c.User;
            const std::string token = TokenText(c);
            // Starts from an empty form so that no field of an earlier bind is sent again.
            m_BindData = {};
            m_BindData.Set("openId", userId);
            m_BindData.Set("platform", "1");
            m_BindData.Set("accounttype", "11");
            // A name that came with the credential is stored before the bind is sent, so it
            // survives a bind that fails. Without one, the record is only read.
            if (c.FullName.empty()) {
                if (innerAuth* stored = Newest()) Global_Apple_SignIn::DisplayName = stored->ExtraString.value_or("");
            } else {
                Global_Apple_SignIn::DisplayName = c.FullName;
                if (auto* keychain = SdkAccount::KeyChain()) keychain->setAccount(kType, userId, token, Global_Apple_SignIn::DisplayName);
            }
            m_BindData.Set("displayName", Global_Apple_SignIn::DisplayName);
            // The extra field is itself JSON text inside the form, so the token has to be dumped
            // to a string rather than set as a nested object.
            m_BindData.Set("extra", nlohmann::ordered_json{{"accounttype", "11"}, {"id_token", token}}.dump());
            // The closure owns copies of the id, token and text, because the credential reference
            // belongs to the sign-in callback and the service answers later.
            Providers::SendBind(m_BindData, [alive, userId, token, success] {
                if (alive.expired()) return;
                // Token and id are read when the bind has been answered, so what is saved is what
                // the auth system holds at that moment.
                if (auto* auth = SdkAccount::Auth()) {
                    // The account token is a secret at rest like the key chain's.
                    ::Vossa::EngineSDK::Extension::AccountSecrets::SetProtectedPreference("vossaToken", auth->cachedToken());
                    Utils::Util::SetString("vossaId", auth->cachedNid(), false);
                }
                Providers::ReportBind(kType, userId, token, success);
            });
        },
        [this, alive](int32_t code) {
            if (alive.expired()) return;
            busy_.Drop();
            Debugger::Log("loginWithGuestBind Apple failed, error: " + std::to_string(code), true);
            Providers::ReportBind(0, "", "",
                                  code == kCancelled ? login_apple_signin_tips_cancel : login_apple_signin_tips_error + std::to_string(code));
        });
}

}  // namespace Com::Vossa::Framework::Manager
