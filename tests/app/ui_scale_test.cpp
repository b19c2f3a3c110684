// The UI scale as the rooms below the UI read it (Util::GetScaling, through Presentation): the app's
// side answers with the UI root's adjustment, and the root takes the device size.
#include <gtest/gtest.h>

#include "app/AppUiTest.h"
#include "core/Util.h"
#include "platform/toolkit/UIRoot.h"

namespace {

class LayerStack : public apptest::AppUiTest {
public:
    void SetUp() override {
        AppUiTest::SetUp();
        Boot();
    }
};

TEST_F(LayerStack, UIRootTakesTheDeviceSizeAndScalesTheUI) {
    toolkit::UIRoot* root = ui_->UIRoot();
    ASSERT_NE(root, nullptr);
    const auto size = Com::Vossa::Framework::Utils::Util::GetDeviceSize();
    EXPECT_EQ(root->manualWidth, static_cast<int>(size.x));
    EXPECT_EQ(root->manualHeight, static_cast<int>(size.y));
    EXPECT_NE(root->fitWidth, root->fitHeight);
    EXPECT_FLOAT_EQ(Com::Vossa::Framework::Utils::Util::GetScaling(), root->pixelSizeAdjustment());
    EXPECT_NE(ui_->UICamera(), nullptr);
}

}  // namespace

