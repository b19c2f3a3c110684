// The animated widgets on real objects and the engine's clock: frame animation, counting labels,
// countdown and progress fills, the animator command buffer and the animation player.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Material.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Texture.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UITexture.h"
#include "ui/AnimatedWidgets.h"

using namespace uitest;

namespace {

// Boots the managers without any layer; each test builds its own small objects and adds the widget
// under test.
class Widgets : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        Boot();
    }
    engine::GameObject& Make(const std::string& name) { return engine::GameObject::Create(name); }
};

// Four frames from textures; which frame the renderer shows after each step.
class Frames : public Widgets {
public:
    // Builds four frames of 0.2 s each, with the same pause passed for both pause arguments, and
    // starts playing. def is the default frame and times the number of cycles before the pause.
    SpriteAnim& Build(int def, int times, float pause) {
        engine::GameObject& go = Make("Anim");
        go.AddComponent<engine::SpriteRenderer>();
        textures_.clear();
        // Frame i gets a texture 8 + i wide, so the width of the sprite on screen reveals its
        // index.
        for (int i = 0; i < 4; ++i) textures_.push_back(std::make_unique<engine::Texture2D>(8 + i, 8));
        SpriteAnim& anim = *go.AddComponent<SpriteAnim>();
        std::vector<engine::Object*> objs;
        // The animation receives plain pointers, while textures_ keeps ownership. The next Build()
        // frees these textures, so a test works with one animation at a time.
        for (auto& t : textures_) objs.push_back(t.get());
        // The floats are x and y offsets in pairs, one pair per frame, with x equal to the frame's
        // index.
        anim.Init(objs, std::vector<float>{0, 0, 1, 0, 2, 0, 3, 0}, def, 0.2f, times, pause, pause);
        anim.Play();
        return anim;
    }
    // Turns the sprite's width back into the index, so 10 means frame 2; -1 stands for no sprite
    // at all.
    int Shown(const SpriteAnim& anim) const {
        engine::Sprite* s = anim.render->sprite();
        return s ? s->width() - 8 : -1;
    }
    // The frame shown after each 0.2 s step.
    std::vector<int> Walk(SpriteAnim& anim, int steps) {
        std::vector<int> out;
        for (int i = 0; i < steps; ++i) {
            // One step equals one frame time, so every step moves the animation on by a single
            // frame.
            engine::Engine::Step(0.2);
            out.push_back(Shown(anim));
        }
        return out;
    }
    std::vector<std::unique_ptr<engine::Texture2D>> textures_;
};

TEST_F(Frames, CyclesTheGivenTimesAndRestsOnTheDefaultFrame) {
    struct Case {
        const char* name;
        int def;
        std::vector<int> shown;
    };
    // Frame 0 is already showing when playing starts, so the first step shows 1. Two cycles of
    // four frames take eight steps, and the last two steps show the resting frame.
    for (const Case& c : {Case{"default 0", 0, {1, 2, 3, 0, 1, 2, 3, 0, 0, 0}},
                          // A default frame outside the frames counts as the first, so the cycles still end.
                          Case{"default out of range", 7, {1, 2, 3, 0, 1, 2, 3, 0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        SpriteAnim& anim = Build(c.def, 2, 0);
        EXPECT_EQ(Walk(anim, 10), c.shown);
        EXPECT_FALSE(anim.isPlaying);
        // Frame 0 has x offset 0; any other value would mean that the offset of a later frame was
        // left behind.
        EXPECT_EQ(anim.transform().localPosition.x, 0.f);
        engine::Destroy(anim.gameObject());
    }
}

TEST_F(Frames, RestartsAfterItsPauseButNotAfterStop) {
    SpriteAnim& anim = Build(0, 1, 0.5f);
    EXPECT_EQ(Walk(anim, 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(anim.isPlaying);
    // 0.6 s outlasts the pause of 0.5 s, so the animation must have started again by itself.
    engine::Engine::Advance(0.6);
    EXPECT_TRUE(anim.isPlaying);  // the pause is over
    EXPECT_EQ(Walk(anim, 4).back(), 0);
    anim.Stop();
    // The second run has ended and another restart was due after 0.5 s. Waiting twice that long
    // shows that Stop() cancelled it.
    engine::Engine::Advance(1.0);
    EXPECT_FALSE(anim.isPlaying);
    EXPECT_EQ(Shown(anim), 0);
    anim.Clear();
    EXPECT_EQ(anim.render->sprite(), nullptr);
    EXPECT_EQ(anim.totalFrame, 0);
}

TEST_F(Widgets, CountingLabelCountsFromTheNumberItLastShowed) {
    engine::GameObject& go = Make("Count");
    auto* label = go.AddComponent<toolkit::UILabel>();
    // The label already shows 10 when the counting component is added, and that is the number the
    // first count starts from.
    label->set_text("10");
    UILabelEx& count = *go.AddComponent<UILabelEx>();
    int finished = 0;
    // The first argument is the change, not the target: from 10, a change of 5 ends at 15. Halfway
    // the value is 12.5 and the label shows 12.
    count.SetProgressText(5, 1, [&] { ++finished; }, std::nullopt);
    engine::Engine::Advance(0.5);
    EXPECT_EQ(label->text(), "12");
    engine::Engine::Advance(0.6);
    EXPECT_EQ(label->text(), "15");
    EXPECT_EQ(finished, 1);
    // A format with text around the number: the next count still starts at 15.
    count.SetProgressText(5, 1, nullptr, std::string("Gold {0}!"));
    engine::Engine::Advance(1.1);
    EXPECT_EQ(label->text(), "Gold 20!");
    EXPECT_EQ(count.value(), 20);
    // This count was given a null callback, yet the counter rose: the callback of the earlier call
    // stays in place until a new one replaces it.
    EXPECT_EQ(finished, 2);
    // Stopped part way: the bare target.
    count.SetProgressText(-10, 1, nullptr, std::nullopt);
    engine::Engine::Advance(0.3);
    // The target is 20 - 10 = 10. Stopping jumps straight to it and also reports the end, which
    // makes the third call of the callback.
    count.StopProgressAnimate();
    EXPECT_EQ(label->text(), "10");
    EXPECT_EQ(finished, 3);
    // With no change there is nothing to count, so the callback runs inside the call, without an
    // engine step.
    count.SetProgressText(0, 1, [&] { ++finished; }, std::nullopt);
    EXPECT_EQ(finished, 4);
}

TEST_F(Widgets, CountdownFillRunsForTheTimeItIsGiven) {
    struct Case {
        float start, end, time;
        float at1s;  // the fill after one second
        double doneAfter;
    };
    // The fill moves in a straight line: from 1 to 0 in 2 s it stands at 0.5 after one second, and
    // from 0.8 to 0.2 in 3 s at 0.6. doneAfter adds 0.05 s to the running time to cover the last
    // step.
    for (const Case c : {Case{1, 0, 2, 0.5f, 2.05}, Case{0.8f, 0.2f, 3, 0.6f, 3.05}}) {
        SCOPED_TRACE(c.time);
        engine::GameObject& go = Make("CD");
        auto* tex = go.AddComponent<toolkit::UITexture>();
        UICDSlider& cd = *go.AddComponent<UICDSlider>();
        // One step lets the new component start before the countdown is given to it.
        engine::Engine::Step();
        int done = 0;
        cd.StartCD(c.start, c.end, c.time, [&] { ++done; });
        engine::Engine::Advance(1.0);
        EXPECT_NEAR(tex->fillAmount(), c.at1s, 0.02f);
        cd.m_isPause = true;
        // Five seconds are more than either row has left, so a countdown that kept running would
        // finish here.
        engine::Engine::Advance(5);
        EXPECT_EQ(done, 0);
        cd.m_isPause = false;
        // Just the time that was left before the pause is needed, for example 2.05 - 1 = 1.05 s,
        // so the paused seconds do not count. The fill must then be exactly the end value, without
        // tolerance.
        engine::Engine::Advance(c.doneAfter - 1.0);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(tex->fillAmount(), c.end);
        engine::Destroy(go);
    }
}

TEST_F(Widgets, ProgressLabelRoundsToTheNearestPercentAndStopsAt100) {
    struct Case {
        float from, change;
        const char* last;
    };
    // The first row would reach 1.4 and is held at 1. The others end near 0.29, which float
    // arithmetic can leave slightly under 29 percent, so cutting off the fraction could show 28.
    for (const Case c : {Case{0.9f, 0.5f, "100/100"}, Case{0.f, 0.29f, "29/100"}, Case{0.5f, -0.21f, "29/100"}}) {
        SCOPED_TRACE(c.last);
        engine::GameObject& go = Make("Bar");
        auto* bar = go.AddComponent<toolkit::UISlider>();
        bar->set_value(c.from);
        auto* text = engine::GameObject::Create("lbl", &go).AddComponent<toolkit::UILabel>();
        UIProgressEx& progress = *go.AddComponent<UIProgressEx>();
        progress.lblTarget = text;
        int done = 0;
        std::vector<std::string> shown;
        progress.SetProgressPercent(c.change, 1, [&] { ++done; });
        // The loop collects every text on the way and gives up after 40 steps, so a fill that
        // never ends fails at the check of done instead of hanging.
        for (int i = 0; i < 40 && !done; ++i) {
            engine::Engine::Step();
            shown.push_back(text->text());
        }
        EXPECT_EQ(done, 1);
        EXPECT_EQ(text->text(), c.last);
        // std::stoi stops at the slash, so "29/100" is read as 29. No text on the way may go
        // beyond 100 either, not just the last one.
        for (const std::string& s : shown) EXPECT_LE(std::stoi(s), 100) << s;
        EXPECT_NEAR(bar->value(), std::clamp(c.from + c.change, 0.f, 1.f), 1e-6);
        engine::Destroy(go);
    }
}

TEST_F(Widgets, WatchDogRunsQueuedCommandsInOrderOncePerFrame) {
    engine::GameObject& go = Make("Dog");
    auto* animator = go.AddComponent<engine::Animator>();
    AnimatorWatchDog& dog = *go.AddComponent<AnimatorWatchDog>();
    // The animator has no states yet, so these three commands are kept in the queue.
    dog.SetInteger("n", 1);
    dog.SetInteger("n", 2);
    dog.SetFloat("f", 0.5f);
    EXPECT_EQ(dog.queue.size(), 3u);
    animator->set_states({"idle:1:loop", "run:1:loop"});  // now it is ready
    // Issued while older ones wait: it waits behind them.
    dog.SetInteger("n", 3);
    std::vector<int> n;
    for (int i = 0; i < 4; ++i) {
        engine::Engine::Step();
        n.push_back(animator->GetInteger("n"));
    }
    // The queue holds n = 1, n = 2, f = 0.5, n = 3 and gives up one command per step. The third
    // step sets the float, which is why n reads 2 twice.
    EXPECT_EQ(n, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(animator->GetFloat("f"), 0.5f);
    // With nothing waiting, at once.
    dog.Play("run");
    EXPECT_EQ(animator->currentState(), "run");
}

TEST_F(Widgets, AnimationPlayerReportsItsEndOnceAndSkipsOnlyWhenAllowed) {
    engine::GameObject& layer = Make("Layer");
    layer.AddComponent<toolkit::UIPanel>()->set_depth(30);
    engine::GameObject& go = engine::GameObject::Create("Anim", &layer);
    // The object stays inactive while it is put together, so the background and the callback are
    // set before the player comes to life.
    go.SetActive(false);
    go.AddComponent<toolkit::UIPanel>()->set_depth(2);
    engine::GameObject::Create("Inner", &go).AddComponent<toolkit::UIPanel>()->set_depth(5);
    engine::GameObject& bg = engine::GameObject::Create("Bg", &go);
    AnimationPlayer& player = *go.AddComponent<AnimationPlayer>();
    player.background = &bg;
    std::vector<int> reports;
    player.onFinished = [&](int r) { reports.push_back(r); };
    go.SetActive(true);
    engine::Engine::Step();
    // Both panels move up by the same 48, from 2 to 50 and from 5 to 53. The animation thus lies
    // above its layer's 30 while Inner stays 3 above its parent.
    EXPECT_EQ(go.GetComponent<toolkit::UIPanel>()->depth(), 50);
    EXPECT_EQ(go.FindChild("Inner")->GetComponent<toolkit::UIPanel>()->depth(), 53);
    // CanSkip has not been set, so the tap on the background reports nothing.
    toolkit::UICamera::Tap(&bg);
    EXPECT_TRUE(reports.empty());
    player.OnAnimationEnd();
    player.OnAnimationEnd();
    // Skipping is allowed from here, but the end was already reported, so neither the second end
    // nor this tap may add to the list.
    player.CanSkip = true;
    toolkit::UICamera::Tap(&bg);
    EXPECT_EQ(reports, (std::vector<int>{0}));
}

TEST_F(Widgets, DissolveWritesItsMaterialAndRebuildsTheWidgetOnChange) {
    // The component looks its shader up by this name, so the shader must exist before the object
    // is activated.
    engine::Shader flip(UICullTransition::kShader, "Shader \"Tallowvine/Transparent Flip\" {}");
    engine::Texture2D mask(4, 4), other(2, 2);
    engine::GameObject& panel = Make("Panel");
    panel.AddComponent<toolkit::UIPanel>();
    engine::GameObject& go = engine::GameObject::Create("W", &panel);
    // Kept inactive until the transition texture is set, because the material is built from it on
    // activation, with no engine step needed.
    go.SetActive(false);
    auto* widget = go.AddComponent<toolkit::UITexture>();
    UICullTransition& cull = *go.AddComponent<UICullTransition>();
    cull.transitionTexture = &mask;
    go.SetActive(true);
    engine::Material* m = cull.cachedMaterial;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader(), &flip);
    EXPECT_EQ(widget->material(), m);
    EXPECT_EQ(widget->shader(), UICullTransition::kShader);
    EXPECT_EQ(m->GetTexture("_Tex2"), &mask);
    EXPECT_EQ(m->GetFloat("_FlipValue"), 1.f);
    struct Step {
        const char* name;
        std::function<void()> act;
        float flip;
        engine::Object* tex;
        bool rebuilt;
    };
    // The rows build on each other: the texture row keeps the 0.25 of the row before, and the last
    // row keeps the other texture.
    const Step steps[] = {
        {"same value", [&] { cull.SetCullValue(1); }, 1, &mask, false},
        {"new value", [&] { cull.SetCullValue(0.25f); }, 0.25f, &mask, true},
        {"new texture", [&] { cull.SetTransitionTexture(&other); }, 0.25f, &other, true},
        {"written by an animation", [&] { cull.cullValue = 0.75f; engine::Engine::Step(); }, 0.75f, &other, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = widget->changeCount();
        s.act();
        EXPECT_EQ(m->GetFloat("_FlipValue"), s.flip);
        EXPECT_EQ(m->GetTexture("_Tex2"), s.tex);
        // Compares both ways: a changed value must rebuild the widget, and writing the same value
        // must leave it alone.
        EXPECT_EQ(widget->changeCount() > before, s.rebuilt);
        EXPECT_EQ(cull.cachedCullValue, s.flip);
    }
    // Destroyed at once, while the shader and the textures, which are locals of this test, still
    // exist.
    engine::DestroyImmediate(go);
}

// Animation events relayed to the scripts one frame later, with the layer they belong to.
class EventRelay : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        AddTemplate("Prefabs/Layers/A.prefab", LayerTree("A"));
        AddTemplate("Prefabs/Layers/B.prefab", LayerTree("B"));
        Boot({"A", "B"});
        // The Lua function stands in for the receiver and writes panel, callback, parameter and
        // object name as one log entry, so one string comparison covers all four.
        Host().DoString(R"LUA(
function broadcastMsgTo(panel, callback, param, go) LOG[#LOG + 1] = panel .. "." .. callback .. "(" .. param .. ") " .. go.name end
)LUA");
    }
};

TEST_F(EventRelay, NamesTheLayerOrTheBottomOneAndTheCallback) {
    struct Case {
        const char* panel;
        const char* callback;
        const char* heard;
    };
    ASSERT_TRUE(Open("A", false));
    engine::GameObject* b = Open("B", false);
    ASSERT_TRUE(b);
    engine::Engine::Step();  // the layers start
    // Fx is a child of B. An empty panel name resolves to that layer, and an empty callback to
    // OnAnimationEvent. An unknown name does not fall back to the parent but to the bottom layer,
    // A, which was opened first.
    for (const Case c : {Case{"", "", "B.OnAnimationEvent(hit) Fx"}, Case{"B", "OnHit", "B.OnHit(hit) Fx"}, Case{"NotALayer", "", "A.OnAnimationEvent(hit) Fx"}}) {
        SCOPED_TRACE(c.panel);
        // Empties the log, so the checks below see nothing but this row's entries.
        TakeLog();
        engine::GameObject& fx = engine::GameObject::Create("Fx", b);
        UIAnimationEvent& relay = *fx.AddComponent<UIAnimationEvent>();
        relay.panel = c.panel;
        relay.callback = c.callback;
        fx.SendMessage("OnAnimationEvent", "hit");
        EXPECT_EQ(TakeLog(), "");  // one frame later
        engine::Engine::Step();
        EXPECT_EQ(TakeLog(), c.heard);
        engine::Destroy(fx);
    }
}

}  // namespace
