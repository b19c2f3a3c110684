// The UI root's active height by scaling style and fit flags, its pixel size adjustment and scale.
#include <gtest/gtest.h>

#include "ToolkitTest.h"
#include "platform/engine/Application.h"
#include "platform/toolkit/UIRoot.h"

using toolkit::Scaling;
using toolkit::UIRoot;

namespace {

class RootTest : public toolkit_test::ToolkitTest {};

TEST_F(RootTest, ActiveHeightByStyleAndFitFlags) {
    struct Case {
        const char* name;
        int screenW, screenH;
        Scaling style;
        bool fitWidth, fitHeight;
        int activeHeight, activeWidth;
    };
    // Manual size 750 x 1334 throughout.
    const Case cases[] = {
        {"fit height", 1080, 1920, Scaling::Constrained, false, true, 1334, 750},
        {"neither flag", 1080, 1920, Scaling::Constrained, false, false, 1334, 750},
        // A tall phone (9:19.5): fitting the width needs more height than the manual one.
        {"fit width, tall", 1080, 2340, Scaling::Constrained, true, false, 1625, 750},
        {"both, tall", 1080, 2340, Scaling::Constrained, true, true, 1625, 750},
        // A tablet (3:4): fitting the height alone keeps 1334; both flags keep the whole height.
        {"fit width, tablet", 1536, 2048, Scaling::Constrained, true, false, 1000, 750},
        {"both, tablet", 1536, 2048, Scaling::Constrained, true, true, 1334, 1001},
        {"flexible", 1080, 1920, Scaling::Flexible, false, true, 1536, 864},
        {"flexible, small", 320, 240, Scaling::Flexible, false, true, 320, 427},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Screen::SetResolution(c.screenW, c.screenH);
        auto* root = Make("UI Root").AddComponent<UIRoot>();
        root->scalingStyle = c.style;
        root->manualWidth = 750;
        root->manualHeight = 1334;
        root->fitWidth = c.fitWidth;
        root->fitHeight = c.fitHeight;
        EXPECT_EQ(root->activeHeight(), c.activeHeight);
        EXPECT_EQ(root->activeWidth(), c.activeWidth);
        EXPECT_FLOAT_EQ(root->pixelSizeAdjustment(), static_cast<float>(c.activeHeight) / static_cast<float>(c.screenH));
    }
}

TEST_F(RootTest, ScaleFollowsTheActiveHeightEveryFrame) {
    auto& go = Make("UI Root");
    auto* root = go.AddComponent<UIRoot>();
    root->manualHeight = 1000;
    engine::Engine::Step();
    EXPECT_FLOAT_EQ(go.transform().localScale.y, 2.0f / 1000);
    root->manualHeight = 800;
    engine::Engine::Step();
    EXPECT_FLOAT_EQ(go.transform().localScale.x, 2.0f / 800);
    auto& child = Make("Child", go);
    EXPECT_FLOAT_EQ(UIRoot::GetPixelSizeAdjustment(&child), 800.0f / 1920);
    EXPECT_FLOAT_EQ(UIRoot::GetPixelSizeAdjustment(nullptr), 1.0f);
}

}  // namespace
