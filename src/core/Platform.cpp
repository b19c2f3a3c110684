#include "core/Platform.h"

#include <optional>

#include "core/CaptureScreenshot.h"
#include "core/CompositeFormat.h"
#include "core/ContentAccess.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/PlatformPlugin.h"
#include "core/PlatformUtilManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/host/Activity.h"
#include "platform/host/Browser.h"

namespace Com::Vossa::Framework::Utils {

namespace {

using host::Boxed;

// The activity handle: taken once, kept for the process.
host::Activity& Activity() {
    static host::Activity& activity = host::Activity::Current();
    return activity;
}

std::string Text(std::string_view method, std::vector<Boxed> args = {}) {
    return Activity().CallString(method, std::move(args)).value_or(std::string());
}

void Call(std::string_view method, std::vector<Boxed> args = {}) { Activity().CallVoid(method, std::move(args)); }

std::string Format(std::string_view format, std::initializer_list<std::string> args) {
    std::vector<std::string> texts(args);
    return CompositeFormat(format, texts);
}

constexpr const char* kAdapter = "PlatformAdapter";

}  // namespace

void Platform::Init() {
    PlatformPlugin::Init();
    SetHttpCallback(kAdapter, "OnHttpBack");
    SetHttpTimeout(GameConfig::httpTimeout);
    SetHttpDNS(GameConfig::HttpDNS());
    SetGetADIDCallback(kAdapter, "OnGetADIDBack");
    GetADIDRequest();
    static const std::pair<const char*, const char*> kCallbacks[] = {
        {"setInitCallback", "OnInitBack"},
        {"setLoginCallback", "OnLoginBack"},
        {"setGoogleGameServicesCallback", "OnGoogleGameServicesCallback"},
        {"setGotUserInfoCallback", "OnGotUserInfoBack"},
        {"setLogoutCallback", "OnLogoutBack"},
        {"setSwitchAccountCallback", "OnSwitchAccountBack"},
        {"setQuitCallback", "OnQuitBack"},
        {"setPayCallback", "OnPayBack"},
        {"setRequestProductBack", "OnRequestProductBack"},
        {"setShareCallback", "OnShareBack"},
        {"setMessageBoxCallback", "OnMessageBoxBack"},
        {"setNotchCallback", "OnNotchBack"},
        {"setSafeAreaCallback", "OnSafeAreaChangedBack"},
        {"setRegistrationTokenCallback", "OnGetRegistrationTokenBack"},
    };
    for (const auto& [setter, message] : kCallbacks) Call(setter, {kAdapter, message});
    Call("getRegistrationToken");
}

// ---- queries ----

std::string Platform::UUID() { return Text("getUUID"); }
int64_t Platform::AvailableStorage() { return Activity().CallLong("getAvailableInternalSpace").value_or(0); }

std::string Platform::IMEI() {
    try {
        return Text("getIMEI");
    } catch (const std::exception&) {
        return {};
    }
}

std::string Platform::AndroidID() {
    try {
        return Text("getAndroidID");
    } catch (const std::exception&) {
        return {};
    }
}

std::string Platform::MacAddress() { return Text("getMacAddress"); }
bool Platform::IsAppInstalled(const std::string& appid) {
    return Activity().CallBool("isAppInstalled", {appid}).value_or(false);
}
bool Platform::IsAppDebugable() { return Activity().CallBool("isApkDebugable").value_or(false); }
std::string Platform::SysVersion() { return std::to_string(Activity().CallInt("getSysVersion").value_or(0)); }
std::string Platform::SysVersionName() { return Format("Android API Level {0}", {SysVersion()}); }
std::string Platform::DeviceName() { return Text("getDeviceName"); }
std::string Platform::DeviceType() { return Text("getDeviceType"); }
std::string Platform::AppVersion() { return Text("getAppVersion"); }
std::string Platform::AppBuild() { return std::to_string(Activity().CallInt("getAppBuild").value_or(0)); }
std::string Platform::AppFullVersion() { return Format("{0}({1})", {AppVersion(), AppBuild()}); }

std::string Platform::TempPath() {
    std::string external = Text("getExternalTempPath");
    return external.empty() ? Text("getTempPath") : external;
}

std::string Platform::PersistentPath() {
    std::string external = Text("getExternalPersistentPath");
    return external.empty() ? Text("getPersistentPath") : external;
}

std::string Platform::GetSafeArea() {
    if (!Manager::PlatformUtilManager::safeAreaJson.empty()) return Manager::PlatformUtilManager::safeAreaJson;
    return Text("getSafeArea");
}

// ---- requests answered later ----

void Platform::ReadFile(const std::string& path, const std::string& objectName, const std::string& methodName) {
    // The call's own text result carries nothing; the file arrives as a message.
    Activity().CallString("readFile", {path, objectName, methodName});
}

void Platform::HttpRequest(const std::string& url, const std::string& postData, const std::string& extData) {
    Call("httpRequest", {url, postData, extData});
}

void Platform::GetADIDRequest() { Call("getADIDRequest"); }
void Platform::Login() { Call("login"); }
void Platform::Logout() { Call("logout"); }
void Platform::SwitchAccount() { Call("switchAccount"); }
void Platform::RequestProducts(const std::string& productJson) { Call("requestProducts", {productJson}); }
void Platform::Pay(int32_t rechargeType, const std::string& productID, const std::string& orderID,
                   const std::string& orderInfo) {
    Call("pay", {rechargeType, productID, orderID, orderInfo});
}
void Platform::Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url) {
    Call("share", {shareType, text, imgPath, url});
}
void Platform::ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData,
                                 const std::string& url) {
    std::optional<std::string> path = CaptureScreenshot::GetFilePathFromData(imgData);
    if (!path) return;
    Call("share", {shareType, text, *path, url});
}
void Platform::ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath,
                                 const std::string& url) {
    engine::Texture2D* texture = ContentAccess::Get().LoadTexture(imgPath);
    if (!texture) return;
    ShareForTexture2D(shareType, text, texture, url);
}
void Platform::facebookShare(const std::string& imgPath, const std::string& url) { Call("facebookShare", {imgPath, url}); }
void Platform::instagramShare(const std::string& imgPath, const std::string& url) { Call("instagramShare", {imgPath, url}); }
void Platform::lineShare(const std::string& imgPath, const std::string& url) { Call("lineShare", {imgPath, url}); }
void Platform::quit() { Call("quit"); }
void Platform::googlePlayGamesServicesSignIn() { Call("googleGameServicesSignIn"); }
void Platform::googleGamesServicesSignInSilently() { Call("googleGamesServicesSignInSilently"); }
void Platform::googlePlayGamesServicesSignOut() { Call("googleGamesServicesSignOut"); }
void Platform::googlePlayGamesServicesShowAchievement() { Call("showAchievementPanel"); }
void Platform::googlePlayGamesServicesUnlockAchievement(const std::string& achievementId) {
    Call("unlockAchievement", {achievementId});
}
void Platform::googlePlayGamesServicesIncrementAchievement(const std::string& achievementId, int32_t steps) {
    Call("incrementAchievement", {achievementId, steps});
}

// ---- requests without an answer ----

void Platform::SetHttpCallback(const std::string& objectName, const std::string& methodName) {
    Call("setHttpCallback", {objectName, methodName});
}
void Platform::SetHttpTimeout(int32_t seconds) { Call("setHttpTimeout", {seconds}); }
void Platform::SetHttpDNS(bool on) { Call("setHttpDNS", {on}); }
void Platform::SetGetADIDCallback(const std::string& objectName, const std::string& methodName) {
    Call("setGetADIDCallback", {objectName, methodName});
}
void Platform::DoRealName() { Call("doRealName"); }
void Platform::setUserInfo(const std::string& json) { Call("setUserInfo", {json}); }
void Platform::setSdkUserInfo(const std::string& json) { Call("setSdkUserInfo", {json}); }
void Platform::checkUpdate() { Call("checkUpdate"); }
void Platform::setResLoaded() { Call("setResLoaded"); }
void Platform::setSettingVisible(bool visible) { Call("setSettingVisible", {visible}); }
void Platform::openUserCenter() { Call("openUserCenter"); }
void Platform::removeSplash() { Call("removeSplash"); }

void Platform::UpdateApp(const std::string& url) {
    if (url.starts_with("http")) {
        host::Browser::Open(url);
    } else {
        Call("updateApp");
    }
}

void Platform::LaunchAppDetail(const std::string& appid, const std::string& marketid) {
    Call("launchAppDetail", {appid, marketid});
}
void Platform::OpenSchemeURL(const std::string& scheme, const std::string& path, const std::string& rawMessage,
                             const std::string& args) {
    Call("openSchemeURL", {scheme, path, rawMessage, args});
}
void Platform::FirebaseCrash(const std::string& report) { Call("firebaseCrash", {report}); }
void Platform::FirebaseAnalyticsLogEvent(const std::string& eventName, const std::string& paramKey,
                                         const std::string& paramVal) {
    Call("firebaseLogEvent", {eventName, paramKey, paramVal});
}
void Platform::googleSignIn() { Call("googleSignIn"); }
void Platform::googleBind() { Call("googleBind"); }
void Platform::googleSilentSignIn() { Call("googleSilentSignIn"); }
void Platform::googleSignOut() { Call("googleSignOut"); }
void Platform::googleRevokeSign() { Call("googleRevokeAccess"); }
void Platform::googleQueryInventory() { Call("googleQueryInventory"); }
// The host's method name is spelled this way.
void Platform::googleConsume(const std::string& receiptDetail) { Call("gooleConsume", {receiptDetail}); }

// ---- answered without the host ----

std::string Platform::IDFA() { return engine::SystemInfo::deviceUniqueIdentifier(); }
std::string Platform::AppDisplayName() { return engine::Application::productName(); }
// The attribution SDK's advertising id joins here once the SDK stand-in offers one.
std::string Platform::AdjustAdid() { return {}; }

std::string Platform::UrlEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string Platform::GetIPv6(const std::string& host, const std::string& port) { return host + "&&ipv4"; }

void Platform::KeyChainSet(const std::string& key, const std::string& value) {
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Save();
}

std::string Platform::KeyChainGet(const std::string& key) { return engine::PlayerPrefs::GetString(key); }

void Platform::KeyChainDelete(const std::string& key) { engine::PlayerPrefs::DeleteKey(key); }

void Platform::FinishTransaction() { Debugger::LogError("FinishTransaction not implement on Android"); }

void Platform::SetLastTransaction(const std::string& transactionId) {
    Debugger::LogError("SetLastTransaction not implement on Android");
}

// ---- script members ----

void Platform::Bind(engine::TypeBuilder<Platform>& b) {
    using P = Platform;
    b.StaticMethod("Init", &P::Init)
        .StaticMethod("UUID", &P::UUID)
        .StaticMethod("AvailableStorage", &P::AvailableStorage)
        .StaticMethod("IMEI", &P::IMEI)
        .StaticMethod("AndroidID", &P::AndroidID)
        .StaticMethod("MacAddress", &P::MacAddress)
        .StaticMethod("IsAppInstalled", &P::IsAppInstalled)
        .StaticMethod("IsAppDebugable", &P::IsAppDebugable)
        .StaticMethod("SysVersion", &P::SysVersion)
        .StaticMethod("SysVersionName", &P::SysVersionName)
        .StaticMethod("DeviceName", &P::DeviceName)
        .StaticMethod("DeviceType", &P::DeviceType)
        .StaticMethod("AppVersion", &P::AppVersion)
        .StaticMethod("AppBuild", &P::AppBuild)
        .StaticMethod("AppFullVersion", &P::AppFullVersion)
        .StaticMethod("TempPath", &P::TempPath)
        .StaticMethod("PersistentPath", &P::PersistentPath)
        .StaticMethod("GetSafeArea", &P::GetSafeArea)
        .StaticMethod("ReadFile", &P::ReadFile)
        .StaticMethod("HttpRequest", &P::HttpRequest)
        .StaticMethod("GetADIDRequest", &P::GetADIDRequest)
        .StaticMethod("Login", &P::Login)
        .StaticMethod("Logout", &P::Logout)
        .StaticMethod("SwitchAccount", &P::SwitchAccount)
        .StaticMethod("RequestProducts", &P::RequestProducts)
        .StaticMethod("Pay", &P::Pay)
        .StaticMethod("Share", &P::Share)
        .StaticMethod("ShareForTexture2D", &P::ShareForTexture2D)
        .StaticMethod("ShareWithInnerPng", &P::ShareWithInnerPng)
        .StaticMethod("facebookShare", &P::facebookShare)
        .StaticMethod("instagramShare", &P::instagramShare)
        .StaticMethod("lineShare", &P::lineShare)
        .StaticMethod("quit", &P::quit)
        .StaticMethod("googlePlayGamesServicesSignIn", &P::googlePlayGamesServicesSignIn)
        .StaticMethod("googleGamesServicesSignInSilently", &P::googleGamesServicesSignInSilently)
        .StaticMethod("googlePlayGamesServicesSignOut", &P::googlePlayGamesServicesSignOut)
        .StaticMethod("googlePlayGamesServicesShowAchievement", &P::googlePlayGamesServicesShowAchievement)
        .StaticMethod("googlePlayGamesServicesUnlockAchievement", &P::googlePlayGamesServicesUnlockAchievement)
        .StaticMethod("googlePlayGamesServicesIncrementAchievement", &P::googlePlayGamesServicesIncrementAchievement)
        .StaticMethod("SetHttpCallback", &P::SetHttpCallback)
        .StaticMethod("SetHttpTimeout", &P::SetHttpTimeout)
        .StaticMethod("SetHttpDNS", &P::SetHttpDNS)
        .StaticMethod("SetGetADIDCallback", &P::SetGetADIDCallback)
        .StaticMethod("DoRealName", &P::DoRealName)
        .StaticMethod("setUserInfo", &P::setUserInfo)
        .StaticMethod("setSdkUserInfo", &P::setSdkUserInfo)
        .StaticMethod("checkUpdate", &P::checkUpdate)
        .StaticMethod("setResLoaded", &P::setResLoaded)
        .StaticMethod("setSettingVisible", &P::setSettingVisible)
        .StaticMethod("openUserCenter", &P::openUserCenter)
        .StaticMethod("removeSplash", &P::removeSplash)
        .StaticMethod("UpdateApp", &P::UpdateApp)
        .StaticMethod("LaunchAppDetail", &P::LaunchAppDetail)
        .StaticMethod("OpenSchemeURL", &P::OpenSchemeURL)
        .StaticMethod("FirebaseCrash", &P::FirebaseCrash)
        .StaticMethod("FirebaseAnalyticsLogEvent", &P::FirebaseAnalyticsLogEvent)
        .StaticMethod("googleSignIn", &P::googleSignIn)
        .StaticMethod("googleBind", &P::googleBind)
        .StaticMethod("googleSilentSignIn", &P::googleSilentSignIn)
        .StaticMethod("googleSignOut", &P::googleSignOut)
        .StaticMethod("googleRevokeSign", &P::googleRevokeSign)
        .StaticMethod("googleQueryInventory", &P::googleQueryInventory)
        .StaticMethod("googleConsume", &P::googleConsume)
        .StaticMethod("IDFA", &P::IDFA)
        .StaticMethod("AppDisplayName", &P::AppDisplayName)
        .StaticMethod("AdjustAdid", &P::AdjustAdid)
        .StaticMethod("UrlEncode", &P::UrlEncode)
        .StaticMethod("GetIPv6", &P::GetIPv6)
        .StaticMethod("KeyChainSet", &P::KeyChainSet)
        .StaticMethod("KeyChainGet", &P::KeyChainGet)
        .StaticMethod("KeyChainDelete", &P::KeyChainDelete)
        .StaticMethod("InitStore", &P::InitStore)
        .StaticMethod("CreateLocalNotification", &P::CreateLocalNotification)
        .StaticMethod("CancelLocalNotification", &P::CancelLocalNotification)
        .StaticMethod("Log", &P::Log)
        .StaticMethod("ClearIconBadgeNumber", &P::ClearIconBadgeNumber)
        .StaticMethod("ScoreApp", &P::ScoreApp)
        .StaticMethod("showSplash", &P::showSplash)
        .StaticMethod("googleReceiveSignIn", &P::googleReceiveSignIn)
        .StaticMethod("googleReceiveSignOut", &P::googleReceiveSignOut)
        .StaticMethod("googleReceiveRevokeSign", &P::googleReceiveRevokeSign)
        .StaticMethod("gameCenterVerify", &P::gameCenterVerify)
        .StaticMethod("gameCenterLogout", &P::gameCenterLogout)
        .StaticMethod("PushToSystemConfig", &P::PushToSystemConfig)
        .StaticMethod("GetSysVersion", &P::GetSysVersion)
        .StaticMethod("FinishTransaction", &P::FinishTransaction)
        .StaticMethod("SetLastTransaction", &P::SetLastTransaction);
}

}  // namespace Com::Vossa::Framework::Utils
