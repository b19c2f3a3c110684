// Tweens on the virtual clock: progress by method and style, delay and time scale, direction,
// finishing, and the values each tween drives.
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UISprite.h"

using engine::Engine;
using toolkit::Color;
using toolkit::TweenAlpha;
using toolkit::UITweener;
using toolkit::Vector3;

namespace {

class TweenTest : public toolkit_test::ToolkitTest {};

// Takes colours like a renderer group does.
class Tinted : public engine::Component, public toolkit::ColorTarget {
public:
    Color c{0, 0, 0, 0};
    Color tweenColor() const override { return c; }
    void set_tweenColor(Color v) override { c = v; }
};

TEST_F(TweenTest, ProgressByMethodAndStyle) {
    struct Case {
        const char* name;
        UITweener::Method method;
        UITweener::Style style;
        std::vector<float> alphas;  // after each frame of 0.25 s
        bool finishes;
    };
    const Case cases[] = {
        {"linear once", UITweener::Method::Linear, UITweener::Style::Once, {0.25f, 0.5f, 0.75f, 1, 1}, true},
        {"ease in", UITweener::Method::EaseIn, UITweener::Style::Once, {0.0625f, 0.25f, 0.5625f, 1}, true},
        {"ease out", UITweener::Method::EaseOut, UITweener::Style::Once, {0.4375f, 0.75f, 0.9375f, 1}, true},
        {"loop", UITweener::Method::Linear, UITweener::Style::Loop, {0.25f, 0.5f, 0.75f, 1, 0.25f}, false},
        {"ping-pong", UITweener::Method::Linear, UITweener::Style::PingPong, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& go = Make(c.name);
        auto* sprite = go.AddComponent<toolkit::UISprite>();
        auto* tween = go.AddComponent<TweenAlpha>();
        tween->from = 0;
        tween->to = 1;
        tween->duration = 1;
        tween->method = c.method;
        tween->style = c.style;
        int finished = 0;
        tween->onFinished.Add([&] {
            ++finished;
            EXPECT_EQ(UITweener::current, tween);
            EXPECT_FALSE(tween->enabled());
        });
        for (float expected : c.alphas) {
            Engine::Step(0.25);
            EXPECT_NEAR(sprite->alpha(), expected, 1e-5);
        }
        EXPECT_EQ(finished, c.finishes ? 1 : 0);
        EXPECT_EQ(tween->enabled(), !c.finishes);
        EXPECT_EQ(UITweener::current, nullptr);
        engine::DestroyImmediate(go);
    }
}

TEST_F(TweenTest, DelayAndTimeScale) {
    auto& go = Make("Panel");
    auto* panel = go.AddComponent<toolkit::UIPanel>();
    auto* tween = go.AddComponent<TweenAlpha>();
    tween->from = 1;
    tween->to = 0;
    tween->delay = 0.5f;
    Engine::Step(0.25);  // starts the delay
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(panel->alpha(), 1);
    Engine::Step(0.25);  // 0.5 s after the start: runs
    EXPECT_FLOAT_EQ(panel->alpha(), 0.75f);

    // Scaled time stands still at time scale 0; unscaled time does not.
    engine::Time::set_timeScale(0);
    tween->ignoreTimeScale = false;
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(panel->alpha(), 0.75f);
    tween->ignoreTimeScale = true;
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(panel->alpha(), 0.5f);
}

TEST_F(TweenTest, ReverseResetAndRestartFromTheFinishHandler) {
    auto& go = Make("Item");
    auto* tween = go.AddComponent<toolkit::TweenScale>();
    tween->from = {1, 1, 1};
    tween->to = {2, 2, 2};
    tween->duration = 0.5f;
    Engine::Advance(0.5, 0.25);
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 2);
    EXPECT_FALSE(tween->enabled());

    tween->PlayReverse();
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 1.5f);
    Engine::Step(0.25);
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 1);
    EXPECT_FALSE(tween->enabled());

    tween->PlayForward();
    tween->ResetToBeginning();
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 1);
    EXPECT_FLOAT_EQ(tween->tweenFactor(), 0);

    // A finish handler may play the tween again (a toast's fade starting over, say).
    int runs = 0;
    tween->onFinished.Set([&] {
        if (++runs < 2) {
            UITweener::current->ResetToBeginning();
            UITweener::current->PlayForward();
        }
    });
    Engine::Advance(1.5, 0.25);
    EXPECT_EQ(runs, 2);
}

TEST_F(TweenTest, BeginStartsFromTheCurrentValue) {
    auto& go = Make("Toast");
    go.transform().localPosition = {0, 10, 5};
    auto* move = toolkit::TweenPosition::Begin(go, 1, {0, 110, 5});
    EXPECT_EQ(move->from, (Vector3{0, 10, 5}));
    Engine::Step(0.5);
    EXPECT_NEAR(go.transform().localPosition.y, 60, 1e-4);
    // Begin again on the same object reuses the tween and starts over from where it is.
    EXPECT_EQ(toolkit::TweenPosition::Begin(go, 1, {0, 0, 5}), move);
    EXPECT_NEAR(move->from.y, 60, 1e-4);

    // A zero duration applies the end at once and leaves the tween off.
    auto* now = toolkit::TweenScale::Begin(go, 0, {3, 3, 3});
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 3);
    EXPECT_FALSE(now->enabled());
}

TEST_F(TweenTest, ColourTweenTargets) {
    auto& widgetGo = Make("Widget");
    auto* sprite = widgetGo.AddComponent<toolkit::UISprite>();
    toolkit::TweenColor::Begin(widgetGo, 0, {1, 0, 0, 1});
    EXPECT_EQ(sprite->color(), (Color{1, 0, 0, 1}));

    auto& groupGo = Make("Group");
    auto* group = groupGo.AddComponent<Tinted>();
    auto* tween = toolkit::TweenColor::Begin(groupGo, 1, {0, 1, 0, 1});
    EXPECT_EQ(tween->from, (Color{0, 0, 0, 0}));
    Engine::Step(0.5);
    EXPECT_NEAR(group->c.g, 0.5f, 1e-5);

    auto& bareGo = Make("Bare");
    auto* bare = bareGo.AddComponent<toolkit::TweenColor>();
    EXPECT_EQ(bare->value(), Color::Black());
    bare->set_value({1, 1, 1, 1});  // nothing to colour
    EXPECT_EQ(bare->value(), Color::Black());
}

}  // namespace
