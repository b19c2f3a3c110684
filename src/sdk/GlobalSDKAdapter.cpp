/*
 * Routes each login request to one of five owned providers and carries the outcome to the OnLogin
 * callback. chooseSDK selects the provider and either starts a fresh sign-in or, when the key
 * chain's recent record fits, an automatic login. That path keeps its id, token and name in the
 * three cache members: isAutoLoginDataValid fills them, refreshToken or FetchLineProfile waits for
 * the provider, and AutoLogin sends them on and empties them. Results that arrive as JSON text
 * come in through OnLoginBack, which has extraLoginRet read them first.
 */
#include "sdk/GlobalSDKAdapter.h"

#include "account/KeyChain.h"
#include "core/Debugger.h"
#include "sdk/NativeResults.h"
#include "sdk/SdkAccount.h"
#include "sdk/SignInScript.h"

namespace Com::Vossa::Framework::Manager {

GlobalSDKAdapter::GlobalSDKAdapter(std::function<int32_t()> currentLoginType)
    : currentLoginType_(std::move(currentLoginType)) {
    ClearLoginCache();
    // The device's scripted SDK answers, before any provider asks its SDK.
    SignInScript::FromHost();
    facebook_ = GlobalProviders::MakeFacebook();
    google_ = GlobalProviders::MakeGoogle();
    gameCenter_ = GlobalProviders::MakeGameCenter();
    line_ = GlobalProviders::MakeLine();
    apple_ = GlobalProviders::MakeApple();
}

// The provider callbacks hold a weak pointer to alive_ and test whether it has expired. As the
// last declared member, alive_ is destroyed before the providers, so an answer given while they
// are torn down also finds it expired.
GlobalSDKAdapter::~GlobalSDKAdapter() { *alive_ = false; }

// A type outside 51 to 56, and 54 too, is recorded in currentSDKType_ but leaves current_ pointing
// where it did before.
void GlobalSDKAdapter::chooseSDK(int32_t pType) {
    ClearLoginCache();
    currentSDKType_ = pType;
    if (pType < LoginPlatformType::Facebook || pType > LoginPlatformType::Apple) return;
    // Without a manager callback the requested type stands in for the current one, so the type
    // comparisons below depend on pType alone.
    const int32_t current = currentLoginType_ ? currentLoginType_() : pType;
    switch (pType) {
        case LoginPlatformType::Facebook:
            current_ = facebook_.get();
            // The type test comes first, so on a mismatch the key chain is not read and the cache
            // stays empty. With pType 51, a current type of 52 and a complete record of type 51,
            // the token is refreshed; with a current type of 56 the same record is passed over and
            // Login runs.
            if ((current == LoginPlatformType::Facebook || current == LoginPlatformType::Google) &&
                isAutoLoginDataValid(LoginPlatformType::Facebook)) {
                // The name has to be copied out now: isAutoLoginDataValid has just filled it, and
                // AutoLogin empties the cache once the refresh succeeds.
                Global_FacebookSDK::FacebookDisplayName = displayName;
                refreshToken();
            } else {
                facebook_->Login();
            }
            break;
        case LoginPlatformType::Google:
            current_ = google_.get();
            google_->Login();
            break;
        case LoginPlatformType::GameCenter:
            current_ = gameCenter_.get();
            gameCenter_->Login();
            break;
        case LoginPlatformType::GoogleGameServices:
            break;
        case LoginPlatformType::Line:
            current_ = line_.get();
            if (current == LoginPlatformType::Line && isAutoLoginDataValid(LoginPlatformType::Line)) {
                Global_Line_SignIn::DisplayName = displayName;
                FetchLineProfile();
            } else {
                line_->Login();
            }
            break;
        case LoginPlatformType::Apple:
            current_ = apple_.get();
            if (isAutoLoginDataValid(LoginPlatformType::Apple)) {
                Global_Apple_SignIn::DisplayName = displayName;
                apple_->AutoLogin();
            } else {
                apple_->Login();
            }
            break;
    }
}

// current_ is null until chooseSDK first selects a provider; until then this call and the similar
// forwards below do nothing.
void GlobalSDKAdapter::ShowSDK(bool allowAutoLogin) {
    if (current_) current_->ShowSDK(allowAutoLogin);
}
void GlobalSDKAdapter::HideSDK() {
    if (current_) current_->HideSDK();
}
// Goes through the whole selection again, so a login may end up as an automatic one and may change
// current_.
void GlobalSDKAdapter::Login() { chooseSDK(currentLoginType_ ? currentLoginType_() : currentSDKType_); }
void GlobalSDKAdapter::Logout() {
    if (current_) current_->Logout();
}
void GlobalSDKAdapter::SwitchAccount() {
    if (current_) current_->SwitchAccount();
}
void GlobalSDKAdapter::DoRealName() {
    if (current_) current_->DoRealName();
}

bool GlobalSDKAdapter::quit() {
    if (!current_) return false;
    current_->quit();
    return true;
}

// More than a check: it refills the cache from the key chain, and its callers rely on that. Only
// the single most recent record counts, so a Line record hides an older Facebook one and the
// Facebook check returns false.
bool GlobalSDKAdapter::isAutoLoginDataValid(int32_t pLoginType) {
    ClearLoginCache();
    ::Vossa::EngineSDK::Extension::IKeyChain* keychain = SdkAccount::KeyChain();
    ::Vossa::EngineSDK::Extension::innerAuth* recent = keychain ? keychain->getRecentLoginAccount() : nullptr;
    if (recent && recent->type == pLoginType) {
        nid = recent->OpenID;
        token = recent->KeyString;
        displayName = recent->ExtraString.value_or("");
    }
    return !token.empty() && !nid.empty();
}

void GlobalSDKAdapter::ClearLoginCache() {
    token.clear();
    nid.clear();
    displayName.clear();
}

// Expects nid and token to be in the cache already. They are copied into the record before the
// cache is emptied, and the cache is emptied before OnLogin runs, so a handler that starts another
// login does not meet old values.
void GlobalSDKAdapter::AutoLogin() {
    auto ret = std::make_shared<CustomLoginRet>();
    ret->openId = nid;
    ret->openKey = token;
    ret->platformType = currentLoginType_ ? currentLoginType_() : currentSDKType_;
    ClearLoginCache();
    Debugger::Log("GlobalSDKAdapter AutoLogin, type:{0} openId:{1}", false, ret->platformType, ret->openId);
    if (OnLogin) OnLogin(ret);
}

// The cached id must survive until the answer comes, because AutoLogin reads it then. A failed
// refresh logs the provider out and does not call OnLogin.
void GlobalSDKAdapter::refreshToken() {
    std::weak_ptr<bool> alive = alive_;
    facebook_->RefreshAccessToken([this, alive](bool gotToken) {
        if (alive.expired()) return;
        if (!gotToken) {
            facebook_->Logout();
            return;
        }
        AutoLogin();
    });
}

// The stored record only decides whether this path is taken. On success the id, name and token are
// all replaced by the profile's before AutoLogin sends them; on failure the provider is logged out
// and OnLogin is not called.
void GlobalSDKAdapter::FetchLineProfile() {
    std::weak_ptr<bool> alive = alive_;
    line_->GetProfile([this, alive](const std::optional<ILineProvider::Profile>& profile, const std::string& errorJson) {
        if (alive.expired()) return;
        if (!profile) {
            Debugger::Log("Line Get Profile Error:" + errorJson, true);
            line_->Logout();
            return;
        }
        nid = profile->userId;
        displayName = profile->displayName;
        token = profile->accessToken;
        AutoLogin();
    });
}

std::shared_ptr<CustomLoginRet> GlobalSDKAdapter::extraLoginRet(const std::string& ret) {
    std::optional<NativeResults::LoginResult> read = NativeResults::ReadLogin(ret);
    if (!read) return nullptr;
    // Runs before the key-chain step, which reads this name again for a "GameCenterVerify" result.
    // A null name there is therefore stored as "GameCenter No Name".
    if (read->hasDisplayName)
        Global_GameCenterSDK::GameCenterDisplayName = read->displayNameNull ? "GameCenter No Name" : read->ret.displayName;
    if (read->msg) {
        int32_t type = 0;
        std::string name;
        if (*read->msg == "GoogleSignIn") {
            type = LoginPlatformType::Google;
            name = Global_Google_SignIn_Config::GoogleDisplayName;
        } else if (*read->msg == "GameCenterVerify") {
            type = LoginPlatformType::GameCenter;
            name = Global_GameCenterSDK::GameCenterDisplayName;
        }
        // Type 0 means the message was neither of the two handled here, and nothing is written to
        // the key chain.
        if (type != 0)
            if (auto* keychain = SdkAccount::KeyChain()) {
                keychain->setAccount(type, read->ret.openId, read->ret.openKey, name);
                keychain->setRecentLoginAccount(type, read->ret.openId, read->ret.openKey, name);
            }
    }
    if (read->extStr) read->ret.vossaExtra = *read->extStr;
    // Must come before the return, which moves read->ret out and leaves the record hollow.
    NativeResults::ApplyToGameConfig(*read);
    return std::make_shared<CustomLoginRet>(std::move(read->ret));
}

void GlobalSDKAdapter::OnLoginBack(const std::string& ret) {
    Debugger::Log("GlobalSDKAdapter OnLoginBack: a login result arrived", true);
    std::shared_ptr<CustomLoginRet> login = extraLoginRet(ret);
    if (!login) {
        Debugger::LogError("GlobalSDKAdapter OnLoginBack: the login result is not a JSON object");
        return;
    }
    // The platform type comes from the manager, or from the last chosen type when there is no
    // callback, and replaces whatever the result carried.
    login->platformType = currentLoginType_ ? currentLoginType_() : currentSDKType_;
    if (OnLogin) {
        Debugger::Log("Enter Onlogin");
        OnLogin(login);
    }
}

void GlobalSDKAdapter::OnShareBack(const std::string& ret) { Debugger::Log("OnShareBack ret:" + ret); }

}  // namespace Com::Vossa::Framework::Manager
