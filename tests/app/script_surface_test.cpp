// What the scripts see of the core classes: the log facade, configuration, constants, the game manager.
#include <gtest/gtest.h>

#include "core/Const.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "app/GameManager.h"
#include "core/ScriptHost.h"
#include "platform/engine/GameObject.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using Com::Vossa::Framework::Manager::GameManager;
using testsupport::ConsoleCapture;

namespace {

class ScriptSurface : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameConfig::ResetToDefaults(false);
        auto& go = engine::GameObject::Create("GameManager");
        go.SetActive(false);
        gm_ = go.AddComponent<GameManager>();
        go.SetActive(true);
    }
    void TearDown() override {
        engine::Engine::Reset();
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
        EngineTest::TearDown();
    }
    std::string Run(const std::string& expression) {
        auto& host = gm_->LuaMgr();
        host.DoString("__result = tostring(" + expression + ")");
        return host.GetValue("__result").ToText();
    }
    GameManager* gm_ = nullptr;
};

}  // namespace

TEST_F(ScriptSurface, ReadsAndWritesCoreValues) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"GameConfig.ChannelID", "98"},
        {"GameConfig.httpTimeout", "5"},
        {"GameConfig.IsVossaSDK", "false"},
        {"GameConfig.ZipUrl", "nil"},  // not visible to the scripts
        {"Com.Vossa.Framework.Utils.Const.AppPrefix", "Fenwaxbrookdale_"},
        {"Com.Vossa.Framework.Utils.Const.GameFrameRate", "30"},
        {"Com.Vossa.Framework.Manager.GameManager.LanguageType.Indonesia", "3"},
        {"Com.Vossa.Framework.Utils.ioo.gameManager.lanType", "1"},
        {"Com.Vossa.Framework.Utils.ioo.gameManager.LanguageTag", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(c.expression), c.expected) << c.expression;

    gm_->LuaMgr().DoString("GameConfig.ChannelID = 101; Com.Vossa.Framework.Utils.ioo.gameManager.SysTime = 1700000000123");
    EXPECT_EQ(GameConfig::ChannelID, 101);
    EXPECT_EQ(gm_->SysTime(), 1700000000123);
}

TEST_F(ScriptSurface, ScriptsLogThroughTheFacade) {
    auto& host = gm_->LuaMgr();
    ConsoleCapture capture;
    host.DoString(R"(
        Debugger.Log("hidden {0}", false, 1)
        Debugger.Log("shown {0} {1}", true, 2, true)
        Debugger.LogWarning("warn {0}", {7})
        Debugger.LogError("err {0}{1}", "a", nil)
        Debugger.LogError("plain {0}")
    )");
    auto lines = capture.Texts();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(" log shown 2 True"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" warning warn 7"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(" error err a"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(" error plain {0}"), std::string::npos) << lines[3];
}
