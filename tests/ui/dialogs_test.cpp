// Message boxes, the back key, toasts, the loading veil and the input blockers, through real
// templates in bundles and real script tables.
#include "UiFixture.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/UISprite.h"
#include "support/ConsoleCapture.h"
#include "ui/MsgBox.h"
#include "ui/MsgTips.h"
#include "ui/StuckChecker.h"

using namespace uitest;
using Com::Vossa::Framework::MsgBox;

namespace {

// AddTemplate, Box and the reference count check derive the bundle name from this one path, so
// they have to share it.
constexpr const char* kOkCancel = "Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab";

class Dialogs : public UiTest {
public:
    // The order matters: Boot writes the bundle manifest from the templates added so far, so a
    // template added after it would have its bundle file but no entry in the manifest. Boot also
    // defines the script table "A" that logs the layer's calls.
    void SetUp() override {
        UiTest::SetUp();
        AddTemplate(kOkCancel, MsgBoxTree("MsgBox_Ok_Cancel"));
        AddTemplate("Prefabs/Layers/A.prefab", LayerTree("A"));
        Boot({"A"});
    }
    // A box whose results go to `results`.
    engine::GameObject* Box(const std::string& content, std::vector<int>& results) {
        engine::GameObject* got = nullptr;
        ui_->CreateMsgBox(kOkCancel, 1000, [&](engine::GameObject* go) { got = go; });
        // The template may take some frames to load, so the engine is stepped until the callback
        // has delivered the box, at most three times. After that Box answers null, which the
        // callers that go on to use the box have to reckon with.
        for (int i = 0; i < 3 && !got; ++i) engine::Engine::Step();
        // The callback keeps a reference to the caller's vector, so the vector has to be declared
        // before the box and stay alive while the box can still report.
        if (got) got->GetComponent<MsgBox>()->Init(content, [&results](int r) { results.push_back(r); });
        return got;
    }
};

TEST_F(Dialogs, OnlyTheHeadBoxShowsAndResultsArriveAfterTheNextOpens) {
    std::vector<int> results;
    engine::GameObject* first = Box("first", results);
    engine::GameObject* second = Box("second", results);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->transform().localPosition, (engine::Vector3{0, 0, 0}));
    // A waiting box stays active but is parked at z = 10000, with its BlackBg off; the head box
    // sits at z = 0. The position therefore tells which box is the head.
    EXPECT_EQ(second->transform().localPosition, (engine::Vector3{0, 0, 10000}));
    EXPECT_TRUE(first->FindChild("BlackBg")->activeSelf());
    EXPECT_FALSE(second->FindChild("BlackBg")->activeSelf());
    EXPECT_EQ(first->FindChild("lblContent")->GetComponent<toolkit::UILabel>()->text(), "first");

    // The second box is already open when the first box's callback runs.
    engine::Vector3 secondAtCallback{1, 1, 1};
    // This replaces the callback that Box handed to Init, so it has to push the result itself. The
    // start value {1, 1, 1} is neither the head's position nor the parked one, so a callback that
    // never ran fails the check below.
    first->GetComponent<MsgBox>()->callback = [&](int r) {
        results.push_back(r);
        secondAtCallback = second->transform().localPosition;
    };
    // No engine step follows: closing the head, moving the second box up and reporting the result
    // all happen inside this call.
    first->GetComponent<MsgBox>()->OnOk();
    EXPECT_EQ(secondAtCallback, (engine::Vector3{0, 0, 0}));
    EXPECT_TRUE(second->FindChild("BlackBg")->activeSelf());
    second->GetComponent<MsgBox>()->OnCancel();
    // The 1 is from OnOk on the first box, through the replaced callback; the 0 is from OnCancel
    // on the second, through the one Box installed.
    EXPECT_EQ(results, (std::vector<int>{1, 0}));
    EXPECT_EQ(ui_->MsgBoxCount(), 0);
}

TEST_F(Dialogs, OkStayReportsEveryOkAndStaysOpen) {
    std::vector<int> results;
    engine::GameObject* box = Box("stay", results);
    box->GetComponent<MsgBox>()->SetOkStay(true);
    box->GetComponent<MsgBox>()->OnOk();
    // With SetOkStay each OnOk reports 1 and leaves the box in the list; OnCancel still closes it,
    // which gives 1, 1, 0.
    box->GetComponent<MsgBox>()->OnOk();
    EXPECT_EQ(ui_->MsgBoxCount(), 1);
    box->GetComponent<MsgBox>()->OnCancel();
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(ui_->MsgBoxCount(), 0);
}

TEST_F(Dialogs, BackgroundClickClosesWithCancelOnceAsked) {
    std::vector<int> results;
    engine::GameObject* box = Box("bg", results);
    // The first tap comes before ClickBgClose and must do nothing. The same tap afterwards counts
    // as a cancel, so exactly one 0 arrives.
    toolkit::UICamera::Tap(box);
    EXPECT_TRUE(results.empty());
    box->GetComponent<MsgBox>()->ClickBgClose();
    toolkit::UICamera::Tap(box);
    EXPECT_EQ(results, (std::vector<int>{0}));
    EXPECT_EQ(ui_->MsgBoxCount(), 0);
}

TEST_F(Dialogs, BackKeyClosesTheHeadBoxElseReachesTheTopLayer) {
    Open("A", false);
    engine::Engine::Step();
    // Throws away what opening the layer logged, so that the checks below see just the calls
    // caused by the back key.
    TakeLog();
    std::vector<int> results;
    Box("x", results);
    // The press is followed by an engine step before its effect is checked. While a box is open
    // the press cancels that box and must not reach the layer too, hence the empty log; the second
    // press finds no box and goes to A.
    UIManager::PressBackKey();
    engine::Engine::Step();
    EXPECT_EQ(results, (std::vector<int>{0}));
    EXPECT_EQ(TakeLog(), "");
    UIManager::PressBackKey();
    engine::Engine::Step();
    EXPECT_EQ(TakeLog(), "A.OnEscapeKeyDown");
    // Pressed once, heard once.
    engine::Engine::Step();
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(Dialogs, ClosingAnotherThanTheHeadIsRefused) {
    std::vector<int> results;
    Box("one", results);
    engine::GameObject* second = Box("two", results);
    testsupport::ConsoleCapture console;
    // "one" was opened first and is the head, so asking to destroy "two" logs the message and
    // leaves both boxes counted.
    ui_->DestroyMsgBox(second);
    EXPECT_TRUE(console.Contains("Try to destroy an not top MessageBox"));
    EXPECT_EQ(ui_->MsgBoxCount(), 2);
}

TEST_F(Dialogs, DestroyAllClearsPressedQuitAndUnloadsLater) {
    std::vector<int> results;
    Box("one", results);
    Box("two", results);
    // Set by hand so that the clearing done by DestroyAllMsgBox can be seen.
    gm_->PressedQuit = true;
    // The same derivation as in AddTemplate, because the bundle manager counts references under
    // the lower-case bundle name.
    const std::string bundle = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath(kOkCancel));
    EXPECT_EQ(bm_->RefCount(bundle), 2);
    ui_->DestroyAllMsgBox();
    EXPECT_FALSE(gm_->PressedQuit);
    EXPECT_EQ(ui_->MsgBoxCount(), 0);
    // The boxes leave the list at once, but their two bundle references stay for a while: both are
    // still held after 2.9 s and gone after 3.1 s. The two advances bracket the delay, so changing
    // it means changing both.
    engine::Engine::Advance(2.9);
    EXPECT_EQ(bm_->RefCount(bundle), 2);
    engine::Engine::Advance(0.2);
    EXPECT_EQ(bm_->RefCount(bundle), 0);
    // Destroying the boxes this way reports no result: neither callback runs.
    EXPECT_TRUE(results.empty());
}

TEST_F(Dialogs, MissingTemplateCallsBackWithNull) {
    testsupport::ConsoleCapture console;
    int calls = 0;
    // A made-up non-null pointer that is compared but never dereferenced. It tells a callback that
    // passed null from one that did not run.
    engine::GameObject* got = reinterpret_cast<engine::GameObject*>(1);
    ui_->CreateMsgBox("Prefabs/CommonPrefabs/Nope.prefab", 1000, [&](engine::GameObject* go) {
        ++calls;
        got = go;
    });
    engine::Engine::Advance(0.2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(console.Contains("could not found!"));
    // IsControlEnable answers true while the blocker raised by DisableControl is up, as
    // BlockersAreIndependent shows. False here means that the failed load left no such blocker
    // behind.
    EXPECT_FALSE(ui_->IsControlEnable());
}

TEST_F(Dialogs, ScriptsOpenABoxAndHearItsResult) {
    // The script takes the game's route to the manager, through the ioo name that ScriptLookup is
    // registered under. It keeps the box in the global BOX because the later DoString cannot see
    // this chunk's locals.
    Host().DoString(R"LUA(
local ui = Com.Vossa.Framework.Utils.ioo.uiManager
ui:CreateMsgBox("Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab", Com.Vossa.Framework.Manager.UIManager.LayerDepth.Top, function(go)
  local box = go:GetComponent("Com.Vossa.Framework.MsgBox")
  box:SetTitle("T")
  box:Init("C", function(ret) LOG[#LOG + 1] = "ret " .. ret end)
  BOX = box
end)
)LUA");
    // BOX is set in the load callback, so time has to pass before the next script may use it.
    engine::Engine::Advance(0.2);
    Host().DoString("BOX:OnOk()");
    EXPECT_EQ(TakeLog(), "ret 1");
    EXPECT_EQ(Host().GetValue("Com.Vossa.Framework.MsgBoxRet.Ok").ToText(), "1");
}

TEST_F(Dialogs, ToastBackgroundsFitTheirLabels) {
    struct Case {
        int chars;  // 10 px each at font size 20
        int width, height;
    };
    // The width does not grow in step with the text: 20 characters are 200 px wide on a 466 px
    // background, 50 are 500 px on 584 px. The height is 30 for both.
    const Case cases[] = {{20, 466, 30}, {50, 584, 30}};
    for (const Case& c : cases) {
        ui_->PopMsg(std::string(c.chars, 'a'), 1, nullptr);
        engine::GameObject* panel = ui_->MsgRoot()->gameObject().FindChild("MsgPanel");
        auto* tips = panel->GetComponent<Com::Vossa::Framework::UI::MsgTips>();
        ASSERT_FALSE(tips->activeTips.empty());
        toolkit::UISprite* bg = tips->activeTips.back()->sprBg();
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->width(), c.width) << c.chars;
        EXPECT_EQ(bg->height(), c.height) << c.chars;
        // Longer than the 1 s alpha tween of the toast template, so the list is empty and the
        // panel hidden before the next case takes the newest tip.
        engine::Engine::Advance(1.5);  // the toast fades out
        EXPECT_TRUE(tips->activeTips.empty());
        EXPECT_FALSE(panel->activeSelf());
    }
}

TEST_F(Dialogs, LaterToastsPushVisibleOnesUp) {
    ui_->PopMsg("first", 1, nullptr);
    ui_->PopMsg("second", 1, nullptr);
    ui_->PopMsg("third", 1, nullptr);
    auto* tips = ui_->MsgRoot()->gameObject().FindChild("MsgPanel")->GetComponent<Com::Vossa::Framework::UI::MsgTips>();
    EXPECT_EQ(tips->activeTips.size(), 1u);  // the others wait for the first one's step up
    // Long enough for the two waiting toasts to enter, yet shorter than the template's 1 s fade,
    // so the first is still there to compare with.
    engine::Engine::Advance(0.7);
    ASSERT_EQ(tips->activeTips.size(), 3u);
    // Background height 30: the oldest rests highest.
    EXPECT_GT(tips->activeTips[0]->transform().localPosition.y, tips->activeTips[1]->transform().localPosition.y);
    EXPECT_GT(tips->activeTips[1]->transform().localPosition.y, tips->activeTips[2]->transform().localPosition.y);
    // The height follows from the number of steps up, one background height each: a toast moved
    // twice rests at 60.
    EXPECT_FLOAT_EQ(tips->activeTips[0]->transform().localPosition.y, 30.0f * tips->activeTips[0]->moveTimes);
}

TEST_F(Dialogs, LoadingVeilShowsItsSpinnerOnlyAfterTheDelay) {
    // The veil starts inactive in the template, and FindChild finds it all the same.
    engine::GameObject& veil = *ui_->MsgRoot()->gameObject().FindChild("LoadingPanel");
    engine::GameObject& spinner = *veil.FindChild("Spinner");
    ui_->ShowLoading(0.5f);
    engine::Engine::Advance(0.2);
    EXPECT_TRUE(veil.activeSelf());
    EXPECT_FALSE(spinner.activeSelf());
    ui_->HideLoading();
    engine::Engine::Advance(0.5);
    EXPECT_FALSE(veil.activeSelf());
    // On a common clock the first call at 0 s is due at 0.5 s and hidden at 0.2 s. This second
    // call comes at 0.7 s and is due at 1.2 s, so the spinner must be off at 0.9 s and on at 1.3
    // s.
    ui_->ShowLoading(0.5f);
    engine::Engine::Advance(0.2);
    EXPECT_FALSE(spinner.activeSelf());  // the first call's timer does not show this one early
    engine::Engine::Advance(0.4);
    EXPECT_TRUE(spinner.activeSelf());
}

TEST_F(Dialogs, ALoadingVeilWithoutADelayShowsItsSpinnerAtOnce) {
    engine::GameObject& veil = *ui_->MsgRoot()->gameObject().FindChild("LoadingPanel");
    engine::GameObject& spinner = *veil.FindChild("Spinner");
    ui_->ShowLoading(0.5f);
    // No HideLoading comes between the calls, so the first one's 0.5 s timer is still pending when
    // this call shows the spinner. The 1 s advance below runs past that moment.
    ui_->ShowLoading(0);
    EXPECT_TRUE(veil.activeSelf());
    EXPECT_TRUE(spinner.activeSelf());
    engine::Engine::Advance(1.0);
    EXPECT_TRUE(spinner.activeSelf()) << "the first call's timer must not leave it hidden";
}

TEST_F(Dialogs, BlockersAreIndependent) {
    ui_->DisableControl();
    EXPECT_TRUE(ui_->IsControlEnable());
    ui_->ManualDisableControl();
    // Lifts the ordinary blocker alone. The query then answers false although ManualDisablePanel
    // is still active, so it does not report the manual blocker.
    ui_->EnableControl();
    EXPECT_FALSE(ui_->IsControlEnable());
    EXPECT_TRUE(ui_->MsgRoot()->gameObject().FindChild("ManualDisablePanel")->activeSelf());
    // Switches off the StuckChecker on the manual panel without lowering the panel.
    ui_->EnableManualDisableLayerStuck(false);
    EXPECT_FALSE(ui_->MsgRoot()->gameObject().FindChild("ManualDisablePanel")->GetComponent<Com::Vossa::Framework::Utils::StuckChecker>()->enabled());
}

// A box that opens and closes through its animator: "open" runs 0.5 s and "close" 0.3 s, each
// ending with the animation event that finishes its step.
class AnimatedDialogs : public UiTest {
public:
    static constexpr const char* kAnimated = "Prefabs/CommonPrefabs/MsgBox_Anim.prefab";
    void SetUp() override {
        UiTest::SetUp();
        json tree = MsgBoxTree("MsgBox_Anim");
        // Replaces the whole component list of the plain box and keeps its children. Each event
        // time equals the length of its state (0.5 and 0.3), so the event comes at the end of the
        // animation; change the two together.
        tree["components"] = {{{"type", "UIPanel"}, {"fields", {{"depth", 0}}}},
                              {{"type", "Engine.Animator"},
                               {"fields",
                                {{"states", {"idle:1:loop", "open:0.5", "close:0.3"}},
                                 {"events", {"open@0.5:OnMsgBoxAnimation:open", "close@0.3:OnMsgBoxAnimation:close"}}}}},
                              {{"type", "Com.Vossa.Framework.MsgBox"},
                               {"fields", {{"blackBg", "BlackBg"}, {"animator", "."}, {"openAnimation", "open"}, {"closeAnimation", "close"}}}}};
        AddTemplate(kAnimated, tree);
        Boot();
    }
};

TEST_F(AnimatedDialogs, OpensAndClosesThroughTheAnimatorWithItsResult) {
    struct Case {
        const char* name;
        int ret;
    };
    for (const Case c : {Case{"ok", 1}, Case{"cancel", 0}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> events;
        engine::GameObject* box = nullptr;
        ui_->CreateMsgBox(kAnimated, 1000, [&](engine::GameObject* go) { box = go; });
        ASSERT_TRUE(testsupport::StepUntil([&] { return box != nullptr; }, 5));
        auto* msg = box->GetComponent<MsgBox>();
        msg->SetShowCallback([&] { events.push_back("shown"); });
        // The box count is read inside the callback, so the recorded text proves that the box had
        // already left the list when its result arrived.
        msg->Init(c.name, [&](int r) { events.push_back("result " + std::to_string(r) + (ui_->MsgBoxCount() == 0 ? " after destroy" : "")); });
        engine::GameObject* bg = box->FindChild("BlackBg");
        // The background waits for the opening animation's event.
        engine::Engine::Advance(0.4);
        EXPECT_FALSE(bg->activeSelf());
        EXPECT_TRUE(events.empty());
        // Brings the opening to 0.6 s, past the event at 0.5 s that shows the background and runs
        // the show callback.
        engine::Engine::Advance(0.2);
        EXPECT_TRUE(bg->activeSelf());
        EXPECT_EQ(events, (std::vector<std::string>{"shown"}));

        if (c.ret == 1) msg->OnOk(); else msg->OnCancel();
        EXPECT_FALSE(bg->activeSelf());
        // The choice is kept in closeRet while the closing animation runs; the background goes at
        // once, but the result is not reported yet.
        EXPECT_EQ(msg->closeRet, c.ret);
        engine::Engine::Advance(0.25);
        EXPECT_EQ(ui_->MsgBoxCount(), 1);  // still closing
        // Closing has now run 0.4 s, past its event at 0.3 s; at 0.25 s the box was still counted.
        engine::Engine::Advance(0.15);
        EXPECT_EQ(events, (std::vector<std::string>{"shown", "result " + std::to_string(c.ret) + " after destroy"}));
        EXPECT_EQ(ui_->MsgBoxCount(), 0);
        engine::Engine::Step();
    }
}

}  // namespace
