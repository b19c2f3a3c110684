// Scroll views driven by injected touches on their items, the spring that brings content back, and
// a bounds adjuster widening the content (as a recycling list does).
#include <gtest/gtest.h>

#include <cmath>

#include "ToolkitTest.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIDragScrollView.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UISprite.h"

using engine::Engine;
using toolkit::UICamera;
using toolkit::UIPanel;
using toolkit::UIScrollView;

namespace {

// Stands for a recycling list whose virtual content reaches far below the live items.
class LongList : public engine::Component, public toolkit::ScrollBoundsAdjuster {
public:
    bool AdjustBounds(toolkit::Bounds& b) override {
        b.Encapsulate({0, -1000, 0});
        return true;
    }
};

class ScrollTest : public toolkit_test::ToolkitTest {
protected:
    // A 200 x 100 vertical view over five 40-pixel rows spanning y -150..50 in the panel's space.
    void Build(bool longList = false) {
        Make("Camera").AddComponent<UICamera>();
        go_ = &Make("Scroll");
        panel_ = go_->AddComponent<UIPanel>();
        panel_->set_clipping(toolkit::Clipping::SoftClip);
        panel_->set_baseClipRegion({0, 0, 200, 100});
        panel_->set_clipSoftness({0, 0});
        if (longList) go_->AddComponent<LongList>();
        view_ = go_->AddComponent<UIScrollView>();
        view_->movement = UIScrollView::Movement::Vertical;
        for (int i = 0; i < 5; ++i) {
            auto& item = Make("Item" + std::to_string(i), *go_);
            item.transform().localPosition = {0, 30.0f - 40.0f * static_cast<float>(i), 0};
            item.AddComponent<toolkit::UISprite>()->SetDimensions(200, 40);
            item.AddComponent<toolkit::UIDragScrollView>();
        }
        view_->onDragStarted.Add([this] { ++started_; });
        view_->onDragFinished.Add([this] { ++finished_; });
        view_->onMomentumMove.Add([this] { ++momentum_; });
        view_->onStoppedMoving.Add([this] { ++stopped_; });
        Engine::Step();
    }
    float y() const { return go_->transform().localPosition.y; }
    // Drags item 2 from (0, 0) by dy screen pixels in one movement.
    void Drag(float dy) {
        engine::GameObject* item = go_->FindChild("Item2");
        UICamera::Press(item, {0, 0});
        UICamera::Move({0, dy}, item);
        UICamera::Release({0, dy}, item);
    }

    engine::GameObject* go_ = nullptr;
    UIPanel* panel_ = nullptr;
    UIScrollView* view_ = nullptr;
    int started_ = 0, finished_ = 0, momentum_ = 0, stopped_ = 0;
};

TEST_F(ScrollTest, ADragMovesTheContentAndTheClipOffsetTheOtherWay) {
    Build();
    engine::GameObject* item = go_->FindChild("Item2");
    UICamera::Press(item, {0, 0});
    UICamera::Move({25, 60}, item);  // past the drag threshold; x is not a vertical view's business
    EXPECT_FLOAT_EQ(y(), 60);
    EXPECT_FLOAT_EQ(go_->transform().localPosition.x, 0);
    EXPECT_FLOAT_EQ(panel_->clipOffset().y, -60);
    EXPECT_TRUE(view_->isDragging());
    EXPECT_EQ(started_, 1);
    UICamera::Release({25, 60}, item);
    EXPECT_EQ(finished_, 1);
    EXPECT_FALSE(view_->isDragging());
}

TEST_F(ScrollTest, MomentumCoastsOnAndTheSpringStopsItAtTheEnd) {
    Build();
    Drag(60);
    const float afterDrag = y();
    Engine::Step();
    EXPECT_GT(y(), afterDrag);  // still moving after the release
    Engine::Advance(3.0);
    // It came to rest with the last row at the bottom of the region: region -150..-50.
    EXPECT_NEAR(y(), 100, 0.02);
    EXPECT_NEAR(panel_->clipOffset().y, -100, 0.02);
    EXPECT_GT(momentum_, 0);
    EXPECT_EQ(stopped_, 1);
    EXPECT_EQ(finished_, 1);
}

TEST_F(ScrollTest, ReleasedOutsideTheContentItSpringsBack) {
    Build();
    Drag(-100);  // the top row now sits 100 below the region's top
    ASSERT_NE(go_->GetComponent<toolkit::SpringPanel>(), nullptr);
    EXPECT_TRUE(go_->GetComponent<toolkit::SpringPanel>()->enabled());
    Engine::Advance(2.0);
    EXPECT_NEAR(y(), 0, 1e-3);
    EXPECT_NEAR(panel_->clipOffset().y, 0, 1e-3);
    EXPECT_FALSE(go_->GetComponent<toolkit::SpringPanel>()->enabled());
    EXPECT_EQ(stopped_, 1);
}

TEST_F(ScrollTest, ABoundsAdjusterWidensWhatLimitsTheMovement) {
    for (bool longList : {false, true}) {
        SCOPED_TRACE(longList ? "with the long list" : "live items only");
        Build(longList);
        view_->MoveRelative({0, 400, 0});
        EXPECT_EQ(view_->RestrictWithinBounds(true), !longList);
        EXPECT_NEAR(y(), longList ? 400 : 100, 1e-3);
        engine::DestroyImmediate(*go_);
    }
}

TEST_F(ScrollTest, SpringPanelEasesOutAndFinishesOnce) {
    auto& go = Make("Panel");
    auto* panel = go.AddComponent<UIPanel>();
    auto* old = toolkit::SpringPanel::Begin(go, {0, 50, 0}, 10);
    int oldCalls = 0, calls = 0;
    old->onFinished.Add([&] { ++oldCalls; });
    auto* sp = toolkit::SpringPanel::Begin(go, {0, 100, 0}, 10);  // a new spring drops the old handlers
    EXPECT_EQ(sp, old);
    sp->onFinished.Add([&] { ++calls; });
    sp->Advance(0.1f);
    EXPECT_NEAR(go.transform().localPosition.y, 100 * (1 - std::exp(-1.0)), 1e-3);
    EXPECT_NEAR(panel->clipOffset().y, -100 * (1 - std::exp(-1.0)), 1e-3);
    Engine::Advance(2.0, 0.1);
    EXPECT_FLOAT_EQ(go.transform().localPosition.y, 100);
    EXPECT_FALSE(sp->enabled());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(oldCalls, 0);
}

}  // namespace
