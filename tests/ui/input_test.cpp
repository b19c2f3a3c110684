// Input rules on top of the toolkit: the click interval in real time, the click order, the model
// hooks of the UI camera, the stuck guard, the start screen's timing and the shield.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UITexture.h"
#include "ui/Shield.h"
#include "ui/StartPanel.h"
#include "ui/StuckChecker.h"

using namespace uitest;

namespace {

// Drives the toolkit with synthetic taps, presses and moves on UICamera, and moves the clock only
// through Engine::Advance and Engine::Step, so no test waits. The start screen and shield tests
// call Boot() before they touch gm_ or ui_; the others need just the camera and loose objects.
// Camera hooks and the time scale are static state that outlives a test body, so the tests that
// change them put them back.
class Input : public UiTest {};

TEST_F(Input, ClicksCloserThanTheIntervalOfRealTimeAreDropped) {
    struct Case {
        float interval;
        float timeScale;  // game time must not matter
        int expected;
    };
    const Case cases[] = {{0.5f, 1.0f, 1}, {0.5f, 10.0f, 1}, {0.0f, 1.0f, 2}};
    for (const Case& c : cases) {
        engine::GameObject& go = engine::GameObject::Create("Btn");
        auto* button = go.AddComponent<toolkit::UIButton>();
        // With an interval of 0.5 the taps fall at 0, 0.2 and 0.6 s. The second is dropped; the
        // third counts because it is 0.6 s after the accepted click, though only 0.4 s after the
        // dropped one. At time scale 10 the first gap would be 2 s of game time and would wrongly
        // pass.
        button->clickInterval = c.interval;
        int clicks = 0;
        button->onClick.Add([&] { ++clicks; });
        engine::Time::set_timeScale(c.timeScale);
        toolkit::UICamera::Tap(&go);
        // Kept to show that a dropped tap does not restart the interval.
        const float first = button->lastClickTime;
        engine::Engine::Advance(0.2);
        toolkit::UICamera::Tap(&go);
        EXPECT_EQ(clicks, c.expected) << c.interval << " " << c.timeScale;
        if (c.expected == 1) {
            EXPECT_EQ(button->lastClickTime, first);
        }
        engine::Engine::Advance(0.4);
        toolkit::UICamera::Tap(&go);
        EXPECT_EQ(clicks, c.expected + 1);
        // The scale is static, so the 10 of the second case must not leak out of the loop body.
        engine::Time::set_timeScale(1);
        engine::DestroyImmediate(go);
    }
}

// Receives "PlayOnClick" after the click handlers.
struct ClickLog : engine::Component {
    // Not owned; the vector must outlive the component. While it is null the message is ignored.
    std::vector<std::string>* log = nullptr;
    void Awake() override {
        RegisterMessage("PlayOnClick", [this](const std::string&) { if (log) log->push_back("PlayOnClick"); });
    }
};

TEST_F(Input, ClickDelegateRunsBeforeHandlersAndAFailingHandlerLeavesNoCurrentButton) {
    std::vector<std::string> log;
    engine::GameObject& go = engine::GameObject::Create("Btn");
    // The object is inactive while log is assigned, so the component is complete before
    // activation.
    go.SetActive(false);
    go.AddComponent<ClickLog>()->log = &log;
    go.SetActive(true);
    auto* button = go.AddComponent<toolkit::UIButton>();
    // Would append " current" if UIButton::current were already set. The expected "click Btn"
    // shows that it is set for the onClick handlers only, not for this delegate.
    button->click.Set([&](engine::GameObject* g) { log.push_back("click " + g->name() + (toolkit::UIButton::current ? " current" : "")); });
    button->onClick.Add([&] { log.push_back(toolkit::UIButton::current == button ? "handler current" : "handler"); });
    toolkit::UICamera::Tap(&go);
    EXPECT_EQ(log, (std::vector<std::string>{"click Btn", "handler current", "PlayOnClick"}));
    EXPECT_EQ(toolkit::UIButton::current, nullptr);

    button->onClick.Add([] { throw std::runtime_error("handler failed"); });
    // Moves past the click interval; a dropped click would not reach the throwing handler.
    engine::Engine::Advance(0.6);
    // Called directly rather than through Tap, so the exception reaches the test without passing
    // through the camera's dispatch.
    EXPECT_ANY_THROW(button->OnClick());
    EXPECT_EQ(toolkit::UIButton::current, nullptr);
}

struct HookLog : toolkit::ModelTouchSink {
    // Borrowed from the test, which must keep the vector alive as long as the sink is registered.
    std::vector<std::string>* log;
    explicit HookLog(std::vector<std::string>* l) : log(l) {}
    void ClickEvent(toolkit::Vector2) override { log->push_back("model click"); }
    void Dragging(toolkit::Vector2) override { log->push_back("model dragging"); }
    void DragEnd() override { log->push_back("model dragend"); }
};

TEST_F(Input, CameraFeedsTheModelsBetweenTheToolkitNotifications) {
    std::vector<std::string> log;
    HookLog sink(&log);
    toolkit::UICamera::SetModelTouchSink(&sink);
    // The tokens are kept for the removal at the end, because these static notifications would
    // otherwise hold lambdas that refer to a dead local log.
    auto t1 = toolkit::UICamera::onClick.Add([&](engine::GameObject*) { log.push_back("onClick"); });
    auto t2 = toolkit::UICamera::onDoubleClick.Add([&](engine::GameObject*) { log.push_back("onDoubleClick"); });
    auto t3 = toolkit::UICamera::onDragOver.Add([&](engine::GameObject*, engine::GameObject*) { log.push_back("onDragOver"); });
    auto t4 = toolkit::UICamera::onDrag.Add([&](engine::GameObject*, toolkit::Vector2) { log.push_back("onDrag"); });
    auto t5 = toolkit::UICamera::onDragOut.Add([&](engine::GameObject*, engine::GameObject*) { log.push_back("onDragOut"); });
    auto t6 = toolkit::UICamera::onDragEnd.Add([&](engine::GameObject*) { log.push_back("onDragEnd"); });
    engine::GameObject& a = engine::GameObject::Create("a");
    engine::GameObject& b = engine::GameObject::Create("b");

    toolkit::UICamera::Tap(&a, {10, 10});
    // No time passes between the two taps, so the second also counts as a double click, reported
    // after its model click.
    toolkit::UICamera::Tap(&a, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"onClick", "model click", "onClick", "model click", "onDoubleClick"}));
    log.clear();
    // Separates the drag below from the double click.
    engine::Engine::Advance(1);

    toolkit::UICamera::Press(&a, {0, 0});
    toolkit::UICamera::Move({5, 0}, &b);
    toolkit::UICamera::Release({6, 0}, &b);
    // The pointer moves to x 5 and again to x 6 on release, hence two pairs of dragging and
    // onDrag. Within a pair the model comes first, the reverse of a click, where onClick comes
    // before it. The model also hears a drag end right after onDragOver, before any dragging.
    EXPECT_EQ(log, (std::vector<std::string>{"onDragOver", "model dragend", "model dragging", "onDrag", "model dragging", "onDrag", "onDragOut",
                                             "model dragend", "onDragEnd"}));
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this cleanup; an
    // early return would leave the camera pointing at a dead sink.
    toolkit::UICamera::SetModelTouchSink(nullptr);
    toolkit::UICamera::onClick.Remove(t1);
    toolkit::UICamera::onDoubleClick.Remove(t2);
    toolkit::UICamera::onDragOver.Remove(t3);
    toolkit::UICamera::onDrag.Remove(t4);
    toolkit::UICamera::onDragOut.Remove(t5);
    toolkit::UICamera::onDragEnd.Remove(t6);
}

TEST_F(Input, StuckCheckerActsOnTheFifthReleaseAfterFiveSeconds) {
    using Com::Vossa::Framework::Utils::StuckChecker;
    struct Case {
        StuckChecker::StuckHandle handle;
        // activeAfter is not read for the Destroy case, where no object is left to ask.
        bool activeAfter, aliveAfter;
    };
    const Case cases[] = {{StuckChecker::StuckHandle::Disable, false, true},
                          {StuckChecker::StuckHandle::Destroy, true, false},
                          {StuckChecker::StuckHandle::EndGuide, true, true}};
    engine::GameObject& target = engine::GameObject::Create("target");
    for (const Case& c : cases) {
        engine::GameObject& mask = engine::GameObject::Create("Mask");
        mask.SetActive(false);
        mask.AddComponent<StuckChecker>()->stuckHandle = c.handle;
        mask.SetActive(true);
        // The reference turns false once the object is destroyed, so the checks below need not
        // touch a dead mask.
        engine::Ref<engine::GameObject> ref = &mask;
        // The taps land on target, not on the mask, so the checker has to count releases on other
        // objects.
        for (int i = 0; i < 4; ++i) toolkit::UICamera::Tap(&target);
        engine::Engine::Advance(4.5);
        // Five releases are reached at 4.5 s, which is too early. The sixth comes at 5.5 s with
        // both conditions met, and only then does the handle act.
        toolkit::UICamera::Tap(&target);  // fifth, within 5 s
        ASSERT_TRUE(mask.activeSelf());
        engine::Engine::Advance(1);
        toolkit::UICamera::Tap(&target);  // sixth, after 5 s
        // Gives a destruction left to the end of the frame time to happen before ref is read.
        engine::Engine::Step();
        EXPECT_EQ(static_cast<bool>(ref), c.aliveAfter);
        if (ref) {
            EXPECT_EQ(ref->activeSelf(), c.activeAfter);
        }
        // A surviving mask would go on counting the next case's taps.
        if (ref) engine::DestroyImmediate(*ref);
    }
}

TEST_F(Input, StartPanelEndsTheLogoAfterBothPhases) {
    Boot();
    gm_->iPadBg = false;
    engine::GameObject& go = engine::GameObject::Create("StartPanel");
    go.SetActive(false);
    auto* tex = go.AddComponent<toolkit::UITexture>();
    tex->SetDimensions(750, 1334);
    auto* panel = go.AddComponent<StartPanel>();
    panel->texBg = tex;
    go.SetActive(true);
    // At 3.9 s the health notice is showing and the logo has not ended; the next 0.2 s carries the
    // clock past 4 s, where it has.
    engine::Engine::Advance(3.9);
    EXPECT_TRUE(panel->isShowHealth);
    EXPECT_FALSE(gm_->LogoShowEnd);
    engine::Engine::Advance(0.2);
    EXPECT_TRUE(gm_->LogoShowEnd);
    EXPECT_EQ(tex->width(), 750);
    EXPECT_EQ(tex->height(), 1334);
}

TEST_F(Input, ShieldBlocksWhileEnabled) {
    Boot();
    ui_->MsgRoot();
    engine::GameObject& go = engine::GameObject::Create("Guard");
    go.AddComponent<Com::Vossa::Framework::UI::Shield>();
    // IsControlEnable answers true while input is blocked, the opposite of how the name reads;
    // deactivating the shield's object turns it false.
    EXPECT_TRUE(ui_->IsControlEnable());
    go.SetActive(false);
    EXPECT_FALSE(ui_->IsControlEnable());
}

}  // namespace
