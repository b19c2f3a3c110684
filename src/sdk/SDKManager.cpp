/*
 * Routes script calls to the selected sign-in adapter and carries adapter and native answers back
 * to the scripts. Awake installs the manager in the account bridge, Init builds both adapters, and
 * chooseSDK points sdk at one of them; before Init most calls do nothing. Answers travel from a
 * native message to the adapter, through the relays set by GiveRelays, to the script callbacks.
 * Guest binds take a path of their own, ending in a script function and in key-chain records. The
 * current login type is shared by all of this and is kept in step with GameConfig when a login is
 * recorded.
 */
#include "sdk/SDKManager.h"

#include <regex>

#include "account/AccountFacade.h"
#include "account/AnnounceSystem.h"
#include "account/AuthSystem.h"
#include "account/KeyChainForEngine.h"
#include "account/RequestForm.h"
#include "account/WebViewObject.h"
#include "core/CompositeFormat.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "sdk/GlobalSDKAdapter.h"
#include "sdk/NativeResults.h"
#include "sdk/SdkAccount.h"
#include "sdk/SdkScripts.h"
#include "sdk/VossaSDKAdapter.h"

namespace Com::Vossa::Framework::Manager {

namespace {

using ::Vossa::EngineSDK::AccountBridge;
using ::Vossa::EngineSDK::AccountFacade;
using ::Vossa::EngineSDK::Core::RequestForm;
using ::Vossa::EngineSDK::Extension::innerAuth;

// Removes blanks at both ends and keeps those inside: " a b\r\n" becomes "a b". Text of blanks
// alone returns early, as there is no first character to cut from.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

// Characters, not bytes: a password may hold any letters.
size_t CharacterCount(const std::string& s) {
    // Counts the bytes that start a UTF-8 character by skipping continuation bytes, which have the
    // form 10xxxxxx. "é" is C3 A9 and counts as one. A letter followed by a separate combining
    // mark counts as two.
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Keeps "no value" apart from an empty text when the scripts receive it.
engine::Variant TextOrNil(const std::optional<std::string>& s) { return s ? engine::Variant(*s) : engine::Variant(); }

}  // namespace

SDKManager::SDKManager() = default;
SDKManager::~SDKManager() = default;

void SDKManager::Awake() {
    Debugger::Log("SDKManager.Awake", true);
    // The key chain and the account flows talk to this manager from now on.
    AccountBridge::SetSDKManager(this);
    // Remembered so that OnDestroy asks the bridge for its manager only after one was installed
    // here.
    bridgeInstalled_ = true;
}

void SDKManager::OnDestroy() {
    // The bridge is cleared only while it still points at this object. If another manager has been
    // installed since, its entry must survive this one's destruction.
    if (bridgeInstalled_ && &AccountBridge::SDKManager() == this) AccountBridge::SetSDKManager(nullptr);
    bridgeInstalled_ = false;
}

void SDKManager::Update() {
    // Frames may pass before Init has created the adapter.
    if (global_) global_->Apple_SignIn().Update();
}

// ---- start and login selection ----

void SDKManager::Init() {
    m_HaveBindGuestAccount = false;
    vossa_ = std::make_unique<VossaSDKAdapter>();
    vossa_->HideSDK();
    // The adapter gets a function, not a copy of the type, so it sees the value that chooseSDK or
    // recordRecentLoginType sets later.
    global_ = std::make_unique<GlobalSDKAdapter>([this] { return currentLoginSDKType_; });
    global_->HideSDK();
    // A plain pointer to one of the two adapters, which vossa_ and global_ own. It starts on the
    // in-house one.
    sdk = vossa_.get();
    // Before any sign-in can answer: an automatic login of the account UI reaches the scripts too.
    GiveRelays(*vossa_);
    GiveRelays(*global_);
    // Restores the type of the last login but leaves sdk on the in-house adapter, even if that
    // login came from another provider. It takes a chooseSDK call to switch adapters.
    getRecentLoginType();
    // The texts are fetched once here, so CheckBindInput and requestLoginInUserName use these
    // copies. Scripts can replace them later through the bound properties.
    guestBindEmail_EmailNotEqual = SdkScripts::Text("GlobalString.guestBindEmail_EmailNotEqual");
    guestBindEmail_PwdNotEqual = SdkScripts::Text("GlobalString.guestBindEmail_PwdNotEqual");
    correct_email = SdkScripts::Text("GlobalString.correct_email");
    correct_password_format = SdkScripts::Text("GlobalString.correct_password_format");
    guestBindEmail_InforNoComplete = SdkScripts::Text("GlobalString.guestBindEmail_InforNoComplete");
    login_tourists = SdkScripts::Text("GlobalString.login_tourists");
}

// Replaces the adapter's callbacks with calls to this manager, so running it again for the same
// adapter does not make an answer arrive twice. The lambdas hold a bare this, so the manager must
// outlive their use. They go through the OnSDK methods, which look at the script callbacks at the
// time of the answer; scripts may therefore set those callbacks after Init.
void SDKManager::GiveRelays(ISDKAdapter& adapter) {
    adapter.OnInit = [this] { OnSDKInit(); };
    adapter.OnLogin = [this](std::shared_ptr<CustomLoginRet> ret) { OnSDKLogin(std::move(ret)); };
    adapter.OnLogout = [this] { OnSDKLogout(); };
    adapter.OnGotUserInfo = [this](std::shared_ptr<CustomSdkUserInfo> ret) { OnGotSDkUserInfo(std::move(ret)); };
    adapter.OnSwitchAccount = [this](std::shared_ptr<CustomLoginRet> ret) { OnSdkSwitchAccount(std::move(ret)); };
    adapter.OnRecharge = [this](std::shared_ptr<CustomPayRet> ret) { OnRechargeBack(std::move(ret)); };
    adapter.OnShare = [this] { OnSDKShare(); };
}

// Selects the adapter for a login type and starts its login. In-house types open the account UI;
// types above Vossa are passed on to the global adapter. A value that is neither still becomes the
// current type but starts nothing.
void SDKManager::chooseSDK(int32_t pType, bool pForceLogin) {
    if (!vossa_) return;
    m_HaveBindGuestAccount = false;
    IsGuestLogin = pType == LoginPlatformType::VossaTourist;
    // Only the manager's own value changes here. GameConfig follows through recordRecentLoginType,
    // when a login is recorded.
    currentLoginSDKType_ = pType;
    Debugger::Log("LoginPlatformType ====================" + std::to_string(pType));
    // The relays go first, so that no answer of the login started below can miss them.
    sdk = LoginPlatformType::IsInHouse(pType) ? static_cast<ISDKAdapter*>(vossa_.get()) : global_.get();
    GiveRelays(*sdk);
    if (LoginPlatformType::IsInHouse(pType)) {
        // A forced login shows the UI with automatic login off and then goes directly to the guest
        // login or the login page. Otherwise the UI may log in by itself with what it remembers.
        if (pForceLogin) {
            vossa_->ShowSDK(false);
            if (pType == LoginPlatformType::VossaTourist) AccountFacade::Get().OnGuestClick();
            else AccountFacade::Get().CreateLoginPage();
        } else {
            vossa_->ShowSDK(true);
        }
        return;
    }
    if (pType > LoginPlatformType::Vossa) {
        // sdk is the global adapter at this point, so it is shown before the chosen provider
        // starts.
        sdk->ShowSDK(true);
        global_->chooseSDK(pType);
    }
}

// Works on the in-house UI whichever adapter is selected. Showing it this way does not allow an
// automatic login, so the player gets to choose.
void SDKManager::setSDKChooseVisible(bool pVisible) {
    if (!vossa_) return;
    if (pVisible) vossa_->ShowSDK(false);
    else vossa_->HideSDK();
}

// Without an argument, automatic login is allowed.
void SDKManager::ShowSDK() { ShowSDK(true); }
void SDKManager::ShowSDK(bool allowAutoLogin) {
    if (sdk) sdk->ShowSDK(allowAutoLogin);
}
// Hides the in-house UI even while sdk points at the global adapter; hideAllSDK covers both.
void SDKManager::HideSDK() {
    if (vossa_) vossa_->HideSDK();
}
void SDKManager::hideAllSDK() {
    if (vossa_) vossa_->HideSDK();
    if (global_) global_->HideSDK();
}
void SDKManager::Login() {
    if (sdk) sdk->Login();
}
void SDKManager::SwitchAccount() {
    if (sdk) sdk->SwitchAccount();
}
void SDKManager::DoRealName() {
    if (sdk) sdk->DoRealName();
}
void SDKManager::setUserInfo(const std::string& info) {
    if (sdk) sdk->setUserInfo(info);
}
void SDKManager::setSdkUserInfo(const std::string& info) {
    if (sdk) sdk->setSdkUserInfo(info);
}
void SDKManager::setSettingVisible(bool visible) {
    if (sdk) sdk->setSettingVisible(visible);
}
void SDKManager::openUserCenter() {
    if (sdk) sdk->openUserCenter();
}

void SDKManager::Logout() {
    Debugger::Log("SDKManager Logout");
    // The adapter logs out first, while the current type still names the account being left; the
    // global adapter reads that type through the function given in Init.
    if (sdk) sdk->Logout();
    recordRecentLoginType(LoginPlatformType::Nothing);
    // Blanks the recent-login record, so that the next getRecentLoginType does not bring the old
    // type back. The account records themselves are not touched here.
    if (auto* keychain = SdkAccount::KeyChain()) keychain->setRecentLoginAccount(LoginPlatformType::Nothing, "", "", std::nullopt);
}

void SDKManager::quit() {
    // An adapter returning true has taken over the request. The common confirmation appears when
    // it returns false or when no adapter is selected yet.
    if (sdk && sdk->quit()) return;
    ShowExitConfirmation();
}

void SDKManager::Reload() {
    Debugger::Log("SDKManager Reload");
    if (vossa_) vossa_->ReloadPrefab();
}

// This callback lives on the selected adapter, not on the manager, and GiveRelays does not carry
// it over. After chooseSDK moves to the other adapter, the getter returns that adapter's own
// callback, so a caller sets it after choosing.
std::function<void(bool)> SDKManager::onRealNameResult() const { return sdk ? sdk->OnRealnameResult : nullptr; }
void SDKManager::set_onRealNameResult(std::function<void(bool)> callback) {
    if (sdk) sdk->OnRealnameResult = std::move(callback);
}

// ---- payment and sharing ----

void SDKManager::Purchase(int32_t rechargeType, const std::string& productID, const std::string& orderID,
                          const std::string& orderInfo) {
    if (sdk) sdk->Purchase(rechargeType, productID, orderID, orderInfo);
}
void SDKManager::Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url) {
    if (sdk) sdk->Share(shareType, text, imgPath, url);
}
void SDKManager::ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath,
                                   const std::string& url) {
    if (sdk) sdk->ShareWithInnerPng(shareType, text, imgPath, url);
}
void SDKManager::ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData,
                                   const std::string& url) {
    if (sdk) sdk->ShareForTexture2D(shareType, text, imgData, url);
}

// ---- account service ----

void SDKManager::thirdPlatformLogin(const std::string& jsonStr, CallbackString callback) {
    auto* auth = SdkAccount::Auth();
    if (!auth) {
        Debugger::LogError("thirdPlatformLogin: the account client is not running");
        return;
    }
    std::string why;
    // The client fills in the reason when it refuses the request, and the log is where that reason
    // goes.
    if (!auth->thirdPlatformLogin(jsonStr, std::move(callback), &why)) Debugger::LogError("thirdPlatformLogin refused: " + why);
}

// Without the account client the callback is dropped uncalled, so a caller must not wait for it
// unconditionally.
void SDKManager::queryPlatforms(CallbackString callback) {
    if (auto* auth = SdkAccount::Auth()) auth->queryPlatforms(std::move(callback));
    else Debugger::LogError("queryPlatforms: the account client is not running");
}

// ---- announcements ----

AnnounceSystem& SDKManager::anceSystem() { return AnnounceSystem::Shared(); }

namespace {

// Compact text without line breaks. The replace handler puts U+FFFD in place of invalid UTF-8,
// where the library's default would throw and the scripts would get no answer.
std::string AnswerText(const AnnounceSystem::Json& answer) {
    return answer.dump(-1, ' ', false, AnnounceSystem::Json::error_handler_t::replace);
}

// The function name is captured by value, because the answer may come after the caller's string is
// gone.
AnnounceSystem::AnswerCallback ToScriptFunction(const std::string& luaFunc) {
    return [luaFunc](const AnnounceSystem::Json& answer) { SdkScripts::Call(luaFunc, {engine::Variant(AnswerText(answer))}); };
}

}  // namespace

void SDKManager::RequestAnnounce(int32_t typ, const std::string& luaFunc) {
    anceSystem().RequestAnnounce(typ, ToScriptFunction(luaFunc));
}

void SDKManager::RequestCommonConfig(const std::string& luaFunc) { anceSystem().RequestCommonConfig(ToScriptFunction(luaFunc)); }

void SDKManager::RequestCommonConfig(CallbackString callback) {
    // With nobody to receive the answer, no request is sent.
    if (!callback) return;
    anceSystem().RequestCommonConfig([callback = std::move(callback)](const AnnounceSystem::Json& answer) {
        // A script callback is only called while its scripts still run.
        if (!GameHost::Get().Scripts()) {
            Debugger::Log("RequestCommonConfig answer dropped: no script host");
            return;
        }
        callback(AnswerText(answer));
    });
}

// ---- key chain ----

void SDKManager::recordRecentLoginType(int32_t pType) {
    // The two values are written together so that the game's settings and the manager agree on the
    // type.
    GameConfig::setPlatformType(pType);
    currentLoginSDKType_ = pType;
}

void SDKManager::getRecentLoginType() {
    auto* keychain = SdkAccount::KeyChain();
    const innerAuth* recent = keychain ? keychain->getRecentLoginAccount() : nullptr;
    // A missing key chain and a missing record both count as no recent login. The type alone is
    // taken over; id and token stay in the key chain.
    recordRecentLoginType(recent ? recent->type : LoginPlatformType::Nothing);
}

void SDKManager::updateRecentLoginAccount(int32_t pType, const std::string& pOpenID, const std::string& pTokenString,
                                          const std::string& pExtraStr) {
    auto* keychain = SdkAccount::KeyChain();
    if (!keychain) return;
    // Both records are written before the time stamps, since the lookups below hand back pointers
    // into the key chain and should find the new entries.
    keychain->setAccount(pType, pOpenID, pTokenString, pExtraStr);
    keychain->setRecentLoginAccount(pType, pOpenID, pTokenString, pExtraStr);
    // One time stamp for both, kept with the key chain's next write.
    const std::string stamp = std::to_string(::Vossa::EngineSDK::Extension::KeyChainForEngine::NowTicks());
    if (innerAuth* newest = keychain->getRecentUsedAccount(pType)) newest->timestamp = stamp;
    if (innerAuth* recent = keychain->getRecentLoginAccount()) recent->timestamp = stamp;
    // Reached only with a key chain: without one the method has returned early and the current
    // type stays as it was.
    recordRecentLoginType(pType);
}

// Picks the name by the current login type and sends it to the scripts. Providers supply a display
// name, a guest gets the fixed text loaded in Init.
void SDKManager::requestLoginInUserName() {
    const int32_t type = currentLoginSDKType_;
    std::string name;
    switch (type) {
        case LoginPlatformType::Facebook: name = Global_FacebookSDK::FacebookDisplayName; break;
        case LoginPlatformType::Google: name = Global_Google_SignIn_Config::GoogleDisplayName; break;
        case LoginPlatformType::GameCenter: name = Global_GameCenterSDK::GameCenterDisplayName; break;
        case LoginPlatformType::Line: name = Global_Line_SignIn::DisplayName; break;
        case LoginPlatformType::Apple: name = Global_Apple_SignIn::DisplayName; break;
        case LoginPlatformType::Vossa:
            // An in-house account has no display name to use here, so its id is shown. After an
            // e-mail bind that id is the address, as setGuestBindAccountStatus stores it.
            if (auto* keychain = SdkAccount::KeyChain())
                if (const innerAuth* newest = keychain->getRecentUsedAccount(LoginPlatformType::Vossa)) name = newest->OpenID;
            break;
        case LoginPlatformType::VossaTourist: name = login_tourists; break;
        default: break;
    }
    // Covers an unlisted type, a missing key-chain record and a provider that has not yet
    // delivered its name. The scripts thus always get a text that is not empty.
    if (name.empty()) name = "unknow name";
    SdkScripts::Call(kUserNameFunction, {engine::Variant(name)});
    Debugger::Log("SDKManager.requestLoginInUserName, type:" + std::to_string(type) + " userName:" + name, true);
}

// ---- guest binds ----

void SDKManager::guestBindAccount(int32_t pEntrance, const std::string& pExtraInformation) {
    GuestBindEntrance = pEntrance;
    switch (pEntrance) {
        case GlobalGuestBindEntrance::GuestBindEmail: processLoginEmail(pExtraInformation); break;
        case GlobalGuestBindEntrance::GuestBindFacebook: global_->FacebookSDK().BindSignIn(); break;
        case GlobalGuestBindEntrance::GuestBindGoogle: global_->Google_SignIn().BindSignIn(); break;
        case GlobalGuestBindEntrance::GuestBindLine: global_->Line_SignIn().BindSignIn(); break;
        case GlobalGuestBindEntrance::GuestBindApple: global_->Apple_SignIn().BindSignIn(); break;
        case GlobalGuestBindEntrance::GuestBindGameCenter: global_->GameCenterSDK().BindSignIn(); break;
        default: break;
    }
}

// Checks the form text "email|email|password|password". Returns the message to show, or nothing
// when the input is good; the two outputs are written only in that good case. The first failed
// test decides the message, so the order of the tests is what the player sees.
std::optional<std::string> SDKManager::CheckBindInput(const std::string& input, std::string* email, std::string* password) const {
    std::vector<std::string> parts;
    size_t start = 0;
    // Cuts at every bar, and the text after the last one is added below: "a|a|p|p" gives three
    // parts in the loop and the fourth after it. Empty input gives one empty part and fails the
    // count.
    for (size_t bar; (bar = input.find('|', start)) != std::string::npos; start = bar + 1) parts.push_back(input.substr(start, bar - start));
    parts.push_back(input.substr(start));
    // The bar is the separator, so a password containing one yields extra parts and is reported as
    // incomplete. Four empty fields, "|||", pass this test and the two comparisons, and then fail
    // on the address.
    if (parts.size() != 4) return guestBindEmail_InforNoComplete;
    // Trimming comes before the comparisons, so a stray blank after one copy does not make the two
    // differ. The trimmed password is also the one that gets bound.
    for (std::string& p : parts) p = Trim(p);
    if (parts[0] != parts[1]) return guestBindEmail_EmailNotEqual;
    if (parts[2] != parts[3]) return guestBindEmail_PwdNotEqual;
    static const std::regex kEmail(R"(^.+@\w+\..+$)");
    if (!std::regex_match(parts[0], kEmail)) return correct_email;
    const size_t length = CharacterCount(parts[2]);
    // Both bounds are themselves allowed lengths.
    if (length < static_cast<size_t>(MIN_PASSWORD_LENGTH) || length > static_cast<size_t>(MAX_PASSWORD_LENGTH)) {
        const std::string bounds[] = {std::to_string(MIN_PASSWORD_LENGTH), std::to_string(MAX_PASSWORD_LENGTH)};
        // Fills the two bounds into the text's placeholders. If the text cannot be formatted, the
        // player sees it unfilled instead of getting no message.
        return Utils::TryCompositeFormat(correct_password_format, bounds).value_or(correct_password_format);
    }
    if (email) *email = parts[0];
    if (password) *password = parts[2];
    return std::nullopt;
}

// Validates the form and then takes one of two routes: a guest is bound by the id and key stored
// on this device, any other login by its current session. Each early return after the password is
// stored clears it again, except the one that hands over to BindEmailForOutsidePlayer.
void SDKManager::processLoginEmail(const std::string& pExtraInformation) {
    std::string email, password;
    if (std::optional<std::string> failed = CheckBindInput(pExtraInformation, &email, &password)) {
        // Platform 0 marks a failed bind for the scripts, with the message saying why.
        ReportBind(0, std::nullopt, std::nullopt, *failed);
        return;
    }
    // Kept for the answer: emailBindResult reports the address, and setGuestBindAccountStatus
    // writes both into the key chain.
    bindEmail = email;
    bindEmailPwd = password;
    auto* auth = SdkAccount::Auth();
    if (!auth) {
        Debugger::LogError("processLoginEmail: the account client is not running");
        // A leftover password would let setGuestBindAccountStatus believe that a bind is still
        // under way.
        bindEmailPwd.clear();
        return;
    }
    if (currentLoginSDKType_ != LoginPlatformType::VossaTourist) {
        BindEmailForOutsidePlayer(email, password);
        return;
    }
    const innerAuth* guest = auth->keychain() ? auth->keychain()->getRecentUsedAccount(LoginPlatformType::VossaTourist) : nullptr;
    if (!guest) {
        // Nothing to bind: the scripts hear a failure rather than nothing at all.
        Debugger::Log("processLoginEmail: no guest account on this device to bind", true);
        bindEmailPwd.clear();
        ReportBind(0, std::nullopt, std::nullopt, SdkScripts::Text("GlobalString.guest_account_not_valid"));
        return;
    }
    auth->bindGuestByEmailInGames(guest->OpenID, guest->KeyString, email, password, email);
}

// Binds in two requests: the first takes address and password and yields an id and token, the
// second joins those to the account now logged in. The scripts hear of success after the second.
void SDKManager::BindEmailForOutsidePlayer(const std::string& email, const std::string& password) {
    auto* auth = SdkAccount::Auth();
    // Filled in before the first request and captured by value, so the second one still names the
    // account that started the bind even if the cached session has changed by then.
    RequestForm form{{"nid", auth->cachedNid()},
                     {"ntoken", auth->cachedToken()},
                     {"platform", "1"},
                     {"accounttype", "2"},
                     {"extra", NativeResults::WriteObject({{"token", NativeResults::Quote(auth->cachedToken())},
                                                           {"accounttype", NativeResults::Quote("2")}})}};
    // Both answers may arrive after the manager was destroyed, which a plain this could not
    // reveal. The account client is fetched anew in each callback for the same reason.
    engine::Ref<SDKManager> self(this);
    auth->bindThirdByEmailInGames(email, password, [self, form](const std::string& nid, const std::string& token) {
        auto* auth = SdkAccount::Auth();
        if (!self || !auth) return;
        auth->bindEmailPlatformPro(form, nid, token, [self] {
            auto* auth = SdkAccount::Auth();
            if (!self || !auth) return;
            self->ReportBind(self->currentLoginSDKType_, auth->cachedNid(), auth->cachedToken(), std::nullopt);
        });
    });
}

void SDKManager::emailBindResult(const std::string& pUserid, const std::string& pToken,
                                 const std::optional<std::string>& pErrorMsg) {
    // An error gives platform 0 and the error text; success gives the Vossa type and the bound
    // address in the same message place.
    const int32_t platform = pErrorMsg ? 0 : LoginPlatformType::Vossa;
    const std::string message = pErrorMsg ? *pErrorMsg : bindEmail;
    // A failed bind needs the password no more.
    if (pErrorMsg) bindEmailPwd.clear();
    Debugger::Log("GuestBindPanel.bindGuestLoginInformation:platform" + std::to_string(platform) + " userid:" + pUserid +
                  " message:" + message);
    ReportBind(platform, pUserid, pToken, message);
}

void SDKManager::ReportBind(int32_t platform, const std::optional<std::string>& userId, const std::optional<std::string>& token,
                            const std::optional<std::string>& message) {
    // Absent values reach the script function as nil, in the fixed order platform, id, token,
    // message.
    SdkScripts::Call(kBindFunction, {engine::Variant(platform), TextOrNil(userId), TextOrNil(token), TextOrNil(message)});
}

// Records the outcome of a bind. The status flag is set even without a key chain. On success the
// bound account becomes both the stored and the recent login, and so the current type.
void SDKManager::setGuestBindAccountStatus(bool pSuccess, int32_t pBindType, const std::string& pOpenID, const std::string& pKey) {
    m_HaveBindGuestAccount = pSuccess;
    auto* keychain = SdkAccount::KeyChain();
    if (!keychain) return;
    if (!pSuccess) {
        // Only the failed bind's own record goes; a guest's password exists nowhere else.
        const innerAuth* record = keychain->getAccount(LoginPlatformType::Vossa, pOpenID);
        // The id alone is not enough: the record must also have the type that was being bound, so
        // an account of another type under the same id stays.
        if (record && record->type == pBindType && record->type != LoginPlatformType::VossaTourist)
            keychain->DeleteAccountRecord(pOpenID);
        return;
    }
    std::string openId = pOpenID, key = pKey;
    std::optional<std::string> name;
    switch (pBindType) {
        case LoginPlatformType::Facebook: name = Global_FacebookSDK::FacebookDisplayName; break;
        case LoginPlatformType::Google: name = Global_Google_SignIn_Config::GoogleDisplayName; break;
        case LoginPlatformType::GameCenter: name = Global_GameCenterSDK::GameCenterDisplayName; break;
        case LoginPlatformType::Line: name = Global_Line_SignIn::DisplayName; break;
        case LoginPlatformType::Apple: name = Global_Apple_SignIn::DisplayName; break;
        case LoginPlatformType::Vossa: {
            // Also stops a repeated success, because the first one cleared the password. Going on
            // would write a record with an empty id or key.
            if (bindEmail.empty() || bindEmailPwd.empty()) {
                Debugger::Log("setGuestBindAccountStatus: no e-mail bind under way, nothing written", true);
                return;
            }
            // For an e-mail bind the typed address and password replace the id and key passed in,
            // since they are what the next login needs.
            openId = bindEmail;
            key = bindEmailPwd;
            bindEmailPwd.clear();
            if (const innerAuth* guest = keychain->getRecentUsedAccount(LoginPlatformType::VossaTourist)) {
                // Copied before the write below, because guest points into the key chain that
                // setAccount is about to change. The guest entry keeps its id but takes the new
                // password as key.
                const std::string guestId = guest->OpenID;
                keychain->setAccount(LoginPlatformType::VossaTourist, guestId, key, openId, openId);
            }
            name = openId;
            break;
        }
        // Other types are still recorded, just without a name.
        default: break;
    }
    keychain->setAccount(pBindType, openId, key, name);
    keychain->setRecentLoginAccount(pBindType, openId, key, name);
    recordRecentLoginType(pBindType);
}

// ---- adapter relays ----

void SDKManager::OnSDKInit() {
    // Scripts need not set every callback; in this and the following relays an unset one means the
    // answer is dropped.
    if (onInit) onInit();
}
void SDKManager::OnSDKLogin(std::shared_ptr<CustomLoginRet> ret) {
    if (onLogin) onLogin(std::move(ret));
}
void SDKManager::OnSDKLogout() {
    if (onLogout) onLogout();
}
void SDKManager::OnGotSDkUserInfo(std::shared_ptr<CustomSdkUserInfo> ret) {
    if (onGotUserInfo) onGotUserInfo(std::move(ret));
}
void SDKManager::OnSdkSwitchAccount(std::shared_ptr<CustomLoginRet> ret) {
    if (onSwitchAccount) onSwitchAccount(std::move(ret));
}
void SDKManager::OnRechargeBack(std::shared_ptr<CustomPayRet> ret) {
    if (onRecharge) onRecharge(std::move(ret));
}
void SDKManager::OnSDKShare() {
    if (onShare) onShare();
}

// ---- native messages ----

void SDKManager::OnInitBack(const std::string& ret) {
    if (sdk) sdk->OnInitBack(ret);
}

// Native code delivers ordinary logins and bind sign-ins through this one message, and the two
// static flags tell them apart. Google is tested before Game Center, and without a flag the
// selected adapter gets the answer.
void SDKManager::OnLoginBack(const std::string& ret) {
    if (Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind) {
        // Cleared before the result is handed on, so a flag covers one answer: the next login
        // message is an ordinary login again, unless a new bind sets it.
        Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = false;
        if (global_) global_->Google_SignIn().OnNativeBindResult(ret);
    } else if (Global_GameCenterSDK::isGameCenterBind) {
        Global_GameCenterSDK::isGameCenterBind = false;
        if (global_) global_->GameCenterSDK().OnBindResult(ret);
    } else if (sdk) {
        sdk->OnLoginBack(ret);
    }
}

void SDKManager::OnLoginErrorBack(const std::string& ret) {
    Debugger::Log("SDKManager.OnLoginErrorBack " + ret);
    if (!global_) return;
    // The flags matter because a player logged in another way may be binding: the current type
    // then names the old login, not the provider that failed. Errors that match neither provider
    // end with the log line.
    if (currentLoginSDKType_ == LoginPlatformType::Google || Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind)
        global_->Google_SignIn().OnLoginErrorBack(ret);
    else if (currentLoginSDKType_ == LoginPlatformType::GameCenter || Global_GameCenterSDK::isGameCenterBind)
        global_->GameCenterSDK().OnLoginErrorBack(ret);
}

void SDKManager::OnGotUserInfoBack(const std::string& ret) {
    if (sdk) sdk->OnGotUserInfoBack(ret);
}
void SDKManager::OnLogoutBack(const std::string&) {
    // Raises the adapter's callback directly, without its OnLogoutBack and without using the text.
    // The callback is the relay from GiveRelays, so the scripts' onLogout follows.
    if (sdk && sdk->OnLogout) sdk->OnLogout();
}
void SDKManager::OnSwitchAccountBack(const std::string& ret) {
    if (sdk) sdk->OnSwitchAccountBack(ret);
}
void SDKManager::OnPayBack(const std::string& orderJson) {
    if (sdk) sdk->OnPayBack(orderJson);
}
void SDKManager::OnRequestProductBack(const std::string& ret) {
    // Product lists bypass the adapters and go to the scripts as received.
    if (onRequestProduct) onRequestProduct(ret);
}
void SDKManager::OnShareBack(const std::string& ret) {
    if (sdk) sdk->OnShareBack(ret);
}
void SDKManager::OnQuitBack(const std::string& ret) {
    if (sdk) sdk->OnQuitBack(ret);
}
void SDKManager::OnMessageBoxBack(const std::string& ret) {
    if (sdk) sdk->OnMessageBoxBack(ret);
}

void SDKManager::OnReadFileBack(const std::string& content) {
    // The name only: a configuration may carry what the log must not.
    Debugger::Log("OnReadFileBack: config.cfg");
    GameConfig::LoadCallback(content);
}

void SDKManager::OnReceivedMessage(::Vossa::EngineSDK::WebViewObject& view, const std::string& message) {
    if (onReceivedMessage) onReceivedMessage(&view, message);
}

// ---- script members ----

void SDKManager::Bind(engine::TypeBuilder<SDKManager>& b) {
    using S = SDKManager;
    // The quoted names are what scripts use, so changing one breaks its callers even though the
    // C++ still compiles. Overloaded methods name their signature, because the member's address
    // alone would be ambiguous. The script property OnReceivedMessage stands for the callback
    // field, not for the method spelled the same way. bindEmail is exposed, while bindEmailPwd is
    // deliberately absent from the list and stays out of the scripts' reach.
    b.Base<engine::Component>()
        .AsComponent()
        .Constant("MIN_PASSWORD_LENGTH", engine::Variant(MIN_PASSWORD_LENGTH))
        .Constant("MAX_PASSWORD_LENGTH", engine::Variant(MAX_PASSWORD_LENGTH))
        .Property("isVossaSdk", &S::isVossaSdk)
        .Property("onInit", &S::onInit)
        .Property("onLogin", &S::onLogin)
        .Property("onLogout", &S::onLogout)
        .Property("onGotUserInfo", &S::onGotUserInfo)
        .Property("onSwitchAccount", &S::onSwitchAccount)
        .Property("onRecharge", &S::onRecharge)
        .Property("onRequestProduct", &S::onRequestProduct)
        .Property("onShare", &S::onShare)
        .Property("OnReceivedMessage", &S::onReceivedMessage)
        .Property("GuestBindEntrance", &S::GuestBindEntrance)
        .Property("IsGuestLogin", &S::IsGuestLogin)
        .ReadOnly("CurrentLoginSDKType", &S::CurrentLoginSDKType)
        .Property("m_HaveBindGuestAccount", &S::m_HaveBindGuestAccount)
        .Property("isClickEmailLogin", &S::isClickEmailLogin)
        .Property("guestBindEmail_EmailNotEqual", &S::guestBindEmail_EmailNotEqual)
        .Property("guestBindEmail_PwdNotEqual", &S::guestBindEmail_PwdNotEqual)
        .Property("correct_email", &S::correct_email)
        .Property("correct_password_format", &S::correct_password_format)
        .Property("guestBindEmail_InforNoComplete", &S::guestBindEmail_InforNoComplete)
        .Property("login_tourists", &S::login_tourists)
        .Property("bindEmail", &S::bindEmail)
        .ReadOnly("IsGuestHaveBind", &S::IsGuestHaveBind)
        .Property("onRealNameResult", &S::onRealNameResult, &S::set_onRealNameResult)
        .Method("Init", &S::Init)
        .Method("chooseSDK", &S::chooseSDK)
        .Method("setSDKChooseVisible", &S::setSDKChooseVisible)
        .Method("ShowSDK", engine::Overload<void()>(&S::ShowSDK))
        .Method("ShowSDK", engine::Overload<void(bool)>(&S::ShowSDK))
        .Method("HideSDK", &S::HideSDK)
        .Method("hideAllSDK", &S::hideAllSDK)
        .Method("Login", &S::Login)
        .Method("SwitchAccount", &S::SwitchAccount)
        .Method("DoRealName", &S::DoRealName)
        .Method("setUserInfo", &S::setUserInfo)
        .Method("setSdkUserInfo", &S::setSdkUserInfo)
        .Method("setSettingVisible", &S::setSettingVisible)
        .Method("openUserCenter", &S::openUserCenter)
        .Method("Logout", &S::Logout)
        .Method("quit", &S::quit)
        .Method("checkUpdate", &S::checkUpdate)
        .Method("IsAppleSignSupported", &S::IsAppleSignSupported)
        .Method("Reload", &S::Reload)
        .Method("Purchase", &S::Purchase)
        .Method("Share", &S::Share)
        .Method("ShareWithInnerPng", &S::ShareWithInnerPng)
        .Method("ShareForTexture2D", &S::ShareForTexture2D)
        .Method("thirdPlatformLogin", &S::thirdPlatformLogin)
        .Method("queryPlatforms", &S::queryPlatforms)
        .Method("RequestAnnounce", &S::RequestAnnounce)
        .Method("RequestCommonConfig", engine::Overload<void(const std::string&)>(&S::RequestCommonConfig))
        .Method("RequestCommonConfig", engine::Overload<void(CallbackString)>(&S::RequestCommonConfig))
        .Method("recordRecentLoginType", &S::recordRecentLoginType)
        .Method("getRecentLoginType", &S::getRecentLoginType)
        .Method("updateRecentLoginAccount", &S::updateRecentLoginAccount)
        .Method("requestLoginInUserName", &S::requestLoginInUserName)
        .Method("guestBindAccount", &S::guestBindAccount)
        .Method("emailBindResult", &S::emailBindResult)
        .Method("setGuestBindAccountStatus", &S::setGuestBindAccountStatus)
        .Method("OnSDKLogin", &S::OnSDKLogin)
        .Method("OnInitBack", &S::OnInitBack)
        .Method("OnLoginBack", &S::OnLoginBack)
        .Method("OnLoginErrorBack", &S::OnLoginErrorBack)
        .Method("OnGotUserInfoBack", &S::OnGotUserInfoBack)
        .Method("OnLogoutBack", &S::OnLogoutBack)
        .Method("OnSwitchAccountBack", &S::OnSwitchAccountBack)
        .Method("OnPayBack", &S::OnPayBack)
        .Method("OnRequestProductBack", &S::OnRequestProductBack)
        .Method("OnShareBack", &S::OnShareBack)
        .Method("OnQuitBack", &S::OnQuitBack)
        .Method("OnMessageBoxBack", &S::OnMessageBoxBack)
        .Method("OnReadFileBack", &S::OnReadFileBack);
}

}  // namespace Com::Vossa::Framework::Manager
