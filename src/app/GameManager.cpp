/*
 * Runs the game from start-up to quit: it starts the outside SDKs, builds the manager components,
 * hosts the script state and relays calls from scripts to the SDKs. Awake sets up logging and
 * SDKs; Init later starts the update manager, whose callback adds the managers, fits the camera
 * and starts the scripts, in that order. Update then pumps the script host and the update manager
 * each frame. The script host is shared by all these steps: LuaMgr makes it on first use, Reload
 * replaces it and OnDestroy ends it. Bind decides what scripts can see.
 */
#include "app/GameManager.h"

#include <cmath>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/UpdateManager.h"
#include "app/Ports.h"
#include "core/Const.h"
#include "core/DelayedCall.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameConfig.h"
#include "core/LaunchLog.h"
#include "core/Platform.h"
#include "core/ScriptHost.h"
#include "core/TextForm.h"
#include "core/Util.h"
#include "app/ioo.h"
#include "net/NetworkManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "ui/ZipSceneCtrl.h"
#include "platform/engine/Messages.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/sdks/AttributionReceiver.h"
#include "platform/sdks/CustomerService.h"
#include "sdk/Global_Facebook_Reporter.h"
#include "sdk/SDKManager.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UITools.h"
#include "ui/MsgBox.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Manager {

using Utils::Const;
using Utils::ioo;

namespace {

// TestLaunchSuccess puts this layer up first and opens the repair dialog from its callback.
constexpr const char* kLaunchFailedBackground = "Prefabs/CommonPrefabs/BlackImg.prefab";
constexpr const char* kLaunchFailedDialog = "Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab";

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n\v\f");
    // A text of nothing but white space has no first character to keep, and calling substr with
    // npos would throw.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n\v\f");
    // For "  a b\n", b is 2 and e is 4, so 3 characters remain: "a b". Inner spaces stay.
    return s.substr(b, e - b + 1);
}

// The text at a script path; empty when there is no host or no text there.
std::string ScriptValueText(std::string_view path) {
    ScriptHost* host = ioo::luaMgr();
    if (!host) return {};
    // Kept in a local, because the text pointer below points into it and must not outlive it.
    const engine::Variant value = host->GetValue(path);
    const std::string* text = value.TryString();
    return text ? *text : std::string();
}

// The content is what broke the launch: it goes, the loaders start again over the built-in
// content, and the scripts are reloaded.
void ClearContentAndReload() {
    try {
        Utils::FileUtils::ClearDirectory(Utils::BundleUtils::UpdateDataPath());
        Utils::FileUtils::ClearDirectory(Utils::BundleUtils::TempCachePath() + "update/");
    } catch (const std::exception& e) {
        Debugger::LogError("Launch repair could not clear the update folders: {0}", e.what());
        // A failed clearing stops the repair here, so the loaders and scripts are not restarted
        // over half-removed content.
        return;
    }
    // The order matters: the update records go once their files are gone, the bundle and download
    // managers then start afresh, and the script reload comes last so that it runs over the
    // renewed loaders.
    UpdateManager& updates = UpdateManager::Instance();
    updates.ClearUpdateTemp();
    updates.ClearUpdatedList();
    if (BundleManager* bundles = ioo::bundleManager()) {
        bundles->Clear();
        bundles->Init();
    }
    // Not every build has a download manager: found by its registered name.
    if (engine::GameObject* object = ioo::manager())
        if (auto* downloads = dynamic_cast<IManagerInit*>(object->GetComponent("DownloadManager"))) downloads->Init();
    Utils::Util::Reload();
}

void AskToRepairLaunch(engine::GameObject* box) {
    auto* dialog = box ? box->GetComponent<MsgBox>() : nullptr;
    if (!dialog) return;
    // The handler captures nothing and looks the manager up when the player answers, since the
    // dialog may stay open long after this call.
    dialog->Init(ScriptValueText("GlobalString.check_game_exception"), [](int32_t answer) {
        // Cleared for either answer, so a later QuitApp is not swallowed by its repeat guard.
        if (GameManager* gm = ioo::gameManager()) gm->PressedQuit = false;
        if (answer == static_cast<int32_t>(MsgBoxRet::Ok)) ClearContentAndReload();
    });
}

}  // namespace

// The managers in the order InitManagers adds them; the flag asks for Init right after adding. An
// Init can therefore count only on managers higher in the list, so moving an entry can break a
// dependency.
const std::vector<GameManager::ManagerSlot>& GameManager::ManagerOrder() {
    static const std::vector<ManagerSlot> order = {
        {"BundleManager", true}, {"DownloadManager", true}, {"ResManager", true},     {"UIManager", false},
        {"MusicManager", true},  {"VideoManager", false},   {"NetworkManager", false}, {"SDKManager", true},
        {"DownloadZipManager", true}, {"PlatformUtilManager", true},
    };
    return order;
}

GameManager::GameManager() = default;

GameManager::~GameManager() = default;

// ---- derived values ----

bool GameManager::IsLocalDebug() const { return engine::Application::isEditor() && localDebug && !forceUpdate; }
// Unlike the local debug test above, forceUpdate has no say here.
bool GameManager::IsLuaLocalDebug() const { return engine::Application::isEditor() && luaLocalDebug; }
// forceUpdate wins everywhere, also in the editor. Without it, hotUpdate counts only outside the
// editor.
bool GameManager::IsHotUpdate() const { return forceUpdate || (hotUpdate && !engine::Application::isEditor()); }
// The same override by forceUpdate; otherwise the zip step runs outside the editor unless
// ifSkipDownloadZip is set.
bool GameManager::IsZipUpdate() const { return forceUpdate || (!engine::Application::isEditor() && !ifSkipDownloadZip); }

std::string GameManager::LanguageTag() const {
    switch (lanType) {
        case LanguageType::Thailand: return "thai";
        case LanguageType::Indonesia: return "indo";
        // English, None and unknown values give no tag, which CreateUpdateZipPanel reads as the
        // prefab without a suffix.
        default: return "";
    }
}

// Rounded, so every millisecond value reads back exactly as written.
int64_t GameManager::SysTime() const { return std::llround(sysTime * 1000.0); }
// Kept in seconds: 1500 is stored as 1.5, and SysTime turns it back into 1500.
void GameManager::SetSysTime(int64_t milliseconds) { sysTime = static_cast<double>(milliseconds) / 1000.0; }

// Returns the script host, making and starting it when there is none. Code that must not start one
// as a side effect tests luaMgr_ instead, as Update and CallIfHost do.
ScriptHost& GameManager::LuaMgr() {
    if (!luaMgr_) {
        // The host's name is the next index, and luaIndex rises once it is built, so a host made
        // after a reload gets a different name from the last.
        luaMgr_ = std::make_unique<ScriptHost>(std::to_string(luaIndex + 1));
        ++luaIndex;
        // Started only after luaMgr_ is set, so a call to LuaMgr during the start gets this host
        // and does not make a second one.
        luaMgr_->Start();
    }
    return *luaMgr_;
}

// ---- engine callbacks ----

void GameManager::Awake() {
    // The rooms below reach this manager, the UI manager and the content loaders through their ports.
    App::InstallPorts();
    Debugger::SetGameManagerExists(true);
    Debugger::Log("GameManager.Awake", true);
    LogoShowEnd = false;
    // This only switches full logging on: a forceLog set in the scene stays set when the app is
    // not debuggable.
    if (Utils::Platform::IsAppDebugable()) forceLog = true;
    Debugger::SetFullLogging(forceLog);

    // A distribution build overrides whatever environment the scene chose. This must come before
    // the configuration below copies the value.
    if (isDistVer) adjustEnvironment = sdks::AttributionEnvironment::Production;
    Debugger::Log("Adjust environment at this time is: " + sdks::EnvironmentName(adjustEnvironment), true);

    engine::GameObject::Create("Adjust").AddComponent<sdks::AttributionReceiver>();
    sdks::AttributionConfig config;
    config.appToken = attributionAppToken;
    config.environment = adjustEnvironment;
    config.allowSuppressLogLevel = true;
    config.secret = {attributionSecretId, attributionSecretInfo1, attributionSecretInfo2, attributionSecretInfo3, attributionSecretInfo4};
    // The same name as the object created above, so change both together.
    config.objectName = "Adjust";
    config.logLevel = sdks::AttributionLogLevel::Verbose;
    config.deferredDeeplink = [](const std::string& url) {
        engine::Console::Write(engine::LogType::Log, "Adjust deferred deeplink URL: " + url);
    };
    sdks::Attribution::Start(config);
    // Sent after Start, so the launch event meets a configured SDK.
    trackEvent(attributionLaunchEventToken, "App_Launch", "1");

    sdks::CustomerService::Init(customerServiceAppKey, customerServiceDomain, customerServiceAppId);
    // Comes after CustomerService::Init because it may pass that service a language.
    ReloadLangType();
}

void GameManager::Start() {
    logSavePath = LaunchLog::Open(engine::Application::persistentDataPath(), isDistVer);
    // The dispatcher exists from here; workers reach the main thread through it.
    engine::MainThreadDispatcher::Post([] {});
}

void GameManager::Update() {
    // Applied again each frame, so a change made directly to the forceLog field takes effect
    // without a setter.
    Debugger::SetFullLogging(forceLog);
    // Tests the pointer and does not call LuaMgr, so frames before InitLua do not start a script
    // host.
    if (luaMgr_) {
        try {
            luaMgr_->PumpFrame();
        } catch (const std::exception&) {
            // Returning also skips the update manager's step for this frame; the next frame tries
            // both again.
            return;  // a failing "Update" ends this frame's pump
        }
    }
    UpdateManager::Instance().Update();
}

void GameManager::OnApplicationPause(bool paused) {
    Debugger::Log(std::string("OnApplicationPause ") + (paused ? "True" : "False"));
    // A paused app is held to one frame per second, and resuming restores the normal rate.
    engine::Application::set_targetFrameRate(paused ? 1 : Const::GameFrameRate);
    CallIfHost("GameManager.OnApplicationPause", {paused});
}

void GameManager::OnApplicationQuit() {
    Debugger::Log("OnApplicationQuit");
    // Set before the scripts are called, so their quit handler already reads AppWillQuit as true.
    appWillQuit = true;
    // The scripts hear of the quit first, while the routines, the socket and the bundles are still
    // there. CallIfHost swallows standard exceptions, so a failing handler does not stop the
    // clean-up below.
    CallIfHost("GameManager.OnApplicationQuit");
    StopAllRoutines();
    if (Net::NetworkManager* network = Utils::ioo::networkManager()) network->CloseSocket();
    if (BundleManager* bundles = Utils::ioo::bundleManager()) bundles->Clear();
}

void GameManager::OnDestroy() {
    try {
        LuaMgr().CallFunction("GameManager.OnDestroy");
    } catch (const std::exception& e) {
        // Caught here so that a failing script handler does not keep the host and the font from
        // being released below.
        Debugger::LogError("GameManager.OnDestroy failed: {0}", e.what());
    }
    if (luaMgr_) {
        // Shut down explicitly before the pointer is reset, so luaMgr_ still names the host while
        // it is being destroyed.
        luaMgr_->Destroy();
        luaMgr_.reset();
    }
    toolkit::UITools::ClearDynamicFont();
    Debugger::SetGameManagerExists(false);
}

void GameManager::CallIfHost(const char* function, std::vector<engine::Variant> args) {
    // With no host the call is dropped. Callers get no sign of that or of a failure, so this suits
    // notices and not calls whose result matters.
    if (!luaMgr_) return;
    try {
        luaMgr_->CallFunction(function, std::move(args));
    } catch (const std::exception&) {
        // Already reported by the host; the operation that called ends here.
    }
}

// ---- start-up chain ----

void GameManager::Init() {
    try {
        Debugger::Log("GameManager.Init", true);
        // Reset here, so a new start does not inherit the mark of an earlier quit.
        appWillQuit = false;
        Utils::Platform::Init();
        Debugger::Log("GameManager.InitSdk", true);
        Debugger::Log("GameManager.InitSdk finished!", true);
        engine::Screen::set_sleepTimeout(engine::SleepTimeout::NeverSleep);
        engine::Application::set_targetFrameRate(Const::GameFrameRate);
        // The rest of start-up hangs on this callback: until it comes there are no managers and
        // InitLua has not run. It captures this manager directly, so the manager must still exist
        // when it is called.
        UpdateManager::Instance().Init([this] { OnUpdateManagerReady(); });
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void GameManager::OnUpdateManagerReady() {
    Debugger::Log("UpdateManager Init callback", true);
    // Each step leans on the one before: the camera fit looks for the UI manager added here, and
    // the scripts start last so that they find the managers in place.
    InitManagers();
    AdaptAspectRatio();
    InitLua("GameManager.OnInitOK");
}

ZipSceneCtrl* GameManager::CreateUpdateZipPanel() {
    const std::string tag = LanguageTag();
    // Thailand gives "Prefabs/ZipSceneCtrl_thai"; an empty tag gives the plain name. A missing
    // prefab is not replaced by another language's and ends in the warning below.
    const std::string path = tag.empty() ? "Prefabs/ZipSceneCtrl" : "Prefabs/ZipSceneCtrl_" + tag;
    engine::Prefab* prefab = engine::Resources::LoadPrefab(path);
    engine::GameObject* go = prefab ? engine::Instantiate(*prefab, "GUI") : nullptr;
    ZipSceneCtrl* ctrl = go ? go->GetComponent<ZipSceneCtrl>() : nullptr;
    if (!ctrl) {
        Debugger::LogWarning("CreateUpdateZipPanel: no download screen in " + path);
        // The prefab was instantiated but lacks the controller, so its object is removed and no
        // dead screen stays under the GUI. Callers must expect null.
        if (go) engine::Destroy(*go);
        return nullptr;
    }
    // One fixed name for every language, so the object can be found without knowing the tag.
    go->set_name("ZipSceneCtrl");
    go->transform().localScale = {1, 1, 1};
    ctrl->Init();
    return ctrl;
}

void GameManager::InitManagers() {
    engine::GameObject& object = gameObject();
    auto& registry = engine::TypeRegistry::Global();
    for (const auto& slot : ManagerOrder()) {
        const engine::TypeInfo* type = registry.Find(slot.typeName);
        // A type that is not registered, or cannot be added, is logged and skipped, and the
        // managers after it are still made.
        if (!type || !type->addComponent) {
            Debugger::Log("InitManagers: {0} is not part of this build", false, slot.typeName);
            continue;
        }
        // Every existing component of the type goes first; the engine removes it at the end of the frame.
        for (const auto& c : object.components())
            if (c && !c->IsPendingDestroy() && type->isInstance && type->isInstance(*c)) engine::Destroy(*c);
        // Added only after the old components have been marked, so the loop above cannot catch the
        // new one. Until the frame ends both may be present, and the pending one must be told
        // apart by IsPendingDestroy.
        engine::Component* added = type->addComponent(object);
        // Init runs before the next manager is added. The cast skips a component that does not
        // implement IManagerInit, even when its slot asks for the call.
        if (slot.callInit)
            if (auto* init = dynamic_cast<IManagerInit*>(added)) init->Init();
    }
    // The managers are components of this same object, so keeping it across scene loads keeps them
    // all.
    engine::DontDestroyOnLoad(object);
    Debugger::Log("InitManagers finished ");
}

void GameManager::AdaptAspectRatio() {
    // The UI camera shows the 16:9 picture unless the wide background fills the screen. The
    // reference size is reported while there is no UI root.
    int manualWidth = 750, manualHeight = 1334;
    if (UIManager* ui = Utils::ioo::uiManager()) {
        // With iPadBg set the camera keeps its own rectangle; otherwise it gets the viewport that
        // Util works out.
        if (toolkit::UICamera* camera = ui->UICamera(); camera && !iPadBg) {
            const Utils::Rect viewport = Utils::Util::GetCameraViewport();
            camera->rect = {viewport.x, viewport.y, viewport.width, viewport.height};
        }
        if (toolkit::UIRoot* root = ui->UIRoot()) {
            manualWidth = root->manualWidth;
            manualHeight = root->manualHeight;
        }
    }
    Debugger::Log("version:{0} ManualSize:{1}x{2}, ScreenSize:{3}x{4}, scale:{5}", true,
                  Utils::Platform::AppFullVersion(), manualWidth, manualHeight, engine::Screen::width(), engine::Screen::height(),
                  Utils::Util::GetScaling());
}

// Brings the script side up in a fixed order: the scripts' own start function, then the static
// files they name, then the function the caller asked for. An exception at any step leaves the
// rest undone and reaches the caller.
void GameManager::InitLua(const std::string& functionName) {
    Debugger::Log("GameManager.InitLua " + functionName, true);
    ScriptHost& host = LuaMgr();
    host.CallFunction("GameManager.Start");
    // No result, or an empty one, means there are no static files, which is not an error.
    if (auto results = host.CallFunction("g_StaticLuaScript"); results && !results->empty()) {
        // The function answers a list of file names (or the names themselves as results).
        std::vector<engine::Variant> names;
        // Only the first result is looked at: a table there supplies the names and further results
        // are ignored. Without one, each result is itself a name, so two texts "a" and "b" load
        // both files.
        if (const engine::Table* list = (*results)[0].TryTable()) {
            names = list->Values();
        } else {
            names = *results;
        }
        for (const auto& name : names) {
            // Names are trimmed, and blank ones are skipped before they reach DoFile.
            std::string file = Trim(name.ToText());
            if (!file.empty()) host.DoFile(file);
        }
    }
    // Runs last, so the static files are loaded by then. It is "GameManager.OnInitOK" on the first
    // start and "GameManager.OnReload" after a reload.
    host.CallFunction(functionName);
    Debugger::Log("GameManager.InitLua finished!", true);
    // Reached only when nothing above has thrown, so a broken start is not noted as started.
    engine::Engine::NoteScriptsStarted();
}

void GameManager::Reload() {
    // The new scripts have yet to prove themselves, so TestLaunchSuccess can offer the repair
    // again.
    isLaunchSuccess = false;
    LuaMgr().Destroy();
    // The empty pointer is what makes LuaMgr build a new host inside InitLua; without the reset it
    // would hand back the destroyed one.
    luaMgr_.reset();
    try {
        InitLua("GameManager.OnReload");
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void GameManager::ReloadSDKPrefab() {
    ReloadLangType();
    // The language is read first, so it is already current when the SDK manager reloads.
    if (SDKManager* sdk = ioo::sdkManager()) sdk->Reload();
}

void GameManager::ReloadLangType() {
    int stored = Utils::Util::GetInt("lanType", false);
    // Zero or less counts as no saved choice: lanType then stays as it is, except that None
    // becomes English. The customer service is told a language only when there is a saved choice.
    if (stored > 0) {
        lanType = static_cast<LanguageType>(stored);
        // Thailand alone gives "th"; the other saved languages, Indonesia among them, use "en".
        sdks::CustomerService::SetLanguage(stored == static_cast<int>(LanguageType::Thailand) ? "th" : "en");
    } else if (lanType == LanguageType::None) {
        lanType = LanguageType::English;
    }
}

void GameManager::QuitApp() {
    // Repeated presses are ignored while a quit is being asked about, so only one request is open
    // at a time.
    if (PressedQuit) return;
    PressedQuit = true;
    // With an SDK manager its exit dialog asks first (and clears PressedQuit on the answer);
    // without one the app quits at once.
    if (SDKManager* sdk = ioo::sdkManager()) {
        sdk->quit();
        return;
    }
    engine::Application::Quit();
}

void GameManager::DelayCall(std::function<void()> func, float delay) { StartDelayedCall(*this, std::move(func), delay); }

// Stops the routines of this component as a whole, so it reaches beyond a single DelayCall and
// there is no way to cancel just one here.
void GameManager::CancelAllCall() { StopAllRoutines(); }

void GameManager::TestLaunchSuccess() {
    // Scripts can set this flag through the binding. If it is still false at this point, the
    // launch counts as failed and the repair is offered.
    if (isLaunchSuccess) {
        Debugger::Log("Launch Success");
        return;
    }
    // Set although the launch failed, so a second call does not stack another dialog; Reload
    // clears it again.
    isLaunchSuccess = true;
    Debugger::Log("Launch Failed");
    Utils::Platform::setResLoaded();
    UIManager* ui = ioo::uiManager();
    // Without a UI manager nothing can be shown, and the failure leaves only its log line.
    if (!ui) return;
    ui->CreateLayer(kLaunchFailedBackground, false, [](engine::GameObject*) {
        // The dialog is made once the background layer is done. The UI manager is looked up again
        // because the outer pointer may be stale by then.
        if (UIManager* ui = ioo::uiManager()) ui->CreateMsgBox(kLaunchFailedDialog, static_cast<int>(UIManager::LayerDepth::Top), &AskToRepairLaunch);
    });
}

// ---- outside SDK relays ----

void GameManager::trackEvent(const std::string& eventToken, const std::string& urlCbKey, const std::string& urlCbVal) {
    Debugger::Log("Adjust trackEvent: eventToken {0} urlCbKey {1} urlCbVal {2}", false, eventToken, urlCbKey, urlCbVal);
    sdks::AttributionEvent event;
    event.token = eventToken;
    event.callbackParameters[urlCbKey] = urlCbVal;
    sdks::Attribution::TrackEvent(event);
}

void GameManager::trackPurchase(const std::string& eventToken, double num, const std::string& productionId,
                                const std::string& currencySymbol) {
    Debugger::Log("Adjust trackEvent: eventToken {0} num {1} productionId {2}", false, eventToken, num, productionId);
    sdks::AttributionEvent event;
    event.token = eventToken;
    // Marks the event as one with money attached; trackEvent leaves this field alone.
    event.hasRevenue = true;
    event.revenue = num;
    event.currency = currencySymbol;
    // The same amount as `revenue`, sent once more as text among the callback parameters.
    event.callbackParameters["recharge"] = Utils::NumberText(num);
    sdks::Attribution::TrackEvent(event);
}

void GameManager::setDeviceToken(const std::string& token) {
    // An empty token is refused, so it does not reach the SDK. The success line below does not
    // include the token itself.
    if (token.empty()) {
        Debugger::LogWarning("Adjust get device token failed, token is empty");
        return;
    }
    Debugger::Log("Adjust device token received");
    sdks::Attribution::SetDeviceToken(token);
}

void GameManager::requestTrackingAuthorizationWithCompletionHandler() {
    Debugger::Log("Adjust requestTrackingAuthorizationWithCompletionHandler");
}

void GameManager::ShowElva(const std::string& playerName, const std::string& playerUID, const std::string& serverID,
                           const std::string& showConversationFlag) {
    sdks::CustomerService::ShowConversation(playerName, playerUID, serverID, showConversationFlag);
}

void GameManager::ShowSingleFAQ(const std::string& faqId) { sdks::CustomerService::ShowSingleFAQ(faqId); }

void GameManager::FBEvent_CustomEvent(const std::string& logEvent) {
    Debugger::Log("FBEvent_CustomEvent " + logEvent);
    Global_Facebook_Reporter::reportFacebookEvent(logEvent, 1);
}

void GameManager::FBEvent_ReportComponyLevel(const std::string& level) {
    Debugger::Log("FBEvent_ReportComponyLevel " + level);
    Global_Facebook_Reporter::reportAchievedLevel(level);
}

void GameManager::FBEvent_ReportCompleteTutorial(const std::string& successCode) {
    Debugger::Log("FBEvent_ReportCompleteTutorial " + successCode);
    Global_Facebook_Reporter::reportCompleteTutorial(successCode);
}

void GameManager::FBEvent_LogPurchasedEvent(int32_t numItems, const std::string& contentType, const std::string& contentId,
                                            const std::string& currency, double price) {
    Debugger::Log("FBEvent_LogPurchasedEvent numItems {0} contentType {1} contentId {2} currency {3} price {4}", false, numItems,
                  contentType, contentId, currency, price);
    Global_Facebook_Reporter::LogPurchasedEvent(numItems, contentType, contentId, currency, price);
}

void GameManager::FBEvent_LogUnlockedAchievementEvent(const std::string& description) {
    Debugger::Log("FBEvent_LogUnlockedAchievementEvent " + description);
    Global_Facebook_Reporter::LogUnlockedAchievementEvent(description);
}

void GameManager::ConnectRemoteDebugger(const std::string& ip, int32_t port) {
    // Has no effect before a script host exists, and does not start one.
    if (luaMgr_) luaMgr_->ConnectRemoteDebugger(ip, port, isDistVer);
}

// ---- script members ----

void GameManager::Bind(engine::TypeBuilder<GameManager>& b) {
    // These strings are the names scripts use, so renaming one breaks the scripts that use it even
    // though the C++ still builds. A ReadOnly entry such as luaIndex is offered for reading only,
    // since this class keeps the value itself.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("localDebug", &GameManager::localDebug)
        .Property("hotUpdate", &GameManager::hotUpdate)
        .Property("useConcurrentHotUpdate", &GameManager::useConcurrentHotUpdate)
        .Property("luaLocalDebug", &GameManager::luaLocalDebug)
        .ReadOnly("localIncrement", &GameManager::localIncrement)
        .Property("forceLog", [](GameManager& gm) { return gm.forceLog; },
                  [](GameManager& gm, bool on) {
                      // The setter also applies the value at once, so lines logged later in the
                      // same frame already follow it.
                      gm.forceLog = on;
                      Debugger::SetFullLogging(on);
                  })
        .Property("forceUpdate", &GameManager::forceUpdate)
        .Property("editorPlatform", &GameManager::editorPlatform)
        .Property("editorChannelType", &GameManager::editorChannelType)
        .Property("editorChannelID", &GameManager::editorChannelID, &GameManager::set_editorChannelID)
        .Property("lanType", &GameManager::lanType)
        .Property("isDistVer", &GameManager::isDistVer)
        .Property("isSDKDist", &GameManager::isSDKDist)
        .Property("ServerEntry", &GameManager::ServerEntry)
        .Property("iPadBg", &GameManager::iPadBg)
        .Property("ifSkipDownloadZip", &GameManager::ifSkipDownloadZip)
        .Property("isLaunchSuccess", &GameManager::isLaunchSuccess)
        .Property("adjustEnvironment", &GameManager::adjustEnvironment)
        .Property("LogoShowEnd", &GameManager::LogoShowEnd)
        .Property("PressedQuit", &GameManager::PressedQuit)
        .ReadOnly("luaIndex", &GameManager::luaIndex)
        .ReadOnly("logSavePath", &GameManager::logSavePath)
        .ReadOnly("IsLocalDebug", &GameManager::IsLocalDebug)
        .ReadOnly("IsLuaLocalDebug", &GameManager::IsLuaLocalDebug)
        .ReadOnly("IsHotUpdate", &GameManager::IsHotUpdate)
        .ReadOnly("LanguageTag", &GameManager::LanguageTag)
        .ReadOnly("AppWillQuit", &GameManager::AppWillQuit)
        .Property("SysTime", &GameManager::SysTime, &GameManager::SetSysTime)
        // Settings of the build: the scene sets them, the scripts never see them.
        .HiddenProperty("attributionAppToken", &GameManager::attributionAppToken)
        .HiddenProperty("attributionSecretId", &GameManager::attributionSecretId)
        .HiddenProperty("attributionSecretInfo1", &GameManager::attributionSecretInfo1)
        .HiddenProperty("attributionSecretInfo2", &GameManager::attributionSecretInfo2)
        .HiddenProperty("attributionSecretInfo3", &GameManager::attributionSecretInfo3)
        .HiddenProperty("attributionSecretInfo4", &GameManager::attributionSecretInfo4)
        .HiddenProperty("attributionLaunchEventToken", &GameManager::attributionLaunchEventToken)
        .HiddenProperty("customerServiceAppKey", &GameManager::customerServiceAppKey)
        .HiddenProperty("customerServiceDomain", &GameManager::customerServiceDomain)
        .HiddenProperty("customerServiceAppId", &GameManager::customerServiceAppId)
        .Method("Init", &GameManager::Init)
        // A reload destroys the state the calling script runs in: it runs after the call returns.
        .Method("Reload", [](GameManager& gm) {
            // The manager may be destroyed before the posted task runs; the reference then tests
            // false and the reload is dropped.
            engine::Ref<GameManager> ref(gm);
            engine::MainThreadDispatcher::Post([ref] {
                if (ref) ref->Reload();
            });
        })
        .Method("ReloadSDKPrefab", &GameManager::ReloadSDKPrefab)
        .Method("ReloadLangType", &GameManager::ReloadLangType)
        .Method("QuitApp", &GameManager::QuitApp)
        .Method("DelayCall", &GameManager::DelayCall)
        .Method("CancelAllCall", &GameManager::CancelAllCall)
        .Method("TestLaunchSuccess", &GameManager::TestLaunchSuccess)
        .Method("trackEvent", &GameManager::trackEvent)
        .Method("trackPurchase", &GameManager::trackPurchase)
        .Method("requestTrackingAuthorizationWithCompletionHandler", &GameManager::requestTrackingAuthorizationWithCompletionHandler)
        .Method("ShowElva", &GameManager::ShowElva)
        .Method("ShowSingleFAQ", &GameManager::ShowSingleFAQ)
        .Method("FBEvent_CustomEvent", &GameManager::FBEvent_CustomEvent)
        .Method("FBEvent_ReportComponyLevel", &GameManager::FBEvent_ReportComponyLevel)
        .Method("FBEvent_ReportCompleteTutorial", &GameManager::FBEvent_ReportCompleteTutorial)
        .Method("FBEvent_LogPurchasedEvent", &GameManager::FBEvent_LogPurchasedEvent)
        .Method("FBEvent_LogUnlockedAchievementEvent", &GameManager::FBEvent_LogUnlockedAchievementEvent)
        .Method("ConnectRemoteDebugger", &GameManager::ConnectRemoteDebugger)
        .Enum<LanguageType>("LanguageType", {{"None", LanguageType::None},
                                             {"English", LanguageType::English},
                                             {"Thailand", LanguageType::Thailand},
                                             {"Indonesia", LanguageType::Indonesia}})
        .Enum<CHANNEL_TYPE>("CHANNEL_TYPE", {{"IOS_MAIN", CHANNEL_TYPE::IOS_MAIN},
                                             {"ANDROID_MAIN", CHANNEL_TYPE::ANDROID_MAIN},
                                             {"ANDROID_HARDCORE", CHANNEL_TYPE::ANDROID_HARDCORE},
                                             {"ANDROID_OTHER", CHANNEL_TYPE::ANDROID_OTHER},
                                             {"ANDROID_OTHER_BACKUP", CHANNEL_TYPE::ANDROID_OTHER_BACKUP}});
}

}  // namespace Com::Vossa::Framework::Manager
