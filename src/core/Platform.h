#pragma once
// The framework's outgoing half of the bridge to the host activity. Each member calls one host
// method by name with its arguments boxed in order. Queries return their value at once; requests
// return nothing and never wait - the ones with a result are answered later by a string message to
// the scene object "PlatformAdapter" under the name that Init registered. A few members use the
// engine or the preference store instead, and some do nothing on Android.
//
// A host call that fails throws host::HostError to the caller, except in IMEI and AndroidID, which
// answer the empty text. A null answer (a method the host lacks) reads as the empty text, 0 or
// false. Main thread.
#include <cstdint>
#include <string>

namespace engine {
class Texture2D;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Utils {

class Platform {
public:
    // Registration at start-up: the plugin library, the HTTP and advertising-id callbacks, the
    // advertising-id request, the fourteen SDK callbacks, the push-token request.
    static void Init();

    // --- queries ---
    static std::string UUID();
    static int64_t AvailableStorage();
    static std::string IMEI();
    static std::string AndroidID();
    static std::string MacAddress();
    static bool IsAppInstalled(const std::string& appid);
    static bool IsAppDebugable();
    static std::string SysVersion();
    static std::string SysVersionName();
    static std::string DeviceName();
    static std::string DeviceType();
    static std::string AppVersion();
    static std::string AppBuild();
    static std::string AppFullVersion();
    static std::string TempPath();
    static std::string PersistentPath();
    static std::string GetSafeArea();

    // --- requests answered later ---
    static void ReadFile(const std::string& path, const std::string& objectName, const std::string& methodName);
    static void HttpRequest(const std::string& url, const std::string& postData, const std::string& extData);
    static void GetADIDRequest();
    static void Login();
    static void Logout();
    static void SwitchAccount();
    static void RequestProducts(const std::string& productJson);
    static void Pay(int32_t rechargeType, const std::string& productID, const std::string& orderID,
                    const std::string& orderInfo);
    static void Share(int32_t shareType, const std::string& text, const std::string& imgPath, const std::string& url);
    // Shares the texture written as a PNG file under a new screenshot name; nothing without one.
    static void ShareForTexture2D(int32_t shareType, const std::string& text, engine::Texture2D* imgData,
                                  const std::string& url);
    // The same with a texture resource by name; nothing when it does not load.
    static void ShareWithInnerPng(int32_t shareType, const std::string& text, const std::string& imgPath,
                                  const std::string& url);
    static void facebookShare(const std::string& imgPath, const std::string& url);
    static void instagramShare(const std::string& imgPath, const std::string& url);
    static void lineShare(const std::string& imgPath, const std::string& url);
    static void quit();
    static void googlePlayGamesServicesSignIn();
    static void googleGamesServicesSignInSilently();
    static void googlePlayGamesServicesSignOut();
    static void googlePlayGamesServicesShowAchievement();
    static void googlePlayGamesServicesUnlockAchievement(const std::string& achievementId);
    static void googlePlayGamesServicesIncrementAchievement(const std::string& achievementId, int32_t steps);

    // --- requests without an answer ---
    static void SetHttpCallback(const std::string& objectName, const std::string& methodName);
    static void SetHttpTimeout(int32_t seconds);
    static void SetHttpDNS(bool on);
    static void SetGetADIDCallback(const std::string& objectName, const std::string& methodName);
    static void DoRealName();
    static void setUserInfo(const std::string& json);
    static void setSdkUserInfo(const std::string& json);
    static void checkUpdate();
    static void setResLoaded();
    static void setSettingVisible(bool visible);
    static void openUserCenter();
    static void removeSplash();
    // A url beginning "http" opens in the system browser; anything else asks the host's own update.
    static void UpdateApp(const std::string& url);
    static void LaunchAppDetail(const std::string& appid, const std::string& marketid);
    static void OpenSchemeURL(const std::string& scheme, const std::string& path, const std::string& rawMessage,
                              const std::string& args);
    static void FirebaseCrash(const std::string& report);
    static void FirebaseAnalyticsLogEvent(const std::string& eventName, const std::string& paramKey,
                                          const std::string& paramVal);
    static void googleSignIn();
    static void googleBind();
    static void googleSilentSignIn();
    static void googleSignOut();
    static void googleRevokeSign();
    static void googleQueryInventory();
    // The receipt is never logged.
    static void googleConsume(const std::string& receiptDetail);

    // --- answered without the host ---
    static std::string IDFA();
    static std::string AppDisplayName();
    static std::string AdjustAdid();
    static std::string UrlEncode(const std::string& text);
    static std::string GetIPv6(const std::string& host, const std::string& port);
    // Raw keys of the preference store; a set is saved at once.
    static void KeyChainSet(const std::string& key, const std::string& value);
    static std::string KeyChainGet(const std::string& key);
    static void KeyChainDelete(const std::string& key);

    // --- nothing to do on Android ---
    static void InitStore() {}
    static void CreateLocalNotification(int32_t delay, const std::string& message, const std::string& tag,
                                        int32_t repeatType) {}
    static void CancelLocalNotification() {}
    static void Log(const std::string& text) {}
    static void ClearIconBadgeNumber() {}
    static void ScoreApp(const std::string& appid) {}
    static void showSplash() {}
    static void googleReceiveSignIn(const std::string& message) {}
    static void googleReceiveSignOut(const std::string& message) {}
    static void googleReceiveRevokeSign(const std::string& message) {}
    static void gameCenterVerify() {}
    static void gameCenterLogout() {}
    static void PushToSystemConfig() {}
    static std::string GetSysVersion() { return {}; }
    static void FinishTransaction();
    static void SetLastTransaction(const std::string& transactionId);

    static void Bind(engine::TypeBuilder<Platform>& b);
};

}  // namespace Com::Vossa::Framework::Utils
