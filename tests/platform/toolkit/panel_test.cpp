// Panels: depth order, clip region numbers, corners through the UI root's scale, clip-moved
// notifications, visibility and the constrain offset; widgets' membership and alpha.
#include <gtest/gtest.h>

#include <vector>

#include "ToolkitTest.h"
#include "platform/engine/Application.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UISprite.h"

using toolkit::Clipping;
using toolkit::UIPanel;
using toolkit::UIRoot;
using toolkit::UISprite;
using toolkit::Vector2;
using toolkit::Vector3;
using toolkit::Vector4;

namespace {

class PanelTest : public toolkit_test::ToolkitTest {};

// Compares with a tolerance, because corners pass through float scales and offsets such as 2/1334
// that have no exact binary form.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

// a and c share depth 15, so the one created first comes first, while b leads with the lower
// depth. The list is shared by all panels and holds active ones only: deactivating b takes it out
// at once.
TEST_F(PanelTest, PanelsListByDepthThenCreation) {
    auto* a = Make("A").AddComponent<UIPanel>();
    auto* b = Make("B").AddComponent<UIPanel>();
    auto* c = Make("C").AddComponent<UIPanel>();
    a->set_depth(15);
    b->set_depth(10);
    c->set_depth(15);
    EXPECT_EQ(UIPanel::list(), (std::vector<UIPanel*>{b, a, c}));
    b->gameObject().SetActive(false);
    EXPECT_EQ(UIPanel::list(), (std::vector<UIPanel*>{a, c}));
}

TEST_F(PanelTest, ClipRegionOffsetAndDrawCallRange) {
    auto* p = Make("Clip").AddComponent<UIPanel>();
    p->set_clipping(Clipping::SoftClip);
    p->set_baseClipRegion({0, 0, 400, 200});
    p->set_clipSoftness({10, 10});
    // The clip region holds a centre and a full size, the draw call range the same centre and half
    // the size: 400 x 200 becomes 200 x 100. Softness does not reduce either, and clipOffset moves
    // only the centre.
    EXPECT_EQ(p->drawCallClipRange(), (Vector4{0, 0, 200, 100}));
    p->set_clipOffset({30, -20});
    EXPECT_EQ(p->finalClipRegion(), (Vector4{30, -20, 400, 200}));
    EXPECT_EQ(p->drawCallClipRange(), (Vector4{30, -20, 200, 100}));
    EXPECT_TRUE(p->hasClipping());
    EXPECT_EQ(p->clipCount(), 1);

    // clipCount adds up the clipping panels from this one upwards. The inner panel starts with 1
    // from its parent and reaches 2 once it clips too. ConstrainButDontClip limits where content
    // may go but does not count as clipping.
    auto* inner = Make("Inner", p->gameObject()).AddComponent<UIPanel>();
    EXPECT_EQ(inner->parentPanel(), p);
    EXPECT_EQ(inner->clipCount(), 1);
    inner->set_clipping(Clipping::TextureMask);
    EXPECT_EQ(inner->clipCount(), 2);
    inner->set_clipping(Clipping::ConstrainButDontClip);
    EXPECT_FALSE(inner->hasClipping());
    EXPECT_TRUE(inner->constrainsContent());
}

TEST_F(PanelTest, WorldCornersGoThroughTheRootScale) {
    engine::Screen::SetResolution(1080, 1920);
    auto& rootGo = Make("UI Root");
    auto* root = rootGo.AddComponent<UIRoot>();
    root->manualWidth = 750;
    root->manualHeight = 1334;
    // Applies the manual size to the root's scale before any corner is read; the expected values
    // below rely on it.
    root->UpdateScale();
    // The root's height of 1334 units spans 2 world units, so one local unit is 2/1334.
    const float s = 2.0f / 1334;
    auto& panelGo = Make("Panel", rootGo);
    panelGo.transform().localPosition = {100, 50, 0};
    auto* p = panelGo.AddComponent<UIPanel>();
    p->set_clipping(Clipping::SoftClip);
    p->set_baseClipRegion({0, 0, 400, 200});
    const auto world = p->worldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. The panel sits at (100, 50) with
    // half sizes 200 and 100, so they lie at (-100, -50) and (300, 150) before scaling.
    ExpectNear(world[0], {(100 - 200) * s, (50 - 100) * s, 0});
    ExpectNear(world[2], {(100 + 200) * s, (50 + 100) * s, 0});

    // Without clipping the panel covers the root's active area, whatever its own position.
    p->set_clipping(Clipping::None);
    // The region is in the panel's own space, so its centre is the panel's position negated,
    // (-100, -50), which puts it back on the root's centre.
    const Vector4 area = p->finalClipRegion();
    EXPECT_NEAR(area.x, -100, 1e-2);
    EXPECT_NEAR(area.y, -50, 1e-2);
    EXPECT_NEAR(area.z, root->activeWidth(), 1e-2);
    EXPECT_NEAR(area.w, 1334, 1e-2);
}

// Of the four calls only the first and third change anything, so two notifications arrive. The
// second one comes from the new base region, which is why it records the same offset, {0, 10},
// again.
TEST_F(PanelTest, ClipMoveIsNotifiedForEveryChangeOnly) {
    auto* p = Make("Clip").AddComponent<UIPanel>();
    p->set_clipping(Clipping::SoftClip);
    std::vector<Vector2> offsets;
    p->onClipMove.Add([&](UIPanel* panel) { offsets.push_back(panel->clipOffset()); });
    p->set_clipOffset({0, 10});
    p->set_clipOffset({0, 10});
    p->set_baseClipRegion({0, 0, 100, 100});
    p->set_baseClipRegion({0, 0, 100, 100});
    EXPECT_EQ(offsets, (std::vector<Vector2>{{0, 10}, {0, 10}}));
}

TEST_F(PanelTest, VisibilityAndConstrainOffset) {
    auto& panelGo = Make("Clip");
    auto* p = panelGo.AddComponent<UIPanel>();
    p->set_clipping(Clipping::SoftClip);
    p->set_baseClipRegion({0, 0, 200, 100});
    p->set_clipSoftness({10, 5});

    auto& itemGo = Make("Item", panelGo);
    auto* item = itemGo.AddComponent<UISprite>();
    item->SetDimensions(20, 20);
    itemGo.transform().localPosition = {105, 0, 0};  // overlaps the right edge at 100
    EXPECT_TRUE(item->isVisible());
    itemGo.transform().localPosition = {115, 0, 0};  // starts at 105: outside
    EXPECT_FALSE(item->isVisible());
    // Visibility is tested against the full region, x -100..100 and y -50..50. Softness does not
    // shrink it: x = 99 is visible although it lies beyond the 90 used for constraining below.
    EXPECT_TRUE(p->IsVisible(Vector3{99, 49, 0}));
    EXPECT_FALSE(p->IsVisible(Vector3{0, 51, 0}));

    // The area less softness is x -90..90, y -45..45.
    struct Case {
        Vector2 min, max, offset;
    };
    // The offset is what must be added to the content to bring it inside. Off the left, -120 + 30
    // = -90; over the top, 60 - 15 = 45. Content taller than the 90 units available is aligned by
    // its top, -100 + 145 = 45, and stays put when it already covers the area.
    const Case cases[] = {
        {{-50, -20}, {50, 20}, {0, 0}},        // inside
        {{-120, -20}, {-20, 20}, {30, 0}},     // off the left edge
        {{0, 30}, {40, 60}, {0, -15}},         // over the top
        {{-90, -300}, {90, -100}, {0, 145}},   // taller than the area, its top below the area's top
        {{-90, -300}, {90, 100}, {0, 0}},      // taller and covering the area
    };
    for (const Case& c : cases) {
        const Vector2 o = p->CalculateConstrainOffset(c.min, c.max);
        EXPECT_NEAR(o.x, c.offset.x, 1e-4);
        EXPECT_NEAR(o.y, c.offset.y, 1e-4);
    }
}

TEST_F(PanelTest, WidgetsBelongToTheNearestPanelByDepthAndMultiplyAlpha) {
    auto& outerGo = Make("Outer");
    auto* outer = outerGo.AddComponent<UIPanel>();
    auto* a = Make("A", outerGo).AddComponent<UISprite>();
    auto* b = Make("B", outerGo).AddComponent<UISprite>();
    a->set_depth(5);
    b->set_depth(1);
    auto& innerGo = Make("Inner", outerGo);
    auto* c = Make("C", innerGo).AddComponent<UISprite>();
    // The panel is added after its widget: the widget finds it.
    auto* inner = innerGo.AddComponent<UIPanel>();
    EXPECT_EQ(c->panel(), inner);
    // Each widget is listed by its nearest panel only, so c is missing here. b with depth 1
    // precedes a with depth 5, although a was made first.
    EXPECT_EQ(outer->widgets(), (std::vector<toolkit::UIWidget*>{b, a}));
    EXPECT_EQ(inner->widgets(), (std::vector<toolkit::UIWidget*>{c}));

    outer->set_alpha(0.5f);
    inner->set_alpha(0.5f);
    c->set_alpha(0.8f);
    // Alpha multiplies through both nested panels: 0.5 x 0.5 x 0.8 = 0.2.
    EXPECT_FLOAT_EQ(c->finalAlpha(), 0.2f);

    b->gameObject().SetActive(false);
    EXPECT_EQ(outer->widgets(), (std::vector<toolkit::UIWidget*>{a}));
}

TEST_F(PanelTest, WidgetsKeepTheirOrderThroughLeavingRejoiningAndDestruction) {
    // Equal depths list in the order the widgets (last) joined.
    auto& panelGo = Make("Panel");
    auto* panel = panelGo.AddComponent<UIPanel>();
    std::vector<toolkit::UIWidget*> w;
    for (int i = 0; i < 40; ++i) w.push_back(Make("W" + std::to_string(i), panelGo).AddComponent<UISprite>());
    // All even widgets leave, so the odd ones remain in their order of creation until the steps
    // below rearrange them.
    for (int i = 0; i < 40; i += 2) w[static_cast<std::size_t>(i)]->gameObject().SetActive(false);
    w[1]->gameObject().SetActive(false);
    w[1]->gameObject().SetActive(true);  // rejoins last
    panel->AddWidget(*w[3]);             // joining again moves it last too
    panel->RemoveWidget(*w[5]);
    panel->RemoveWidget(*w[5]);  // a second leave changes nothing
    // w[7] dangles from here on. The loops below do not touch it: one starts at 9, the others use
    // even indices.
    engine::DestroyImmediate(w[7]->gameObject());
    std::vector<toolkit::UIWidget*> expected;
    // Widgets 1 and 3 went to the back in that order, 5 was removed and 7 destroyed, so the
    // untouched part begins at 9.
    for (int i = 9; i < 40; i += 2) expected.push_back(w[static_cast<std::size_t>(i)]);
    expected.push_back(w[1]);
    expected.push_back(w[3]);
    EXPECT_EQ(panel->widgets(), expected);
    for (int i = 0; i < 40; i += 2) w[static_cast<std::size_t>(i)]->gameObject().SetActive(true);
    // Reactivated widgets join at the end in the order of activation, behind 1 and 3, and do not
    // regain their former places.
    for (int i = 0; i < 40; i += 2) expected.push_back(w[static_cast<std::size_t>(i)]);
    EXPECT_EQ(panel->widgets(), expected);
}

TEST_F(PanelTest, WidgetCornersFollowThePivot) {
    auto* w = Make("W").AddComponent<UISprite>();
    w->SetDimensions(100, 40);
    w->set_pivot(toolkit::Pivot::TopLeft);
    // The four numbers are left, bottom, right and top relative to the pivot. With TopLeft the
    // widget extends right and down from its origin, with BottomRight left and up.
    EXPECT_EQ(w->drawingDimensions(), (Vector4{0, -40, 100, 0}));
    w->set_pivot(toolkit::Pivot::Center);
    EXPECT_EQ(w->drawingDimensions(), (Vector4{-50, -20, 50, 20}));
    w->set_pivot(toolkit::Pivot::BottomRight);
    const auto c = w->localCorners();
    ExpectNear(c[0], {-100, 0, 0});
    ExpectNear(c[2], {0, 40, 0});
    // Each side has a minimum of 2, so both 1 and 0 are raised to it.
    w->SetDimensions(1, 0);
    EXPECT_EQ(w->width(), 2);
    EXPECT_EQ(w->height(), 2);
}

}  // namespace
