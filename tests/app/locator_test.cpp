// What the scripts reach through ioo beside the managers: the native-message receiver, the UI
// font and the script host, each followed when it is destroyed and replaced.
#include <string>

#include <gtest/gtest.h>

#include "app/AppUiTest.h"
#include "app/PlatformAdapter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

namespace Manager = Com::Vossa::Framework::Manager;

class Locator : public apptest::AppUiTest {
protected:
    void SetUp() override {
        AppUiTest::SetUp();
        AddTemplate("common/Fonts/droidfont.prefab", {{"name", "droidfont"}, {"components", {{{"type", "UIFont"}}}}});
        Boot();
        engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        Host().DoString("ioo = Com.Vossa.Framework.Utils.ioo");
    }
    // Through the game manager's own host: while the app quits the ports hand out none.
    std::string Eval(const std::string& expression) {
        Manager::ScriptHost& host = game_->LuaMgr();
        host.DoString("__result = tostring(" + expression + ")");
        return host.GetValue("__result").ToText();
    }
};

TEST_F(Locator, ScriptsReachTheAdapterTheFontAndTheHost) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"ioo.platformAdapter.gameObject.name", "PlatformAdapter"},
        {"ioo.platformAdapter.OnHttpBack", "nil"},  // the adapter's own members stay hidden
        {"ioo.globalFont.gameObject.name", "droidfont(Clone)"},
        {"ioo.globalFont == ioo.globalFont", "true"},
        {"ioo.luaMgr ~= nil", "true"},
        {"ioo.luaMgr.DoString", "nil"},  // a handle to test, nothing to call
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(Locator, DestroyedAndReplacedObjectsAreFoundAgain) {
    struct Case {
        const char* name;
        const char* getter;
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"adapter", "ioo.platformAdapter",
         [] {
             engine::Destroy(*engine::GameObject::Find("PlatformAdapter"));
             engine::Engine::Step();
             engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
         }},
        // The font's object goes; the next read loads the font again.
        {"font", "ioo.globalFont",
         [] {
             engine::Destroy(*engine::GameObject::Find("droidfont(Clone)"));
             engine::Engine::Step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = Eval(std::string(c.getter) + ":GetInstanceID()");
        c.replace();
        const std::string second = Eval(std::string(c.getter) + " and " + c.getter + ":GetInstanceID()");
        EXPECT_NE(second, "nil");
        EXPECT_NE(second, first);
    }
}

TEST_F(Locator, TheHostIsHiddenFromTheScriptsWhileTheAppQuits) {
    ASSERT_EQ(Eval("ioo.luaMgr ~= nil"), "true");
    game_->OnApplicationQuit();
    EXPECT_EQ(Eval("ioo.luaMgr"), "nil");
}

}  // namespace
