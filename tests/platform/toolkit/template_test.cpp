// Templates carry toolkit components with their fields: a dialog template from the fixture app
// folder, loaded through the engine's resources, and the type names the scripts know.
#include <gtest/gtest.h>

#include <string>

#include "ToolkitTest.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/TypewriterEffect.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIInput.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIPlaySound.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UISprite.h"
#include "platform/toolkit/UITools.h"
#include "support/ConsoleCapture.h"

using engine::GameObject;
using namespace toolkit;

namespace {

class TemplateTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        engine::AppSettings settings;
        settings.appFolder = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/toolkit";
        ResetEngine(settings);
    }
};

TEST_F(TemplateTest, ADialogTemplateCarriesToolkitComponentsWithTheirFields) {
    testsupport::ConsoleCapture console;
    engine::Prefab* prefab = engine::Resources::LoadPrefab("Prefabs/Dialog");
    ASSERT_NE(prefab, nullptr);
    GameObject* dialog = engine::Instantiate(*prefab);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(console.Contains("skipped")) << "every field and component is known";

    auto* panel = dialog->GetComponent<UIPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->depth(), 12);
    EXPECT_EQ(panel->clipping(), Clipping::SoftClip);
    EXPECT_EQ(panel->finalClipRegion(), (Vector4{5, -5, 400, 200}));
    EXPECT_EQ(panel->clipSoftness(), (Vector2{10, 10}));
    auto* scale = dialog->GetComponent<TweenScale>();
    EXPECT_FALSE(scale->enabled());
    EXPECT_EQ(scale->from, (Vector3{0.8f, 0.8f, 1}));
    EXPECT_FLOAT_EQ(scale->duration, 0.25f);
    EXPECT_EQ(scale->method, UITweener::Method::EaseOut);

    auto* title = dialog->FindChild("lblTitle")->GetComponent<UILabel>();
    EXPECT_EQ(title->text(), "Notice\nplease read");
    EXPECT_EQ(title->width(), 11 * 12);  // "please read" at 24 px
    EXPECT_EQ(title->height(), 48);
    EXPECT_EQ(title->color(), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(title->panel(), panel);
    EXPECT_EQ(dialog->FindChild("lblContent")->GetComponent<TypewriterEffect>()->charsPerSecond, 30);
    EXPECT_EQ(dialog->FindChild("lblContent")->GetComponent<UILabel>()->overflowMethod(), Overflow::ClampContent);

    GameObject* ok = dialog->FindChild("btnOk");
    auto* sprite = ok->GetComponent<UISprite>();
    EXPECT_EQ(sprite->spriteName(), "btn_ok");
    EXPECT_EQ(sprite->width(), 160);
    EXPECT_EQ(sprite->pivot(), Pivot::Center);
    auto* button = ok->GetComponent<UIButton>();
    EXPECT_EQ(button->tweenTarget.Get(*button), ok);
    EXPECT_FLOAT_EQ(button->clickInterval, 1.0f);
    EXPECT_EQ(button->pressed, (Color{0.5f, 0.5f, 0.5f, 1}));

    auto* input = dialog->FindChild("Input")->GetComponent<UIInput>();
    EXPECT_EQ(input->label.Get(*input), dialog->FindChild("Input/Text")->GetComponent<UILabel>());
    EXPECT_EQ(input->defaultText, "Your name");
    EXPECT_EQ(input->characterLimit, 8);

    GameObject* list = dialog->FindChild("List");
    EXPECT_EQ(list->GetComponent<UIScrollView>()->movement, UIScrollView::Movement::Vertical);
    EXPECT_FLOAT_EQ(list->GetComponent<UIScrollView>()->momentumAmount, 50);
    auto* grid = list->GetComponent<UIGrid>();
    EXPECT_EQ(grid->sorting, UIGrid::Sorting::Numeric);
    EXPECT_EQ(UIPanel::list().front(), panel);  // depth 12 before 15

    // At the first frame the grid stacks "9" (100 high) above "10" (40 high).
    engine::Engine::Step();
    EXPECT_FLOAT_EQ(list->FindChild("9")->transform().localPosition.y, -50);
    EXPECT_FLOAT_EQ(list->FindChild("10")->transform().localPosition.y, -120);

    // The button's sound is the template's.
    Make("Camera").AddComponent<UICamera>();
    UICamera::Tap(ok);
    ASSERT_EQ(UISoundPlayer::Instance().plays().size(), 1u);
    EXPECT_EQ(UISoundPlayer::Instance().plays()[0].clip, "sfx/ok");
}

TEST_F(TemplateTest, ScriptsAndTemplatesFindTheToolkitTypesByTheirShortNames) {
    const char* components[] = {"UIRoot",         "UICamera",        "UIPanel",      "UIWidget",        "UILabel",       "UISprite",
                                "UITexture",      "UIButton",        "UIEventListener", "UIInput",      "TypewriterEffect", "UIScrollView",
                                "UIDragScrollView", "SpringPanel",   "UIGrid",       "TweenAlpha",      "TweenPosition", "TweenScale",
                                "TweenColor",     "UIPlaySound",     "UIFont",       "UIProgressBar",   "UISlider",      "UIDragDropItem",
                                "UIDragDropContainer"};
    auto& go = Make("Holder");
    for (const char* name : components) {
        const engine::TypeInfo* t = engine::TypeRegistry::Global().FindByFullName(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->scriptVisible) << name;
        EXPECT_NE(go.AddComponent(name), nullptr) << name;
        EXPECT_NE(go.GetComponent(name), nullptr) << name;
    }
    // Bases and utilities: found by name, not added as components.
    for (const char* name : {"UIRect", "UITweener", "UITools", "Toolkit.Font"}) {
        const engine::TypeInfo* t = engine::TypeRegistry::Global().FindByFullName(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_FALSE(t->addComponent) << name;
    }
    // A script setting a toolkit static goes through the registry.
    const engine::TypeInfo* tools = engine::TypeRegistry::Global().FindByFullName("UITools");
    const engine::PropertyInfo* sound = tools->FindProperty("soundIsEnable");
    ASSERT_NE(sound, nullptr);
    sound->Set(nullptr, engine::Variant(false));
    EXPECT_FALSE(UITools::soundIsEnable);
}

}  // namespace
