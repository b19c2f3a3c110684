#pragma once
// The component on the scene object "GameManager": takes the app from its first engine callback to
// the first call into the scripts, owns the script host, pumps it every frame and passes pause, quit
// and destruction on to the scripts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ManagerInit.h"
#include "platform/engine/Component.h"
#include "platform/engine/Variant.h"
#include "platform/sdks/Attribution.h"

class ZipSceneCtrl;

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class ScriptHost;

class GameManager : public engine::Component {
public:
    enum class LanguageType { None = 0, English = 1, Thailand = 2, Indonesia = 3 };
    enum class CHANNEL_TYPE { IOS_MAIN = 97, ANDROID_MAIN = 98, ANDROID_HARDCORE = 99, ANDROID_OTHER = 100, ANDROID_OTHER_BACKUP = 101 };

    // The managers start-up adds to the object, in order, and whether each gets Init.
    struct ManagerSlot {
        const char* typeName;
        bool callInit;
    };
    static const std::vector<ManagerSlot>& ManagerOrder();

    GameManager();
    ~GameManager() override;

    // --- switches stored with the scene object ---
    bool localDebug = true;
    bool hotUpdate = true;
    bool useConcurrentHotUpdate = true;
    bool luaLocalDebug = true;
    bool localIncrement = false;
    bool forceLog = false;
    bool forceUpdate = false;
    int32_t editorPlatform = 2;
    CHANNEL_TYPE editorChannelType = CHANNEL_TYPE::IOS_MAIN;
    LanguageType lanType = LanguageType::English;
    bool isDistVer = false;
    bool isSDKDist = true;
    std::string ServerEntry;
    bool iPadBg = true;
    bool ifSkipDownloadZip = false;

    // --- settings of the build for the outside SDKs: set by the scene, never logged, never seen
    // by the scripts ---
    std::string attributionAppToken;
    int64_t attributionSecretId = 0;
    int64_t attributionSecretInfo1 = 0, attributionSecretInfo2 = 0, attributionSecretInfo3 = 0, attributionSecretInfo4 = 0;
    std::string attributionLaunchEventToken;
    std::string customerServiceAppKey;
    std::string customerServiceDomain;
    std::string customerServiceAppId;

    // --- state ---
    bool appWillQuit = false;
    int32_t luaIndex = 0;
    double sysTime = 0;
    bool LogoShowEnd = false;
    bool isLaunchSuccess = false;
    std::string logSavePath;
    sdks::AttributionEnvironment adjustEnvironment = sdks::AttributionEnvironment::Sandbox;
    bool PressedQuit = false;

    // --- derived ---
    bool IsLocalDebug() const;
    bool IsLuaLocalDebug() const;
    bool IsHotUpdate() const;
    bool IsZipUpdate() const;
    std::string LanguageTag() const;
    bool AppWillQuit() const { return appWillQuit; }
    int64_t SysTime() const;
    void SetSysTime(int64_t milliseconds);
    int32_t editorChannelID() const { return static_cast<int32_t>(editorChannelType); }
    void set_editorChannelID(int32_t id) { editorChannelType = static_cast<CHANNEL_TYPE>(id); }
    // The current script host, created (and booted) when there is none.
    ScriptHost& LuaMgr();
    // The host if one exists, without creating one.
    ScriptHost* CurrentHost() const { return luaMgr_.get(); }

    // --- operations ---
    void Init();
    void InitManagers();
    void InitLua(const std::string& functionName);
    void Reload();
    void ReloadSDKPrefab();
    void ReloadLangType();
    void QuitApp();
    void DelayCall(std::function<void()> func, float delay);
    // The download screen under "GUI", from "Prefabs/ZipSceneCtrl[_<tag>]"; null without its template.
    ZipSceneCtrl* CreateUpdateZipPanel();
    void CancelAllCall();
    void TestLaunchSuccess();

    void trackEvent(const std::string& eventToken, const std::string& urlCbKey, const std::string& urlCbVal);
    void trackPurchase(const std::string& eventToken, double num, const std::string& productionId, const std::string& currencySymbol);
    void setDeviceToken(const std::string& token);
    void requestTrackingAuthorizationWithCompletionHandler();
    void ShowElva(const std::string& playerName, const std::string& playerUID, const std::string& serverID,
                  const std::string& showConversationFlag);
    void ShowSingleFAQ(const std::string& faqId);
    void FBEvent_CustomEvent(const std::string& logEvent);
    void FBEvent_ReportComponyLevel(const std::string& level);
    void FBEvent_ReportCompleteTutorial(const std::string& successCode);
    void FBEvent_LogPurchasedEvent(int32_t numItems, const std::string& contentType, const std::string& contentId,
                                   const std::string& currency, double price);
    void FBEvent_LogUnlockedAchievementEvent(const std::string& description);
    void ConnectRemoteDebugger(const std::string& ip, int32_t port);

    static void Bind(engine::TypeBuilder<GameManager>& b);

    // --- engine callbacks ---
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void OnUpdateManagerReady();
    void AdaptAspectRatio();
    // Calls a script function when a host exists; a script error ends the calling operation only.
    void CallIfHost(const char* function, std::vector<engine::Variant> args = {});

    std::unique_ptr<ScriptHost> luaMgr_;
};

}  // namespace Com::Vossa::Framework::Manager
