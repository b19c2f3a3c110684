// The centring component: one recentring after each rest, drags that hold it back, and paging
// through a sorted grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Engine.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UICenterOnChild.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"

using toolkit::SpringPanel;
using toolkit::UICenterOnChild;
using toolkit::UIScrollView;

namespace {

// Four children sit 100 apart under a horizontal scroll view whose 300 wide clip region is centred
// on 0, so child "0" starts in the centre and each further -100 of scrolling brings up the next.
class CenterTest : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        list_ = &Make("List");
        auto* panel = list_->AddComponent<toolkit::UIPanel>();
        panel->set_clipping(toolkit::Clipping::SoftClip);
        panel->set_baseClipRegion({0, 0, 300, 100});
        scroll_ = list_->AddComponent<UIScrollView>();
        scroll_->movement = UIScrollView::Movement::Horizontal;
        content_ = &Make("Content", *list_);
        for (int i = 0; i < 4; ++i) Make(std::to_string(i), *content_).transform().localPosition = {100.f * i, 0, 0};
        center_ = content_->AddComponent<UICenterOnChild>();
    }
    // Runs frames until the spring rests; whether a spring ran.
    bool Settle() {
        auto* spring = list_->GetComponent<SpringPanel>();
        const bool moving = spring && spring->enabled();
        // The 600 frame cap keeps a spring that never rests from hanging the test; no spring at
        // all counts as settled.
        for (int i = 0; i < 600 && spring && spring->enabled(); ++i) engine::Engine::Step();
        return moving;
    }
    // Steps before it looks, so 1 asks about the very next frame. It stops at the frame where the
    // spring starts, which leaves it running for Settle.
    bool SpringStartedIn(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine::Engine::Step();
            if (auto* spring = list_->GetComponent<SpringPanel>(); spring && spring->enabled()) return true;
        }
        return false;
    }

    engine::GameObject* list_ = nullptr;
    engine::GameObject* content_ = nullptr;
    UIScrollView* scroll_ = nullptr;
    UICenterOnChild* center_ = nullptr;
};

TEST_F(CenterTest, RecentresOnceAfterEachDragAndNotWhileOneIsInProgress) {
    engine::Engine::Step();
    Settle();
    EXPECT_EQ(center_->centeredObject()->name(), "0");

    // "0" to "3" now stand at -140, -40, 60 and 160.
    scroll_->MoveRelative({-140, 0, 0});  // "1" is nearest the centre now
    EXPECT_FALSE(SpringStartedIn(5)) << "no recentring without a drag's end";

    scroll_->onDragStarted();
    scroll_->onDragFinished();
    ASSERT_TRUE(SpringStartedIn(1));
    EXPECT_EQ(center_->centeredObject()->name(), "1");
    // Child "1" lies at 100, so the panel has to rest at -100 to show it centred.
    EXPECT_FLOAT_EQ(list_->GetComponent<SpringPanel>()->target.x, -100);
    Settle();

    // From -100 to -190: "2" is now at 10 and nearest, yet the finished drag has used up its one
    // recentring.
    scroll_->MoveRelative({-90, 0, 0});  // momentum after the release
    EXPECT_FALSE(SpringStartedIn(5)) << "recentred twice after one drag";

    // The finish only marks a recentring for the next frame, and the new start withdraws it.
    scroll_->onDragFinished();
    scroll_->onDragStarted();  // a new drag before the frame
    EXPECT_FALSE(SpringStartedIn(3));
    scroll_->onDragFinished();
    ASSERT_TRUE(SpringStartedIn(1));
    EXPECT_EQ(center_->centeredObject()->name(), "2");
}

TEST_F(CenterTest, ARegistrationWithTheScrollViewLastsWhileEnabled) {
    engine::Engine::Step();
    EXPECT_EQ(scroll_->centerOnChild.get(), center_);
    center_->set_enabled(false);
    EXPECT_EQ(scroll_->centerOnChild.get(), nullptr);
}

TEST_F(CenterTest, ADragPastTheThresholdPagesThroughTheSortedGridAndStopsAtItsEnds) {
    Make("Camera").AddComponent<toolkit::UICamera>();
    content_->AddComponent<toolkit::UIGrid>()->sorting = toolkit::UIGrid::Sorting::Numeric;
    center_->nextPageThreshold = 50;
    engine::Engine::Step();
    Settle();
    struct Case {
        float drag;
        const char* centred;
    };
    // Each row starts from the child the row before centred; a drag to the left brings the next.
    for (const Case& c : {Case{-80, "1"}, Case{-30, "1"}, Case{-80, "2"}, Case{-80, "3"}, Case{-80, "3"}, Case{80, "2"}}) {
        // With a threshold of 50, -80 pages from "0" to "1", -30 stays there, two more at -80
        // reach "3", the next finds no later child, and 80 goes back to "2".
        engine::GameObject* from = center_->centeredObject();
        toolkit::UICamera::Press(from, {500, 500});
        toolkit::UICamera::Move({500 + c.drag, 500}, from);
        // Runs before the release, while the camera still has the touch and its travel from the
        // press.
        center_->Recenter();
        toolkit::UICamera::Release({500 + c.drag, 500}, from);
        EXPECT_STREQ(center_->centeredObject()->name().c_str(), c.centred) << "drag " << c.drag << " from " << from->name();
        Settle();
    }
}

TEST_F(CenterTest, EachCentringReportsTheChildItSpringsTo) {
    std::vector<std::string> centred;
    center_->onCenter.Add([&](engine::GameObject* go) { centred.push_back(go->name()); });
    engine::Engine::Step();
    Settle();
    ASSERT_FALSE(centred.empty());
    EXPECT_EQ(centred.back(), "0");
    // Reports during the call, with no frame in between, unlike a finished drag, which waits for
    // the next step.
    center_->CenterOn(&content_->FindChild("3")->transform());
    EXPECT_EQ(centred.back(), "3");
    Settle();
    scroll_->onDragStarted();
    // From -300 to -160: "3" is at 140, "2" at 40 and "1" at -60.
    scroll_->MoveRelative({140, 0, 0});  // from "3" back towards "2"
    scroll_->onDragFinished();
    engine::Engine::Step();
    EXPECT_EQ(centred.back(), "2");
}

}  // namespace
