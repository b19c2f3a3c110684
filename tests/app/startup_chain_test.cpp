// The start-up chain across "GameManager" and "PlatformAdapter", with real Lua boot scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "core/Const.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "app/GameManager.h"
#include "app/PlatformAdapter.h"
#include "core/ScriptHost.h"
#include "app/ioo.h"
#include "ui/VideoManager.h"
#include "sdk/SDKManager.h"
#include "content/DownloadManager.h"
#include "core/Platform.h"
#include "core/PlatformUtilManager.h"
#include "platform/host/Activity.h"
#include "content/DownloadZipManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Messages.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/sdks/CustomerService.h"
#include "support/ConsoleCapture.h"
#include "content/ContentBundles.h"
#include "support/EngineFixture.h"

using Com::Vossa::Framework::Manager::GameManager;
using Com::Vossa::Framework::Manager::ScriptHost;
using Com::Vossa::Framework::Utils::Const;
using Com::Vossa::Framework::Utils::ioo;
using testsupport::ConsoleCapture;

namespace {

// Boot scripts that leave a trace of every script entry the framework calls.
const char* kInitLua = R"(
TRACE = TRACE or {}
local function mark(s) TRACE[#TRACE + 1] = s; print("trace " .. s) end
_G.mark = mark
mark("sys/Init.lua")
traceback = debug.traceback
for _, n in ipairs({"Vector3", "Vector2", "Vector4", "Quaternion", "Color", "Ray", "Bounds", "Raycast", "Touch"}) do
  _G[n] = { Get = function() end, New = function() end }
end
)";
const char* kStartLua = R"(
mark("sys/Start")
GameManager = {}
function GameManager.Start() mark("GameManager.Start") end
function GameManager.OnInitOK() mark("GameManager.OnInitOK") end
function GameManager.OnReload() mark("GameManager.OnReload") end
function GameManager.OnApplicationPause(p) mark("OnApplicationPause " .. tostring(p)) end
function GameManager.OnApplicationQuit() mark("OnApplicationQuit") end
function GameManager.OnDestroy() mark("OnDestroy") end
function g_StaticLuaScript() return { " static/A ", "", "static/B.lua" } end
local updates = 0
function Update(dt, udt) updates = updates + 1; if updates == 1 then mark("Update") end end
)";

class StartupChain : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteAppFile("Lua/sys/Init.lua", kInitLua);
        WriteAppFile("Lua/sys/Start.lua", kStartLua);
        WriteAppFile("Lua/static/A.lua", "mark('static/A')");
        WriteAppFile("Lua/static/B.lua", "mark('static/B')");
        // Outside editor mode the scripts come from the built-in script bundles.
        testsupport::PackScriptBundles(appFolder_);
        GameConfig::ResetToDefaults(false);
        Debugger::SetFullLogging(true);
    }
    void TearDown() override {
        engine::Engine::Reset();
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
        EngineTest::TearDown();
    }

    // The two scene objects, in either order.
    GameManager& CreateScene(bool managerFirst) {
        GameManager* gm = nullptr;
        auto makeManager = [&] {
            auto& go = engine::GameObject::Create("GameManager");
            go.SetActive(false);
            gm = go.AddComponent<GameManager>();
            gm->forceLog = true;  // as a scene sets it: ordinary lines print too
            go.SetActive(true);
        };
        auto makeAdapter = [] { engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>(); };
        if (managerFirst) {
            makeManager();
            makeAdapter();
        } else {
            makeAdapter();
            makeManager();
        }
        return *gm;
    }

    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        if (auto* host = ioo::gameManager() ? ioo::gameManager()->CurrentHost() : nullptr) {
            if (auto values = host->TableValues("TRACE"))
                for (const auto& v : *values) out.push_back(v.ToText());
        }
        return out;
    }

    // Steps frames until the predicate holds (at most `limit` seconds of virtual time).
    bool StepUntil(const std::function<bool()>& done, double limit = 5.0) {
        const double end = engine::Time::realtimeSinceStartup() + limit;
        while (!done()) {
            if (engine::Time::realtimeSinceStartup() > end) return false;
            engine::Engine::Step(1.0 / 30);
        }
        return true;
    }
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& fragment, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return i;
    return std::string::npos;
}

}  // namespace

TEST_F(StartupChain, RunsInOrderWhicheverObjectIsCreatedFirst) {
    for (bool managerFirst : {true, false}) {
        SCOPED_TRACE(managerFirst ? "GameManager first" : "PlatformAdapter first");
        ResetEngine();
        GameConfig::ResetToDefaults(false);
        WriteAppFile("config.cfg", R"({"ChannelID": 99})");
        ConsoleCapture capture;
        CreateScene(managerFirst);
        ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
        engine::Engine::Step();

        EXPECT_EQ(GameConfig::ChannelID, 99);
        EXPECT_EQ(Trace(), (std::vector<std::string>{"sys/Init.lua", "sys/Start", "GameManager.Start", "static/A", "static/B",
                                                     "GameManager.OnInitOK", "Update"}));
        // The framework's milestones, in the order the chain prints them.
        auto lines = capture.Texts();
        size_t at = 0;
        for (const char* milestone : {"GameManager.Awake", "Adjust environment at this time is: sandbox", "GameManager.Init",
                                      "GameManager.InitSdk", "GameManager.InitSdk finished!", "UpdateManager Init callback",
                                      // The SDK manager's start is the script host's first use.
                                      "SDKManager.Awake", "LUA: trace sys/Init.lua", "InitManagers finished", "version:",
                                      "GameManager.InitLua GameManager.OnInitOK", "LUA: trace GameManager.OnInitOK",
                                      "GameManager.InitLua finished!",
                                      "LUA: trace Update"}) {
            size_t found = IndexOf(lines, milestone, at);
            if (found == std::string::npos) {
                for (const auto& l : lines) std::cerr << "  | " << l << "\n";
            }
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << milestone;
            at = found;
        }
        EXPECT_FALSE(capture.Contains("Load Config Timeout"));
        EXPECT_EQ(engine::Application::targetFrameRate(), 30);
        EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
        EXPECT_EQ(ioo::gameManager()->CurrentHost()->name(), "1");
    }
}

TEST_F(StartupChain, TheVideoManagerIsAddedToTheGameManagerAndReachedThroughIoo) {
    ConsoleCapture capture;
    CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
    EXPECT_FALSE(capture.Contains("VideoManager is not part of this build"));
    ASSERT_NE(ioo::videoManager(), nullptr);
    EXPECT_EQ(&ioo::videoManager()->gameObject(), ioo::manager());
}

TEST_F(StartupChain, TheDownloadManagerIsOnTheGameManagerOrOnAnObjectOfItsOwn) {
    using Com::Vossa::Framework::Manager::DownloadManager;
    ConsoleCapture capture;
    CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
    EXPECT_FALSE(capture.Contains("DownloadManager is not part of this build"));
    DownloadManager* onManager = ioo::downloadManager();
    ASSERT_NE(onManager, nullptr);
    EXPECT_EQ(&onManager->gameObject(), ioo::manager());

    // Without "GameManager", one object of its own, the same one every time.
    ResetEngine();
    DownloadManager* own = ioo::downloadManager();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->gameObject().name(), "DownloadManager");
    EXPECT_EQ(ioo::downloadManager(), own);
}

// The host's notch and safe-area reports travel PlatformAdapter -> the manager start-up added ->
// the scripts' handlers; the kept safe area then answers without the host.
TEST_F(StartupChain, TheHostsNotchAndSafeAreaReportsReachTheScriptsThroughTheManager) {
    using Com::Vossa::Framework::Manager::PlatformUtilManager;
    ConsoleCapture capture;
    CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
    EXPECT_FALSE(capture.Contains("PlatformUtilManager is not part of this build"));
    PlatformUtilManager* utils = ioo::platformUtilManager();
    ASSERT_NE(utils, nullptr);
    EXPECT_EQ(&utils->gameObject(), ioo::manager());
    ScriptHost& host = *ioo::gameManager()->CurrentHost();
    host.DoString(R"(
HEARD = {}
local utils = Com.Vossa.Framework.Utils.ioo.platformUtilManager
utils.onNotch = function(s) HEARD[#HEARD + 1] = "notch " .. s end
utils.onSafeAreaChanged = function(s) HEARD[#HEARD + 1] = "safe " .. s end
)");
    host::Activity& activity = host::Activity::Current();
    ASSERT_TRUE(activity.Notify("setNotchCallback", R"({"notch":true})"));
    ASSERT_TRUE(activity.Notify("setSafeAreaCallback", R"({"top":47})"));
    engine::Engine::Step();
    std::vector<std::string> heard;
    if (auto values = host.TableValues("HEARD"))
        for (const auto& v : *values) heard.push_back(v.ToText());
    EXPECT_EQ(heard, (std::vector<std::string>{R"(notch {"notch":true})", R"(safe {"top":47})"}));
    activity.ClearCalls();
    host.DoString("SAFE = Com.Vossa.Framework.Utils.Platform.GetSafeArea()");
    EXPECT_EQ(host.GetValue("SAFE").ToText(), R"({"top":47})");
    EXPECT_TRUE(activity.CallsOf("getSafeArea").empty());

    // Without the manager the reports are dropped.
    engine::Destroy(*utils);
    engine::Engine::Step();
    ASSERT_TRUE(activity.Notify("setNotchCallback", "{}"));
    engine::Engine::Step();
    EXPECT_EQ(ioo::platformUtilManager(), nullptr);
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, "");
}

TEST_F(StartupChain, TheFirstRunPackManagerIsAddedInitialisedAndFoundThroughIoo) {
    using Com::Vossa::Framework::Manager::DownloadZipManager;
    ConsoleCapture capture;
    CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
    EXPECT_FALSE(capture.Contains("DownloadZipManager is not part of this build"));
    DownloadZipManager* packs = ioo::downloadZipManager();
    ASSERT_NE(packs, nullptr);
    EXPECT_EQ(&packs->gameObject(), ioo::manager());
    EXPECT_EQ(ioo::manager()->GetComponents<DownloadZipManager>().size(), 1u);
}

TEST_F(StartupChain, ConfigurationWaitTimesOutAfterTwoSecondsAndALateAnswerStillApplies) {
    // No config.cfg in the package: the host never answers.
    ConsoleCapture capture;
    CreateScene(true);
    const double start = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.Init"); }));
    const double waited = engine::Time::realtimeSinceStartup() - start;
    EXPECT_GE(waited, 2.0);
    EXPECT_LT(waited, 2.2);
    EXPECT_TRUE(capture.Contains(" error PlatformAdapter Load Config Timeout!"));
    EXPECT_EQ(GameConfig::ChannelID, 98);  // defaults

    // The answer arrives at 2.5 s: applied when it comes.
    engine::Engine::Advance(2.5 - (engine::Time::realtimeSinceStartup() - start));
    engine::SendMessage("PlatformAdapter", "OnReadFileBack", R"(config.cfg|{"ChannelID": 100})");
    engine::Engine::Step();
    EXPECT_EQ(GameConfig::ChannelID, 100);
}

TEST_F(StartupChain, ReloadsNameHostsByCount) {
    WriteAppFile("config.cfg", "{}");
    ConsoleCapture capture;
    GameManager& gm = CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));
    std::vector<std::string> names{gm.CurrentHost()->name()};
    for (int i = 0; i < 3; ++i) {
        gm.Reload();
        names.push_back(gm.CurrentHost()->name());
        EXPECT_EQ(Trace().back(), "GameManager.OnReload");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(StartupChain, DelayCallRunsOnceAfterItsDelayUnlessCancelled) {
    auto& go = engine::GameObject::Create("GameManager");
    GameManager& gm = *go.AddComponent<GameManager>();
    engine::Engine::Step();
    struct Case {
        const char* name;
        float delay;
        bool cancel;
        int frameExpected;  // frames after the call at which it ran; -1 never
    };
    const Case cases[] = {{"zero: next frame", 0.0f, false, 1}, {"half a second", 0.5f, false, 15}, {"cancelled", 0.1f, true, -1}};
    for (const auto& c : cases) {
        int ranAt = -1, calls = 0;
        int frame = 0;
        gm.DelayCall([&] { ranAt = frame, ++calls; }, c.delay);
        if (c.cancel) gm.CancelAllCall();
        for (frame = 1; frame <= 40; ++frame) engine::Engine::Step(1.0 / 30);
        EXPECT_EQ(ranAt, c.frameExpected) << c.name;
        EXPECT_EQ(calls, c.frameExpected < 0 ? 0 : 1) << c.name;
    }
    gm.DelayCall(nullptr, 0);  // a null callback schedules nothing
    engine::Engine::Step();
}

TEST_F(StartupChain, PauseBeforeAnyHostOnlyChangesTheFrameRate) {
    GameManager& gm = *engine::GameObject::Create("GameManager").AddComponent<GameManager>();
    engine::Engine::Step();
    engine::Engine::SetApplicationPause(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), 1);
    engine::Engine::SetApplicationPause(false);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(gm.CurrentHost(), nullptr);
    EXPECT_EQ(gm.luaIndex, 0);
}

TEST_F(StartupChain, QuitAppAsksOnceAndQuittingHidesTheHost) {
    WriteAppFile("config.cfg", "{}");
    ConsoleCapture capture;
    GameManager& gm = CreateScene(true);
    ASSERT_TRUE(StepUntil([&] { return capture.Contains("GameManager.InitLua finished!"); }));

    // The engine's quit callback: from here the locator hides the host, which still exists.
    gm.OnApplicationQuit();
    EXPECT_TRUE(gm.AppWillQuit());
    EXPECT_EQ(ioo::luaMgr(), nullptr);
    EXPECT_NE(gm.CurrentHost(), nullptr);
    EXPECT_EQ(Trace().back(), "OnApplicationQuit");

    // Without an SDK manager there is no exit dialog: the app quits at once.
    for (auto* sdk : gm.gameObject().GetComponents<Com::Vossa::Framework::Manager::SDKManager>()) engine::DestroyImmediate(*sdk);
    ASSERT_EQ(ioo::sdkManager(), nullptr);
    // Inside a frame, as a script's call would be: the second request finds the first in progress.
    bool pressedBetween = false;
    gm.DelayCall([&gm, &pressedBetween] {
        gm.QuitApp();
        pressedBetween = gm.PressedQuit;
        gm.QuitApp();
    }, 0);
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_TRUE(pressedBetween);
    EXPECT_TRUE(engine::Engine::HasQuit());
    auto texts = capture.Texts();
    // One quit for the two requests (the first line is the direct call above).
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& l) { return l.ends_with(" log OnApplicationQuit"); }), 2);
}

TEST_F(StartupChain, StoredLanguageDecidesTagAndServiceLanguage) {
    struct Case {
        int stored;  // 0: absent
        GameManager::LanguageType scene;
        GameManager::LanguageType expected;
        const char* tag;
        const char* serviceLanguage;  // "" when not set
    };
    using L = GameManager::LanguageType;
    const Case cases[] = {
        {0, L::None, L::English, "", ""},          {0, L::Thailand, L::Thailand, "thai", ""},
        {3, L::English, L::Indonesia, "indo", "en"}, {2, L::English, L::Thailand, "thai", "th"},
        {1, L::None, L::English, "", "en"},
    };
    for (const auto& c : cases) {
        ResetEngine();
        sdks::CustomerService::Reset();
        if (c.stored) engine::PlayerPrefs::SetInt(Const::AppPrefix + "lanType", c.stored);
        auto& go = engine::GameObject::Create("GameManager");
        go.SetActive(false);
        GameManager& gm = *go.AddComponent<GameManager>();
        gm.lanType = c.scene;
        go.SetActive(true);  // Awake applies the stored language
        EXPECT_EQ(gm.lanType, c.expected) << c.stored;
        EXPECT_EQ(gm.LanguageTag(), c.tag) << c.stored;
        EXPECT_EQ(sdks::CustomerService::Language(), c.serviceLanguage) << c.stored;
    }
}

TEST(GameManagerValues, SysTimeReadsBackAsWritten) {
    GameManager gm;
    for (int64_t ms : {int64_t{1700000000123}, int64_t{1}, int64_t{0}, int64_t{999}, int64_t{-5}}) {
        gm.SetSysTime(ms);
        EXPECT_EQ(gm.SysTime(), ms);
    }
}
