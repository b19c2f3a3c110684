// The UI camera under injected press, move and release: which callbacks and notifications a touch
// produces and in which order, the character-model hooks among them, and buttons and per-object
// listeners on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIEventListener.h"
#include "platform/toolkit/UIEvents.h"
#include "platform/toolkit/UISprite.h"

using engine::GameObject;
using toolkit::UIButton;
using toolkit::UICamera;
using toolkit::Vector2;

namespace {

// One log shared by the per-object recorder, the model sink and the static callbacks, so a single
// comparison checks the order across all three. Each entry names its source: "A:" for an object,
// "cb:" for a static callback, "model:" for the sink.
std::vector<std::string> events;

void ExpectColor(toolkit::Color a, toolkit::Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-5);
    EXPECT_NEAR(a.g, b.g, 1e-5);
    EXPECT_NEAR(a.b, b.b, 1e-5);
    EXPECT_NEAR(a.a, b.a, 1e-5);
}

std::string Name(const GameObject* go) { return go ? go->name() : "null"; }
// Stream output drops trailing zeros, so {50, 0} becomes "50,0" and the expected strings can be
// written with whole numbers.
std::string Pos(Vector2 v) {
    std::ostringstream s;
    s << v.x << "," << v.y;
    return s.str();
}

// Writes every notification its object gets.
class Recorder : public engine::Component, public toolkit::UIEventReceiver {
public:
    void Log(const std::string& what) { events.push_back(gameObject().name() + ":" + what); }
    void OnPress(bool p) override { Log(std::string("OnPress ") + (p ? "1" : "0")); }
    void OnClick() override { Log("OnClick"); }
    void OnDoubleClick() override { Log("OnDoubleClick"); }
    void OnSelect(bool s) override { Log(std::string("OnSelect ") + (s ? "1" : "0")); }
    void OnDragStart() override { Log("OnDragStart"); }
    void OnDrag(Vector2 d) override { Log("OnDrag " + Pos(d)); }
    void OnDragEnd() override { Log("OnDragEnd"); }
    // The argument is the dragged object and the prefix is the one being hovered: "B:OnDragOver A"
    // means A was dragged onto B.
    void OnDragOver(GameObject* g) override { Log("OnDragOver " + Name(g)); }
    void OnDragOut(GameObject* g) override { Log("OnDragOut " + Name(g)); }
    void OnDrop(GameObject* g) override { Log("OnDrop " + Name(g)); }
};

// The sink gets touch positions where OnDrag gets deltas: a move from 50 to 60 logs
// "model:dragging 60,0" but "A:OnDrag 10,0".
class ModelRecorder : public toolkit::ModelTouchSink {
public:
    void ClickEvent(Vector2 p) override { events.push_back("model:click " + Pos(p)); }
    void Dragging(Vector2 p) override { events.push_back("model:dragging " + Pos(p)); }
    void DragEnd() override { events.push_back("model:dragEnd"); }
};

class CameraTest : public toolkit_test::ToolkitTest {
protected:
    // The base SetUp has to run first: it clears the sink, so registering models_ before it would
    // be undone. The sink points at a fixture member, and the reset in TearDown unregisters it
    // before the fixture goes away.
    void SetUp() override {
        ToolkitTest::SetUp();
        events.clear();
        camera_ = Make("Camera").AddComponent<UICamera>();
        a_ = &Make("A");
        b_ = &Make("B");
        a_->AddComponent<Recorder>();
        b_->AddComponent<Recorder>();
        UICamera::SetModelTouchSink(&models_);
    }
    // Kept apart from SetUp, so tests that skip it see just object and model entries. Add appends,
    // so a second call in one test would log each callback twice; the reset in TearDown removes
    // them.
    void RecordCallbacks() {
        UICamera::onPress.Add([](GameObject* g, bool p) { events.push_back("cb:press " + Name(g) + (p ? " 1" : " 0")); });
        UICamera::onSelect.Add([](GameObject* g, bool s) { events.push_back("cb:select " + Name(g) + (s ? " 1" : " 0")); });
        UICamera::onClick.Add([](GameObject* g) { events.push_back("cb:click " + Name(g)); });
        UICamera::onDragStart.Add([](GameObject* g) { events.push_back("cb:dragStart " + Name(g)); });
        UICamera::onDrag.Add([](GameObject* g, Vector2 d) { events.push_back("cb:drag " + Name(g) + " " + Pos(d)); });
        UICamera::onDragEnd.Add([](GameObject* g) { events.push_back("cb:dragEnd " + Name(g)); });
        UICamera::onDragOver.Add([](GameObject* o, GameObject* d) { events.push_back("cb:dragOver " + Name(o) + " " + Name(d)); });
        UICamera::onDragOut.Add([](GameObject* o, GameObject* d) { events.push_back("cb:dragOut " + Name(o) + " " + Name(d)); });
        UICamera::onDrop.Add([](GameObject* o, GameObject* d) { events.push_back("cb:drop " + Name(o) + " " + Name(d)); });
    }

    UICamera* camera_ = nullptr;
    GameObject* a_ = nullptr;
    GameObject* b_ = nullptr;
    ModelRecorder models_;
};

TEST_F(CameraTest, TouchSequencesProduceEventsInTheirFixedOrder) {
    struct Step {
        char kind;  // 'p'ress, 'm'ove, 'r'elease
        Vector2 pos;
        const char* on;  // "A", "B" or "" for nothing
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    // A move of 30 stays a click and one of 50 starts a drag, while leaving the pressed object
    // starts one even after 5. The first drag delta counts from the press (50), the next from the
    // previous move (60 - 50 = 10). The static callback comes before the object's own notification
    // of the same event.
    const Case cases[] = {
        {"tap",
         {{'p', {10, 20}, "A"}, {'r', {10, 20}, "A"}},
         {"cb:select A 1", "A:OnSelect 1", "cb:press A 1", "A:OnPress 1", "cb:press A 0", "A:OnPress 0", "cb:click A", "A:OnClick",
          "model:click 10,20"}},
        {"small movement is still a click",
         {{'p', {0, 0}, "A"}, {'m', {30, 0}, "A"}, {'r', {30, 0}, "A"}},
         {"cb:select A 1", "A:OnSelect 1", "cb:press A 1", "A:OnPress 1", "cb:press A 0", "A:OnPress 0", "cb:click A", "A:OnClick",
          "model:click 30,0"}},
        {"drag past the threshold, then onto B and drop",
         {{'p', {0, 0}, "A"}, {'m', {50, 0}, "A"}, {'m', {60, 0}, "B"}, {'r', {60, 0}, "B"}},
         {"cb:select A 1", "A:OnSelect 1", "cb:press A 1", "A:OnPress 1",
          // the start: no model drag end, since the touch is still on A
          "cb:dragStart A", "A:OnDragStart", "cb:dragOver A A", "A:OnDragOver A", "model:dragging 50,0", "cb:drag A 50,0", "A:OnDrag 50,0",
          // onto B
          "cb:dragOut A A", "A:OnDragOut A", "cb:dragOver B A", "B:OnDragOver A", "model:dragging 60,0", "cb:drag A 10,0", "A:OnDrag 10,0",
          // release
          "cb:dragOut B A", "B:OnDragOut A", "model:dragEnd", "cb:dragEnd A", "A:OnDragEnd", "cb:press A 0", "A:OnPress 0", "cb:drop B A",
          "B:OnDrop A"}},
        {"moving onto another object starts the drag and ends the models' drag",
         {{'p', {0, 0}, "A"}, {'m', {5, 0}, "B"}, {'r', {5, 0}, ""}},
         {"cb:select A 1", "A:OnSelect 1", "cb:press A 1", "A:OnPress 1", "cb:dragStart A", "A:OnDragStart", "cb:dragOver B A", "model:dragEnd",
          "B:OnDragOver A", "model:dragging 5,0", "cb:drag A 5,0", "A:OnDrag 5,0",
          // released over nothing: B is left, no drop
          "cb:dragOut B A", "B:OnDragOut A", "model:dragEnd", "cb:dragEnd A", "A:OnDragEnd", "cb:press A 0", "A:OnPress 0"}},
        {"released elsewhere without a move",
         {{'p', {0, 0}, "A"}, {'r', {0, 0}, "B"}},
         {"cb:select A 1", "A:OnSelect 1", "cb:press A 1", "A:OnPress 1", "cb:dragStart A", "A:OnDragStart", "cb:dragOver B A", "model:dragEnd",
          "B:OnDragOver A", "cb:dragOut B A", "B:OnDragOut A", "model:dragEnd", "cb:dragEnd A", "A:OnDragEnd", "cb:press A 0", "A:OnPress 0",
          "cb:drop B A", "B:OnDrop A"}},
    };
    // Once, outside the loop, because the handlers stay subscribed for all rows.
    RecordCallbacks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Every case starts from nothing selected.
        UICamera::Tap(nullptr);
        // Drops whatever the deselecting tap logged, so the expected lists can begin at the press.
        events.clear();
        for (const Step& s : c.steps) {
            // An empty name stands for a touch over nothing and becomes null.
            GameObject* on = std::string(s.on) == "A" ? a_ : std::string(s.on) == "B" ? b_ : nullptr;
            if (s.kind == 'p') UICamera::Press(on, s.pos);
            if (s.kind == 'm') UICamera::Move(s.pos, on);
            if (s.kind == 'r') UICamera::Release(s.pos, on);
        }
        EXPECT_EQ(events, c.expected);
        // Each row ends in a release, so no touch may be left to leak into the next.
        EXPECT_FALSE(UICamera::isPressed());
        engine::Engine::Step(1.0);  // far apart in time: no double clicks between cases
    }
}

// The first two rows bracket the quarter second with 0.2 and 0.3 on the same object; the third is
// quick enough at 0.1 but changes object.
TEST_F(CameraTest, DoubleClickNeedsTheSameObjectWithinAQuarterSecond) {
    struct Case {
        double gap;
        bool sameObject;
        bool doubleClick;
    };
    const Case cases[] = {{0.2, true, true}, {0.3, true, false}, {0.1, false, false}};
    for (const Case& c : cases) {
        // Moves the clock well past the last row's second tap, which could otherwise pair with
        // this row's first.
        engine::Engine::Step(1.0);
        UICamera::Tap(a_);
        engine::Engine::Step(c.gap);
        // Forgets the first tap, so a double click found below can come from the second alone.
        events.clear();
        UICamera::Tap(c.sameObject ? a_ : b_);
        const bool got = std::find(events.begin(), events.end(), std::string(c.sameObject ? "A" : "B") + ":OnDoubleClick") != events.end();
        EXPECT_EQ(got, c.doubleClick) << "gap " << c.gap;
    }
}

TEST_F(CameraTest, TouchesNeedAnEnabledCamera) {
    UICamera::SetModelTouchSink(nullptr);  // only the objects' own notifications matter here
    camera_->set_enabled(false);
    UICamera::Tap(a_);
    EXPECT_TRUE(events.empty());
    camera_->set_enabled(true);
    UICamera::Tap(a_);
    EXPECT_FALSE(events.empty());
    // A disabled receiver and an inactive object hear nothing.
    events.clear();
    a_->GetComponent<Recorder>()->set_enabled(false);
    UICamera::Tap(a_);
    b_->SetActive(false);
    UICamera::Tap(b_);
    // One check covers both taps: A's receiver is disabled but its object active, B's receiver is
    // enabled but its object inactive.
    EXPECT_TRUE(events.empty());
}

TEST_F(CameraTest, ButtonClickRunsItsHandlersAsTheCurrentButton) {
    auto* button = a_->AddComponent<UIButton>();
    auto* other = b_->AddComponent<UIButton>();
    std::vector<std::string> log;
    button->onClick.Add([&] {
        log.push_back(UIButton::current == button ? "current" : "not current");
        UICamera::Tap(b_);  // a click while another is dispatched is dropped
    });
    other->onClick.Add([&] { log.push_back("other"); });
    UICamera::Tap(a_);
    // "other" is missing: the nested tap on B was dropped, not queued for after the outer click.
    EXPECT_EQ(log, (std::vector<std::string>{"current"}));
    EXPECT_EQ(UIButton::current, nullptr);

    // A failing handler still clears the current button.
    button->onClick.Set([] { throw std::runtime_error("script error"); });
    // OnClick is called directly, so the exception comes straight to the test and not through the
    // camera.
    EXPECT_THROW(button->OnClick(), std::runtime_error);
    EXPECT_EQ(UIButton::current, nullptr);
    // B's click goes through again, so the exception also ended the state in which nested clicks
    // are dropped.
    UICamera::Tap(b_);
    EXPECT_EQ(log.back(), "other");

    // A disabled button dispatches nothing.
    log.clear();
    other->set_isEnabled(false);
    UICamera::Tap(b_);
    EXPECT_TRUE(log.empty());
}

TEST_F(CameraTest, AClickDispatcherReplacesTheOrdinaryDispatchForEveryButton) {
    auto* button = a_->AddComponent<UIButton>();
    EXPECT_FLOAT_EQ(button->clickInterval, 0.5f);
    // With minus infinity as the last click time, the time since then is infinite and exceeds any
    // finite interval, even for the first click.
    EXPECT_TRUE(std::isinf(button->lastClickTime) && button->lastClickTime < 0);
    std::vector<std::string> log;
    // This handler runs because the dispatcher invokes click; under the ordinary dispatch at the
    // end of the test it stays silent although still subscribed.
    button->click.Add([&](GameObject* go) { log.push_back("click " + go->name()); });
    button->onClick.Add([&] { log.push_back("onClick"); });
    // The dispatcher takes over the whole click, so onClick runs because of the ExecuteOnClick
    // call in it. It is process-wide and holds log by reference, so it must not outlive the test.
    UIButton::SetClickDispatcher([&](UIButton& b) {
        log.push_back("dispatcher");
        b.click(&b.gameObject());
        b.ExecuteOnClick();
    });
    UICamera::Tap(a_);
    EXPECT_EQ(log, (std::vector<std::string>{"dispatcher", "click A", "onClick"}));
    UIButton::SetClickDispatcher(nullptr);
    log.clear();
    UICamera::Tap(a_);
    EXPECT_EQ(log, (std::vector<std::string>{"onClick"}));
}

TEST_F(CameraTest, ButtonStatesColourTheTarget) {
    auto& targetGo = Make("Bg", *a_);
    auto* bg = targetGo.AddComponent<toolkit::UISprite>();
    // The colour the button returns to on release and on being enabled again.
    bg->set_color({0.2f, 0.4f, 0.6f, 1});
    auto* button = a_->AddComponent<UIButton>();
    button->tweenTarget.SetPath("Bg");
    button->duration = 0.2f;
    UICamera::Press(a_, {});
    EXPECT_EQ(button->state(), UIButton::State::Pressed);
    // Six frames of 0.05 make 0.3 seconds, longer than the 0.2 second tween, so the colour has
    // arrived.
    engine::Engine::Advance(0.3, 0.05);
    ExpectColor(bg->color(), button->pressed);
    UICamera::Release({}, a_);
    engine::Engine::Advance(0.3, 0.05);
    ExpectColor(bg->color(), {0.2f, 0.4f, 0.6f, 1});

    button->DisableAndTurnGray(true);
    EXPECT_EQ(button->state(), UIButton::State::Disabled);
    EXPECT_EQ(bg->color(), button->disabledColor);  // at once
    button->DisableAndTurnGray(false);
    EXPECT_EQ(button->state(), UIButton::State::Normal);
    // Exact comparison works here, since the colour is put back without a tween.
    EXPECT_EQ(bg->color(), (toolkit::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(CameraTest, ListenerDelegatesGetTheirObjectAndTheDropGetsIndexZero) {
    auto* listener = toolkit::UIEventListener::Get(*b_);
    // Get adds the listener on the first call and returns the same one afterwards, so delegates
    // set through one pointer hold for later callers.
    EXPECT_EQ(toolkit::UIEventListener::Get(*b_), listener);
    std::vector<std::string> log;
    listener->onPress.Set([&](GameObject* go, bool p) { log.push_back("press " + Name(go) + (p ? " 1" : " 0")); });
    listener->onDrop.Set([&](GameObject* go, int32_t index) { log.push_back("drop " + Name(go) + " " + std::to_string(index)); });
    listener->onClick.Set([&](GameObject* go) { log.push_back("click " + Name(go)); });
    UICamera::Press(a_, {});
    // No move comes between, so the release itself starts and ends the drag. The delegate gets the
    // receiver B and index 0; A is not passed at all.
    UICamera::Release({}, b_);  // A dropped on B
    UICamera::Tap(b_);
    EXPECT_EQ(log, (std::vector<std::string>{"drop B 0", "press B 1", "press B 0", "click B"}));
}

}  // namespace
