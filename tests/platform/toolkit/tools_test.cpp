// The toolkit's sound switch and sound recorder, and the registry of dynamic fonts.
#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "platform/engine/Application.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPlaySound.h"
#include "platform/toolkit/UITools.h"

using toolkit::Font;
using toolkit::UIFont;
using toolkit::UISoundPlayer;
using toolkit::UITools;

namespace {

class ToolsTest : public toolkit_test::ToolkitTest {};

TEST_F(ToolsTest, TheSoundSwitchSilencesEveryRequest) {
    Make("Camera").AddComponent<toolkit::UICamera>();
    auto& go = Make("OkButton");
    go.AddComponent<toolkit::UIButton>();
    auto* sound = go.AddComponent<toolkit::UIPlaySound>();
    sound->audioClip = "sfx/click";
    sound->volume = 0.5f;

    toolkit::UICamera::Tap(&go);
    ASSERT_EQ(UISoundPlayer::Instance().plays().size(), 1u);
    EXPECT_EQ(UISoundPlayer::Instance().plays()[0].clip, "sfx/click");
    EXPECT_FLOAT_EQ(UISoundPlayer::Instance().plays()[0].volume, 0.5f);
    EXPECT_EQ(UITools::PlaySound("sfx/other"), &UISoundPlayer::Instance());

    UITools::soundIsEnable = false;
    toolkit::UICamera::Tap(&go);
    EXPECT_EQ(UITools::PlaySound("sfx/other"), nullptr);  // no audio source
    EXPECT_EQ(UISoundPlayer::Instance().plays().size(), 2u);
    UITools::soundIsEnable = true;
    EXPECT_EQ(UITools::PlaySound(std::string()), nullptr);
    EXPECT_EQ(UITools::PlaySound(static_cast<const engine::Object*>(nullptr)), nullptr);
}

TEST_F(ToolsTest, AFontRebuildMarksTheFirstRegisteredFontOfThatName) {
    Font& droid = Font::Get("droidfont");
    Font& other = Font::Get("otherfont");
    auto makeFont = [&](const char* name, Font* wraps) {
        auto* f = Make(name).AddComponent<UIFont>();
        f->set_dynamicFont(wraps);
        return f;
    };
    UIFont* bitmap = makeFont("Bitmap", nullptr);  // not dynamic: never matched
    UIFont* first = makeFont("Droid1", &droid);
    UIFont* second = makeFont("Droid2", &droid);
    UIFont* third = makeFont("Other", &other);
    auto* label = Make("Label").AddComponent<toolkit::UILabel>();
    label->set_font(first);

    for (UIFont* f : {bitmap, first, second, third, first}) UITools::RegisterDynamicFont(f);
    UITools::RegisterDynamicFont(nullptr);
    EXPECT_EQ(UITools::registeredFonts(), (std::vector<UIFont*>{bitmap, first, second, third}));

    const int labelChanges = label->changeCount();
    Font::RequestRebuild(droid);
    EXPECT_EQ(first->changeCount(), 1);
    EXPECT_EQ(second->changeCount(), 0);
    EXPECT_EQ(third->changeCount(), 0);
    EXPECT_EQ(bitmap->changeCount(), 0);
    EXPECT_GT(label->changeCount(), labelChanges);  // its labels rebuild

    // Cleared: the subscription goes with the list.
    UITools::ClearDynamicFont();
    EXPECT_TRUE(UITools::registeredFonts().empty());
    Font::RequestRebuild(droid);
    EXPECT_EQ(first->changeCount(), 1);
    EXPECT_EQ(Font::textureRebuilt().size(), 0u);

    // Registering again subscribes again, once.
    UITools::RegisterDynamicFont(third);
    UITools::RegisterDynamicFont(second);
    EXPECT_EQ(Font::textureRebuilt().size(), 1u);
    Font::RequestRebuild(other);
    EXPECT_EQ(third->changeCount(), 1);
}

TEST_F(ToolsTest, FontsRegisterOnlyWhileTheApplicationRuns) {
    engine::Application::Quit();  // outside a frame: at once
    ASSERT_FALSE(engine::Application::isPlaying());
    auto* f = Make("Droid").AddComponent<UIFont>();
    f->set_dynamicFont(&Font::Get("droidfont"));
    UITools::RegisterDynamicFont(f);
    EXPECT_TRUE(UITools::registeredFonts().empty());
}

}  // namespace
