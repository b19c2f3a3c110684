// The game manager against the real UI manager, loaders and toolkit: the launch-failure repair,
// the UI camera's 16:9 viewport, the dynamic fonts it clears when it goes, the attribution SDK's
// object, and the SDK settings that the scene sets and the scripts never see.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/AppUiTest.h"
#include "content/BundleUtils.h"
#include "content/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Messages.h"
#include "platform/host/Activity.h"
#include "platform/sdks/Attribution.h"
#include "platform/sdks/CustomerService.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UITools.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "sdk/SDKManager.h"
#include "content/ZipPackUi.h"
#include "ui/MsgBox.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::MsgBox;
using Com::Vossa::Framework::Manager::GameManager;
using Com::Vossa::Framework::Manager::ScriptHost;
using Com::Vossa::Framework::Manager::UpdateManager;
using Com::Vossa::Framework::Utils::BundleUtils;
using testsupport::ConsoleCapture;

// Drives a real game manager on the UI fixture, frame by frame: a test puts the manager, the files
// or the screen in a known state, steps the engine until a box or layer is there, answers it and
// checks what changed. GameManagerApp boots the whole UI with templates for the boxes that the
// manager and the packs open. GameManagerSettings skips the UI fixture and loads a scene file,
// because its subject is how scene fields reach the component. The activity, the update manager
// and the SDK records are shared by the whole process, so the fixtures reset those they use on
// both sides of a test.
constexpr const char* kRepairText = "The game could not start. Repair it?";

// game_ is filled by AppUiTest::AddGameManager, so the tests may use it once SetUp is done. A test
// that quits the engine or destroys the manager must not touch it afterwards.
class GameManagerApp : public apptest::AppUiTest {
protected:
    // The order counts: the base fixture first, then clean singletons, then the templates, and
    // Boot only when the prefabs it may ask for are registered.
    void SetUp() override {
        AppUiTest::SetUp();
        host::Activity::Current().Reset();
        UpdateManager::Instance().Reset();
        AddTemplate("Prefabs/CommonPrefabs/BlackImg.prefab", uitest::LayerTree("BlackImg"));
        AddTemplate("Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab", uitest::MsgBoxTree("MsgBox_Ok_Cancel"));
        AddTemplate("Prefabs/CommonPrefabs/MsgBox_Ok.prefab", uitest::MsgBoxTree("MsgBox_Ok"));
        Boot();
        // This creates the GlobalString table itself. Tests that need more texts add fields to it,
        // which would be a Lua error if the table were not there. The text sits between single
        // quotes in the script, so kRepairText can hold no apostrophe.
        Host().DoString(std::string("GlobalString = { check_game_exception = '") + kRepairText + "' }");
    }
    // The singletons are emptied before the base fixture goes, so that neither update records nor
    // recorded host calls reach the next test.
    void TearDown() override {
        UpdateManager::Instance().Reset();
        host::Activity::Current().Reset();
        AppUiTest::TearDown();
    }
    // Returns a reference to the live camera, so a write to its rect changes what the manager's
    // Init works on.
    toolkit::UICamera& Camera() { return *ui_->UICamera(); }
};

// The cancel case runs first and must leave files, records, assets and scripts as they were; the
// ok case must change all of them. Writing each check as a comparison with c.ok tests both
// directions with the same lines.
TEST_F(GameManagerApp, AFailedLaunchAsksAndOnOkClearsTheContentAndReloads) {
    const fs::path updated = fs::path(BundleUtils::UpdateDataPath()) / "ui/a.bytes";
    const fs::path pending = fs::path(BundleUtils::TempCachePath()) / "update/filelist_tmp.txt";
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case c : {Case{"cancel", false}, Case{"ok", true}}) {
        SCOPED_TRACE(c.name);
        // The record has to be on disk before Init, which reads it; the assertion on Exist proves
        // that the entry was taken in, so its later absence means something.
        testsupport::Put(fs::path(BundleUtils::UpdateDataPath()) / "updatedfiles.txt", R"({"ui/a.bytes": ["00", 1]})");
        testsupport::Put(updated, "a");
        // The second file lies under the temporary cache path, so the repair is checked in both
        // folders and not just in the one with the updated content.
        testsupport::Put(pending, "{}");
        UpdateManager::Instance().Init([] {});
        ASSERT_TRUE(UpdateManager::Instance().Exist("ui/a.bytes"));
        // The recorded calls pile up over the loop. Without this the second case would also count
        // the setResLoaded call of the first.
        host::Activity::Current().ClearCalls();
        // A false flag sends the first TestLaunchSuccess down the failure path. PressedQuit starts
        // as true so that its reset by the answer can be seen.
        game_->isLaunchSuccess = false;
        game_->PressedQuit = true;
        // Kept as a copy of the name, since a reload puts another host in place of this one.
        const std::string hostBefore = game_->CurrentHost()->name();

        game_->forceLog = true;  // the two launch lines are ordinary log lines
        Debugger::SetFullLogging(true);
        ConsoleCapture console;
        game_->TestLaunchSuccess();
        game_->TestLaunchSuccess();  // the flag is set now: nothing more is shown
        // The layer and the box need some frames to open, so they are looked for only after these
        // steps.
        for (int i = 0; i < 5; ++i) engine::Engine::Step();
        EXPECT_TRUE(console.Contains(" log Launch Failed"));
        EXPECT_TRUE(console.Contains(" log Launch Success"));
        // Two calls of TestLaunchSuccess must add up to one setResLoaded and one box; a second of
        // either would mean that the flag was not honoured.
        EXPECT_EQ(host::Activity::Current().CallsOf("setResLoaded").size(), 1u);
        EXPECT_TRUE(ui_->HasLayer("BlackImg"));
        ASSERT_EQ(ui_->MsgBoxCount(), 1);
        engine::GameObject* box = ui_->TopMsgBox();
        EXPECT_EQ(box->FindChild("lblContent")->GetComponent<toolkit::UILabel>()->text(), kRepairText);
        // Something must be loaded at this point, or the later comparison with zero would say
        // nothing about the repair.
        ASSERT_GT(bm_->loadedAssetCount(), 0);

        if (c.ok) {
            box->GetComponent<MsgBox>()->OnOk();
        } else {
            box->GetComponent<MsgBox>()->OnCancel();
        }
        // This and the file, record and asset checks come before the next step, so they also pin
        // down that the answer does its work inside the call.
        EXPECT_FALSE(game_->PressedQuit) << "any answer ends the quit request";
        EXPECT_EQ(fs::exists(updated), !c.ok);
        EXPECT_EQ(fs::exists(pending), !c.ok);
        EXPECT_EQ(UpdateManager::Instance().Exist("ui/a.bytes"), !c.ok) << "the update records are forgotten";
        EXPECT_EQ(bm_->loadedAssetCount() == 0, c.ok) << "the bundle manager starts afresh";
        // Unlike the clearing, the script reload is given two frames before the host names are
        // compared.
        engine::Engine::Step();
        engine::Engine::Step();
        EXPECT_EQ(game_->CurrentHost()->name() != hostBefore, c.ok) << "the scripts are reloaded";
    }
}

// The packs' boxes have only OK; the back key closes one as OK, so the flow goes on instead of
// waiting on a box that is gone.
TEST_F(GameManagerApp, ThePacksBoxConfirmsOnOkAndOnTheBackKey) {
    // The back key entry ignores the box it is handed: the key goes through the UI manager, which
    // finds the top box itself, and a step lets the press be handled.
    const std::pair<const char*, std::function<void(MsgBox&)>> cases[] = {
        {"ok", [](MsgBox& box) { box.OnOk(); }},
        {"back key",
         [](MsgBox&) {
             Com::Vossa::Framework::Manager::UIManager::PressBackKey();
             engine::Engine::Step();
         }},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // Declared inside the loop, so each case counts from 0. The final check for exactly 1
        // catches a callback that was lost as well as one that ran twice.
        int confirmed = 0;
        ASSERT_TRUE(Com::Vossa::Framework::ZipPackUi::Get().ShowOkBox("the pack failed", [&] { ++confirmed; }));
        // Waits for the box for at most five frames and stops as soon as it is there; if it never
        // comes, the assertion below ends the test.
        for (int i = 0; i < 5 && ui_->MsgBoxCount() == 0; ++i) engine::Engine::Step();
        ASSERT_EQ(ui_->MsgBoxCount(), 1);
        engine::GameObject* box = ui_->TopMsgBox();
        EXPECT_EQ(box->FindChild("lblContent")->GetComponent<toolkit::UILabel>()->text(), "the pack failed");
        EXPECT_EQ(box->FindChild("lblTitle")->GetComponent<toolkit::UILabel>()->text(), "");
        answer(*box->GetComponent<MsgBox>());
        // The old box must be gone before the next case, whose own wait would otherwise end at
        // once on this one.
        for (int i = 0; i < 30 && ui_->MsgBoxCount() > 0; ++i) engine::Engine::Step();
        EXPECT_EQ(confirmed, 1);
    }
}

// The ok case has to stay last in the table, since it ends the engine and nothing can be asked
// after it.
TEST_F(GameManagerApp, TheExitDialogQuitsOnOkAndEveryOtherAnswerEndsTheQuitRequest) {
    Host().DoString("GlobalString.exit_game = 'Quit'; GlobalString.exit_game_confirm = 'Leave the game?'");
    auto* sdk = game_->gameObject().AddComponent<Com::Vossa::Framework::Manager::SDKManager>();
    sdk->Init();
    struct Case {
        const char* name;
        std::function<void(MsgBox&)> answer;
        bool quits;
    };
    // Here the back key counts as a refusal, whereas in the packs' box, which has no cancel, it
    // confirms.
    const Case cases[] = {
        {"cancel", [](MsgBox& box) { box.OnCancel(); }, false},
        {"back key",
         [](MsgBox&) {
             Com::Vossa::Framework::Manager::UIManager::PressBackKey();
             engine::Engine::Step();
         },
         false},
        {"ok", [](MsgBox& box) { box.OnOk(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_->QuitApp();
        for (int i = 0; i < 5 && ui_->MsgBoxCount() == 0; ++i) engine::Engine::Step();
        game_->QuitApp();  // a request under way: asked once
        engine::Engine::Step();
        ASSERT_EQ(ui_->MsgBoxCount(), 1);
        EXPECT_TRUE(game_->PressedQuit);
        engine::GameObject* box = ui_->TopMsgBox();
        EXPECT_EQ(box->FindChild("lblTitle")->GetComponent<toolkit::UILabel>()->text(), "Quit");
        EXPECT_EQ(box->FindChild("lblContent")->GetComponent<toolkit::UILabel>()->text(), "Leave the game?");
        c.answer(*box->GetComponent<MsgBox>());
        // Read straight after the answer: cancel and the back key must leave the engine running,
        // and OK must have quit it within the call.
        EXPECT_EQ(engine::Engine::HasQuit(), c.quits);
        if (c.quits) break;  // the quit destroyed the scene, the game manager with it
        EXPECT_FALSE(game_->PressedQuit) << "any answer ends the quit request";
        for (int i = 0; i < 30 && ui_->MsgBoxCount() > 0 && !c.quits; ++i) engine::Engine::Step();
    }
}

// The area kept is upright, 9 wide to 16 high, and centred. On 1536x2048 the width that fits is
// 2048 * 9 / 16 = 1152, which is 0.75 of the screen, leaving 0.125 on each side. On 1080x2340 the
// height that fits is 1080 * 16 / 9 = 1920, which is 0.8205 of the screen, leaving 0.0897 above
// and below.
TEST_F(GameManagerApp, TheUICameraTakesThe16To9ViewportUnlessTheWideBackgroundIsOn) {
    struct Case {
        int width, height;
        bool wideBackground;
        toolkit::Rect viewport;
    };
    const Case cases[] = {
        {1536, 2048, false, {0.125f, 0, 0.75f, 1}},
        {1080, 2340, false, {0, 0.0897f, 1, 0.8205f}},
        {1536, 2048, true, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.wideBackground ? " wide" : ""));
        engine::Screen::SetResolution(c.width, c.height);
        game_->iPadBg = c.wideBackground;
        // Back to the full screen before each Init, so that a viewport from the case before cannot
        // pass for the result of this one.
        Camera().rect = {0, 0, 1, 1};
        game_->Init();
        const toolkit::Rect got = Camera().rect;
        // The table is rounded to four places, so the comparison needs a tolerance: 210 / 2340 is
        // 0.08974, not 0.0897.
        EXPECT_NEAR(got.x, c.viewport.x, 1e-4);
        EXPECT_NEAR(got.y, c.viewport.y, 1e-4);
        EXPECT_NEAR(got.width, c.viewport.width, 1e-4);
        EXPECT_NEAR(got.height, c.viewport.height, 1e-4);
    }
}

TEST_F(GameManagerApp, DestroyingTheGameManagerClearsTheDynamicFonts) {
    auto* font = engine::GameObject::Create("Font").AddComponent<toolkit::UIFont>();
    font->set_dynamicFont(&toolkit::Font::Get("droidfont"));
    toolkit::UITools::RegisterDynamicFont(font);
    // Exactly one font must be registered first, or the empty list at the end would prove nothing.
    ASSERT_EQ(toolkit::UITools::registeredFonts().size(), 1u);
    engine::Destroy(game_->gameObject());
    // Destroy is given a frame to take effect before the list is read.
    engine::Engine::Step();
    EXPECT_TRUE(toolkit::UITools::registeredFonts().empty());
}

// The message finds its receiver by the texts of the object name and the method name. The test
// creates no such object, so the booted game must have made it, and renaming either side breaks
// the link without a build error.
TEST_F(GameManagerApp, TheAttributionObjectHearsTheSdksMessages) {
    ConsoleCapture console;
    engine::SendMessage("Adjust", "OnDeferredDeeplink", "vossa://promo/7");
    engine::Engine::Step();
    EXPECT_TRUE(console.Contains("Adjust deferred deeplink URL: vossa://promo/7"));
}

// Stands on the plain engine fixture, because the scene file brings its own game manager and a
// second one from the UI fixture would blur which of them started the SDKs.
class GameManagerSettings : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdks::Attribution::Reset();
        sdks::CustomerService::Reset();
    }
    // The engine goes first, taking the scene's objects with it; after that the flag and the SDK
    // records can be cleared with nothing left to write to them.
    void TearDown() override {
        engine::Engine::Reset();
        Debugger::SetGameManagerExists(false);
        sdks::Attribution::Reset();
        sdks::CustomerService::Reset();
        EngineTest::TearDown();
    }
};

// The first half follows the values from the scene file into the started SDKs, the second tries to
// read and write each of them from Lua. The numbers differ from field to field, so a mix-up shows:
// info4 has to arrive as 44.
TEST_F(GameManagerSettings, TheSceneSetsTheSdkSecretsAndTheScriptsNeverSeeThem) {
    WriteAppFile("scene.json", R"([{"name": "GameManager", "components": [{"type": "Com.Vossa.Framework.Manager.GameManager",
        "fields": {"attributionAppToken": "tok123456789", "attributionSecretId": 7, "attributionSecretInfo1": 11,
                   "attributionSecretInfo2": 22, "attributionSecretInfo3": 33, "attributionSecretInfo4": 44,
                   "attributionLaunchEventToken": "lnch01", "customerServiceAppKey": "CS_KEY",
                   "customerServiceDomain": "cs.invalid", "customerServiceAppId": "cs_app"}}]}])");
    std::string error;
    // No step follows the load, so the SDKs must have been started by the time LoadScene returns.
    ASSERT_TRUE(engine::Engine::LoadScene(appFolder_ / "scene.json", &error)) << error;

    // The framework's own code reads them.
    const sdks::AttributionConfig started = sdks::Attribution::StartedConfig();
    EXPECT_EQ(started.appToken, "tok123456789");
    EXPECT_EQ(started.secret.secretId, 7);
    EXPECT_EQ(started.secret.info4, 44);
    const auto launch = sdks::Attribution::Record().CallsOf("trackEvent");
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0].args[0], "lnch01");
    const auto init = sdks::CustomerService::Record().CallsOf("init");
    ASSERT_EQ(init.size(), 1u);
    // The record shows a placeholder where the app key was passed, so the real key is checked on
    // the component at the end of the test instead.
    EXPECT_EQ(init[0].args, (std::vector<std::string>{"<key>", "cs.invalid", "cs_app"}));

    GameManager* gm = engine::GameObject::Find("GameManager")->GetComponent<GameManager>();
    ScriptHost& host = gm->LuaMgr();
    // gm is a Lua global on purpose: the chunks in the loop are run one by one and could not see a
    // local of this one.
    host.DoString("gm = Com.Vossa.Framework.Utils.ioo.gameManager");
    for (const char* name : {"attributionAppToken", "attributionSecretId", "attributionSecretInfo1", "attributionSecretInfo2",
                             "attributionSecretInfo3", "attributionSecretInfo4", "attributionLaunchEventToken",
                             "customerServiceAppKey", "customerServiceDomain", "customerServiceAppId"}) {
        SCOPED_TRACE(name);
        // A field unknown to the scripts reads as nil, which tostring makes the text "nil".
        // Assigning to it raises an error, which pcall turns into false instead of ending the
        // chunk.
        host.DoString(std::string("read = tostring(gm.") + name + ") written = pcall(function() gm." + name + " = 1 end)");
        EXPECT_EQ(host.GetValue("read").ToText(), "nil");
        EXPECT_FALSE(host.GetValue("written").AsBool());
    }
    // The scripts tried to write 1 to each field; the values from the scene must still stand, 7
    // for the secret id.
    EXPECT_EQ(gm->customerServiceAppKey, "CS_KEY");
    EXPECT_EQ(gm->attributionSecretId, 7);
}

TEST_F(GameManagerApp, TheDownloadScreenComesFromTheTemplateOfTheLanguageUnderGui) {
    // The root is named Screen and scaled by 2 so that the checks below can see the new name and
    // the scale set back to 1.
    const std::string tree = R"({"name": "Screen", "transform": {"scale": [2, 2, 2]}, "components": [{"type": "ZipSceneCtrl"}],
        "children": [{"name": "ZipGamePanel", "children": [{"name": "ZipPlayerModel_Manga",
            "children": [{"name": "lblMangaTip", "components": [{"type": "UILabel"}]}]}]}]})";
    WriteAppFile("Resources/Prefabs/ZipSceneCtrl.prefab", tree);
    WriteAppFile("Resources/Prefabs/ZipSceneCtrl_thai.prefab", tree);
    Host().DoString("GlobalString.update_manga_tips = 'comic'; GlobalString.update_manga_tips_thai = 'comic (thai)'");
    struct Case {
        GameManager::LanguageType language;
        const char* tip;
    };
    // English uses the template and the text without a suffix, Thailand those ending in _thai.
    // Both templates hold the same tree, so it is the tip that tells the cases apart.
    for (const Case c : {Case{GameManager::LanguageType::English, "comic"}, Case{GameManager::LanguageType::Thailand, "comic (thai)"}}) {
        SCOPED_TRACE(c.tip);
        game_->lanType = c.language;
        engine::Component* screen = Com::Vossa::Framework::ZipPackUi::Get().CreateUpdateZipPanel();
        ASSERT_NE(screen, nullptr);
        engine::GameObject& go = screen->gameObject();
        EXPECT_EQ(go.name(), "ZipSceneCtrl");
        EXPECT_EQ(go.transform().parent(), &engine::GameObject::Find("GUI")->transform());
        EXPECT_FLOAT_EQ(go.transform().localScale.x, 1);
        EXPECT_EQ(go.FindChild("ZipGamePanel/ZipPlayerModel_Manga/lblMangaTip")->GetComponent<toolkit::UILabel>()->text(), c.tip);
        // The screen is removed and a frame passed, so the next case does not start with two of
        // them under GUI.
        engine::Destroy(go);
        engine::Engine::Step();
    }
}

}  // namespace
