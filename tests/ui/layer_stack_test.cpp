// The layer stack against real Lua layer tables: which calls each layer hears, in order, as layers
// open, stack, re-open, go back and are destroyed; pop-up depths; the template's bundle reference.
#include <functional>

#include "UiFixture.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/UIPanel.h"
#include "support/ConsoleCapture.h"
#include "ui/BaseLua.h"

using namespace uitest;

namespace {

// Opens layers through UIManager and compares three views of the result: the calls the Lua tables
// logged, the names in the stack and the active flags. TakeLog empties the log as it reads it, so
// a test calls it once just to drop the calls of its own preparation. Open returns with OnInit
// done, while Start needs one more engine frame.
class LayerStack : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* n : {"A", "B", "C", "D"}) AddTemplate(std::string("Prefabs/Layers/") + n + ".prefab", LayerTree(n));
        // The root panel is authored at depth 10 and its two child panels at 15 and 12.
        AddTemplate("Prefabs/Layers/Depths.prefab", LayerTree("Depths", 10, {15, 12}));
        AddTemplate("Prefabs/Layers/NoScript.prefab", LayerTree("NoScript"));
        // NoScript is left out of this list on purpose: it has a template but no Lua table.
        Boot({"A", "B", "C", "D", "Depths"});
    }
    // Layer names are single letters in most tests, so the joined string reads as the stack from
    // bottom to top, such as "ACB".
    std::string Names() const {
        std::string out;
        for (int i = 0; i < ui_->LayerCount(); ++i) out += ui_->GetLayer(i)->name();
        return out;
    }
    std::string Active() const {
        std::string out;
        for (int i = 0; i < ui_->LayerCount(); ++i) out += ui_->GetLayer(i)->activeSelf() ? "1" : "0";
        return out;
    }
};

// One row of the life cycle table. A row starts from the stack the previous row left, so rows
// cannot be reordered or removed alone.
struct Step {
    const char* what;
    std::function<void(LayerStack&, UIManager&)> act;
    const char* log;    // the calls the scripts heard
    const char* stack;  // layer names, bottom first
    const char* active; // activeSelf per layer, bottom first
};

TEST_F(LayerStack, LifeCycleOrderFollowsTheStack) {
    // The frame after Open lets Start run, which is why these rows end in a Start entry. The last
    // row calls Open without a frame and closes B again before any B.Start.
    auto open = [](const char* n, bool pop) { return [=](LayerStack& t, UIManager&) { t.Open(n, pop); engine::Engine::Step(); }; };
    // Hiding and refreshing run from the top down: with the stack at ACB, opening D logs OnHide
    // for B, C, A, and leaving D shows B, C, A and stops at the full-screen A. Re-opening B turns
    // ABC into ACB and runs its OnInit and Start again without a Destroy. Backward and BackTo
    // destroy first and refresh afterwards.
    const Step steps[] = {
        {"open A full", open("A", false), "WillInit(false) A.OnInit A.Start", "A", "1"},
        {"open B pop", open("B", true), "WillInit(true) B.OnInit B.Start", "AB", "11"},
        {"open C pop keeps the pop chain", open("C", true), "WillInit(true) C.OnInit C.Start", "ABC", "111"},
        {"re-open B moves it up and hides nothing under a pop chain", open("B", true), "WillInit(true) B.OnInit B.Start", "ACB", "111"},
        {"open D full hides every layer", open("D", false), "B.OnHide C.OnHide A.OnHide WillInit(false) D.OnInit D.Start", "ACBD", "0001"},
        {"backward from D refreshes the pop chain down to A",
         [](LayerStack&, UIManager& ui) { EXPECT_EQ(ui.Backward(ui.Top())->name(), "B"); },
         "D.Destroy B.OnShow B.OnRefresh C.OnShow C.OnRefresh A.OnShow A.OnRefresh", "ACB", "111"},
        {"back to A destroys the layers above it", [](LayerStack&, UIManager& ui) { EXPECT_EQ(ui.BackTo("A")->name(), "A"); },
         "B.Destroy C.Destroy A.OnRefresh", "A", "1"},
        {"backward on the root answers null", [](LayerStack&, UIManager& ui) { EXPECT_EQ(ui.Backward(ui.Top()), nullptr); }, "", "A", "1"},
        {"open B full then back to root", [](LayerStack& t, UIManager& ui) { t.Open("B", false); ui.BacktoRoot(); },
         "A.OnHide WillInit(false) B.OnInit B.Destroy A.OnShow A.OnRefresh", "A", "1"},
    };
    for (const Step& s : steps) {
        s.act(*this, *ui_);
        // Emptying the log here keeps one row's calls out of the next comparison.
        EXPECT_EQ(TakeLog(), s.log) << s.what;
        EXPECT_EQ(Names(), s.stack) << s.what;
        EXPECT_EQ(Active(), s.active) << s.what;
    }
}

TEST_F(LayerStack, FullScreenOverFullScreenHidesOnlyBelowTheFirstFullLayer) {
    Open("A", false);
    Open("B", false);
    Open("C", true);
    Open("D", true);
    // C and B stay, A was hidden by B.
    EXPECT_EQ(Active(), "0111");
}

TEST_F(LayerStack, PopUpDepthsFollowTheLayerBeneath) {
    Open("A", false);
    // A depth far from the authored 10 makes the shift visible.
    ui_->GetLayer(0)->GetComponent<toolkit::UIPanel>()->set_depth(100);
    engine::GameObject* layer = Open("Depths", true);
    ASSERT_NE(layer, nullptr);
    std::vector<int> depths;
    for (auto* p : layer->GetComponentsInChildren<toolkit::UIPanel>(true)) depths.push_back(p->depth());
    // The pop-up's own panel lands at 120, 20 above the 100 beneath it. Its children move by the
    // same 110, from 15 to 125 and from 12 to 122, so the order inside the layer is kept.
    EXPECT_EQ(depths, (std::vector<int>{120, 125, 122}));

    // A full-screen layer keeps its authored depths.
    engine::GameObject* full = Open("D", false);
    EXPECT_EQ(full->GetComponent<toolkit::UIPanel>()->depth(), 10);
}

TEST_F(LayerStack, TemplateReferenceIsDroppedThreeSecondsAfterDestroy) {
    Open("A", false);
    Open("B", false);
    // The bundle manager is asked by the lower-cased resource path, not by the path given to
    // CreateLayer.
    const std::string bundle = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath("Prefabs/Layers/B.prefab"));
    // Without one reference to begin with, the drop to 0 below would prove nothing.
    ASSERT_EQ(bm_->RefCount(bundle), 1);
    ui_->DestroyLayer("Prefabs/Layers/B.prefab");
    // The reference is still held at 2.9 s and gone at 3.1 s, which brackets the three-second
    // delay.
    engine::Engine::Advance(2.9);
    EXPECT_EQ(bm_->RefCount(bundle), 1);
    engine::Engine::Advance(0.2);
    EXPECT_EQ(bm_->RefCount(bundle), 0);
    // DestroyLayer(path) leaves the layer beneath hidden until the scripts show it.
    EXPECT_FALSE(ui_->GetLayer(0)->activeSelf());
}

TEST_F(LayerStack, RefusedOpensNeverCallBack) {
    // Has to exist before the calls, since it must catch the messages they print.
    testsupport::ConsoleCapture console;
    int calls = 0;
    ui_->CreateLayer("Prefabs/Layers/A.prefab", false, [&](engine::GameObject*) { ++calls; });
    // The first request for A is still loading here, so this one is refused, and its callback is
    // dropped rather than called with null.
    ui_->CreateLayer("Prefabs/Layers/A.prefab", false, [&](engine::GameObject*) { ++calls; });
    ui_->CreateLayer("Prefabs/Layers/Missing.prefab", false, [&](engine::GameObject*) { ++calls; });
    engine::Engine::Advance(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ui_->LayerCount(), 1);
    EXPECT_TRUE(console.Contains("loading layer A multi times"));
    EXPECT_TRUE(console.Contains("not found!"));
    EXPECT_FALSE(ui_->IsControlEnable());  // input is free again
}

TEST_F(LayerStack, BackwardAndDestroyFindLayersByIdentity) {
    Open("A", false);
    engine::GameObject* b = Open("B", true);
    engine::GameObject* c = Open("C", true);
    // Drops the entries of the three opens.
    TakeLog();

    // An object inside the top layer that is no layer object removes nothing and refreshes the top.
    {
        testsupport::ConsoleCapture console;
        EXPECT_EQ(ui_->Backward(c->FindChild("Btn")), c);
        EXPECT_TRUE(console.Contains("Try to destroy an unexist layer!"));
        EXPECT_EQ(ui_->LayerCount(), 3);
    }
    // Discards the refresh that the refused Backward caused.
    TakeLog();

    // Backward from a lower layer goes back to it first, then closes it.
    EXPECT_EQ(ui_->Backward(b)->name(), "A");
    // With ABC on the stack, going back to B destroys C and refreshes B and A, the pop chain down
    // to the full layer. Closing B then refreshes A a second time. No OnShow appears because
    // pop-ups had hidden neither A nor B.
    EXPECT_EQ(TakeLog(), "C.Destroy B.OnRefresh A.OnRefresh B.Destroy A.OnRefresh");
    EXPECT_EQ(Names(), "A");

    // A stranger with a layer's name is not that layer.
    engine::GameObject& impostor = engine::GameObject::Create("A", ui_->UIParent());
    testsupport::ConsoleCapture console;
    ui_->DestroyLayer(&impostor);
    EXPECT_TRUE(console.Contains("Try to destroy an unexist layer!"));
    EXPECT_EQ(ui_->LayerCount(), 1);
    // An object inside a layer destroys that layer.
    ui_->DestroyLayer(ui_->Top()->FindChild("Btn"));
    EXPECT_EQ(ui_->LayerCount(), 0);
    EXPECT_EQ(TakeLog(), "A.Destroy");
}

TEST_F(LayerStack, LayersDestroyedBehindTheManagersBackAreSkipped) {
    struct Case {
        const char* name;
        bool immediate;  // destroyed at once, else at the end of the frame
        // The operation that must cope with an entry whose object is gone.
        std::function<void(UIManager&)> walk;
        const char* stack;
    };
    const Case cases[] = {
        {"back to root", true, [](UIManager& ui) { ui.BacktoRoot(); }, "A"},
        {"back to root, destroy pending", false, [](UIManager& ui) { ui.BacktoRoot(); }, "A"},
        {"back to a layer", true, [](UIManager& ui) { ui.BackTo("A"); }, "A"},
        {"backward from the new top", true, [](UIManager& ui) { ui.Backward(ui.Top()); }, "A"},
        {"open again", true, [](UIManager& ui) { ui.CreateLayer("Prefabs/Layers/C.prefab", true, {}); }, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BacktoRoot keeps the root layer, so a second call is needed to empty the stack. The
        // first case runs both on a stack that is still empty.
        ui_->BacktoRoot();
        ui_->DestroyLayer(ui_->Root());
        engine::Engine::Step();
        Open("A", false);
        Open("B", true);
        engine::GameObject* top = Open("C", true);
        if (c.immediate) {
            engine::DestroyImmediate(*top);
        } else {
            // The object still exists until the frame ends, yet Top() must already pass over it
            // and answer B.
            engine::Destroy(*top);
        }
        EXPECT_EQ(ui_->Top()->name(), "B");
        c.walk(*ui_);
        // Leaves a few frames for the pending destruction and for the load in the "open again"
        // case, where the dead C must not count as already open.
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
        EXPECT_EQ(Names(), c.stack);
    }
}

TEST_F(LayerStack, LayerWithoutScriptTableStillStacks) {
    Open("A", false);
    // Lets A.Start run now, so that it is thrown away with the opening calls and cannot turn up in
    // the later log.
    engine::Engine::Step();
    TakeLog();
    engine::GameObject* layer = Open("NoScript", false);
    engine::Engine::Step();
    ASSERT_NE(layer, nullptr);
    // The component is attached even without a table; it just reports itself invalid.
    EXPECT_FALSE(layer->GetComponent<Com::Vossa::Framework::BaseLua>()->IsValid());
    EXPECT_EQ(TakeLog(), "A.OnHide");
    EXPECT_EQ(ui_->Backward(layer)->name(), "A");
    EXPECT_EQ(TakeLog(), "A.OnShow A.OnRefresh");
}

TEST_F(LayerStack, QueriesOverTheStack) {
    EXPECT_EQ(ui_->Top(), nullptr);
    EXPECT_EQ(ui_->TopN(1), nullptr);
    Open("A", false);
    Open("B", true);
    Open("C", true);
    // TopN counts from 1 at the top and RootN from 1 at the bottom, so in ABC TopN(3) is A and
    // RootN(2) is B. Positions outside the stack answer null.
    EXPECT_EQ(ui_->TopN(1)->name(), "C");
    EXPECT_EQ(ui_->TopN(3)->name(), "A");
    EXPECT_EQ(ui_->TopN(4), nullptr);
    EXPECT_EQ(ui_->RootN(2)->name(), "B");
    EXPECT_EQ(ui_->RootN(0), nullptr);
    // Paths are cut down to the bare name, without folder or extension, before they are compared,
    // so a different folder still matches C.
    EXPECT_TRUE(ui_->InLayer("x/y/C.prefab"));
    EXPECT_TRUE(ui_->IsRootLayer("A"));
    EXPECT_TRUE(ui_->HasLayer("B.prefab"));
    EXPECT_EQ(ui_->GetUIOfObject(ui_->Top()->FindChild("Btn")), ui_->Top());
    EXPECT_EQ(ui_->GetUIOfObject(&engine::GameObject::Create("Loose")), nullptr);
    EXPECT_EQ(UIManager::GetLayerName("Prefabs/Layers/Main.prefab"), "Main");
}

TEST_F(LayerStack, ScriptsDriveTheStack) {
    Host().DoString(R"(
local ui = Com.Vossa.Framework.Utils.ioo.uiManager
ui:CreateLayer("Prefabs/Layers/A.prefab", false, function(go) LOG[#LOG + 1] = "cb " .. go.name end)
)");
    engine::Engine::Advance(0.2);
    // The callback runs after OnInit but before Start, so a script's callback cannot count on
    // anything its Start sets up.
    EXPECT_EQ(TakeLog(), "WillInit(false) A.OnInit cb A A.Start");
    Host().DoString("LOG[#LOG + 1] = tostring(A.gameObject.name) .. ' ' .. Com.Vossa.Framework.Utils.ioo.uiManager.LayerCount");
    EXPECT_EQ(TakeLog(), "A 1");
    Host().DoString("Com.Vossa.Framework.Utils.ioo.uiManager:DestroyLayer('Prefabs/Layers/A.prefab')");
    EXPECT_EQ(TakeLog(), "A.Destroy");
    // The table A outlives its layer; its gameObject field is cleared, so scripts can test it for
    // nil.
    EXPECT_TRUE(Host().GetValue("A.gameObject").IsNil());
}

}  // namespace

namespace {

TEST_F(LayerStack, AddBaseLuaBindsAnObjectOutsideTheStack) {
    engine::GameObject& go = engine::GameObject::Create("Anything", ui_->UIParent());
    ui_->AddBaseLua(&go, "Prefabs/Layers/D.prefab");
    // The binding renames the object after the prefab file, and the table is then found under that
    // name.
    EXPECT_EQ(go.name(), "D");
    EXPECT_EQ(TakeLog(), "WillInit(true) D.OnInit");
    EXPECT_TRUE(go.GetComponent<Com::Vossa::Framework::BaseLua>()->IsPop());
    EXPECT_EQ(ui_->LayerCount(), 0);

    Open("A", false);
    TakeLog();
    ui_->DestroyBaseLua("A");
    EXPECT_EQ(TakeLog(), "A.Destroy");
    // Only the script binding ends; the layer object keeps its place in the stack.
    EXPECT_TRUE(ui_->Top());  // the object stays
    ui_->DestroyBaseLua("A");
    EXPECT_EQ(TakeLog(), "");  // at most once per binding
}

}  // namespace
