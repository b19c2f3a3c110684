// Layout components: the figures of the grids that spread and cull their children, the panel fitted
// between anchors, children scaled by their distance from a centre, and named references.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UISprite.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"
#include "ui/LayoutComponents.h"

using engine::GameObject;
using toolkit::Clipping;
using toolkit::UIPanel;
using toolkit::UIScrollView;

namespace {

// Builds small object trees by hand, lets Engine::Step run the first frame of the layout
// components, and then compares positions, scales or active flags. Components that need a scroll
// view or panel get a clipped one from ClipPanel. Some tests fire the notifications directly in
// place of a real drag, and several also count the handlers a component adds, replaces or leaves
// behind.
class Layout : public testsupport::EngineTest {
protected:
    static GameObject& Make(const std::string& name, GameObject* parent = nullptr, engine::Vector3 pos = {}) {
        GameObject& go = GameObject::Create(name, parent);
        go.transform().localPosition = pos;
        return go;
    }
    // The region is centre x, centre y, width, height, in the panel's own space.
    static UIPanel& ClipPanel(GameObject& go, toolkit::Vector4 region) {
        auto* p = go.AddComponent<UIPanel>();
        p->set_clipping(Clipping::SoftClip);
        p->set_baseClipRegion(region);
        return *p;
    }
    static std::vector<float> Xs(GameObject& go) {
        std::vector<float> out;
        for (int i = 0; i < go.transform().childCount(); ++i) out.push_back(go.transform().GetChild(i)->localPosition.x);
        return out;
    }
    // Lists children in sibling order by their own flag; an inactive parent makes no difference
    // here.
    static std::vector<std::string> Active(GameObject& go) {
        std::vector<std::string> out;
        for (int i = 0; i < go.transform().childCount(); ++i)
            if (go.transform().GetChild(i)->gameObject().activeSelf()) out.push_back(go.transform().GetChild(i)->gameObject().name());
        return out;
    }
};

TEST_F(Layout, AFreeSizeGridSpreadsItsChildrenAndFollowsTheWidgetAndItsChildren) {
    GameObject& go = Make("Row");
    for (const char* n : {"a", "b", "c"}) Make(n, &go, {0, 7, 0});
    go.AddComponent<toolkit::UISprite>()->SetDimensions(300, 40);
    auto* grid = go.AddComponent<UIFreeSizeGrid>();
    grid->update = UpdateCondition::OnStart;
    engine::Engine::Step();
    // The step is the widget's size divided by the number of children plus one, centred on 0: 300
    // / 4 = 75 gives -75, 0, 75. With 600 and four children it is 120, giving -180 to 180.
    EXPECT_EQ(Xs(go), (std::vector<float>{-75, 0, 75}));
    EXPECT_EQ(go.transform().GetChild(0)->localPosition.y, 7);  // the other axis is kept

    // A size change lays the grid out at once, without a frame; a new child is only picked up by
    // the next frame.
    go.GetComponent<toolkit::UISprite>()->SetDimensions(600, 40);
    EXPECT_EQ(Xs(go), (std::vector<float>{-150, 0, 150}));

    Make("d", &go);
    engine::Engine::Step();
    EXPECT_EQ(Xs(go), (std::vector<float>{-180, -60, 60, 180}));

    grid->direct = UIFreeSizeGrid::EDirect::Vertical;
    // Setting the direction moves nothing until Layout runs. The step is then 40 / 5 = 8, so four
    // children span -12 to 12.
    grid->Layout();
    EXPECT_EQ(go.transform().GetChild(0)->localPosition.y, -12);  // 40 high: the first child lowest
    EXPECT_EQ(go.transform().GetChild(3)->localPosition.y, 12);
}

TEST_F(Layout, AFreeSizePanelFitsItsClipBetweenTheAnchors) {
    GameObject& root = Make("Root");
    GameObject& panelGo = Make("Panel", &root);
    UIPanel& panel = ClipPanel(panelGo, {0, 0, 600, 1000});
    auto* upper = Make("Top", &root, {0, 450, 0}).AddComponent<toolkit::UISprite>();
    upper->SetDimensions(600, 100);  // bottom edge at 400
    auto* lower = Make("Bottom", &root, {0, -350, 0}).AddComponent<toolkit::UISprite>();
    lower->SetDimensions(600, 100);  // top edge at -300
    auto* fit = panelGo.AddComponent<UIFreeSizePanel>();
    fit->update = UpdateCondition::OnStart;
    fit->upper = upper;
    fit->lower = lower;
    testsupport::ConsoleCapture console;
    fit->Resize();
    EXPECT_TRUE(console.Contains("Resize: Panel"));
    const float p = panelGo.transform().localPosition.y;
    const toolkit::Vector4 clip = panel.baseClipRegion();
    // The centre of the visible area in Root's space is the sum of three parts, -100 + 50 + 100 =
    // 50. Half the fitted height of 700 on either side reaches -300 and 400. Checking the sum
    // matters because the fit may spread the shift over position, region and offset.
    const float centre = p + clip.y + panel.clipOffset().y;
    EXPECT_FLOAT_EQ(centre - clip.w / 2, -300);
    EXPECT_FLOAT_EQ(centre + clip.w / 2, 400);
    EXPECT_FLOAT_EQ(p, -100);
    EXPECT_FLOAT_EQ(panel.clipOffset().y, 100);
    EXPECT_FLOAT_EQ(clip.z, 600);  // width is not controlled by default

    // Fitting again changes nothing.
    fit->Fit();
    EXPECT_FLOAT_EQ(panelGo.transform().localPosition.y, -100);
    // The height is the gap between the anchors, 400 - (-300).
    EXPECT_FLOAT_EQ(panel.baseClipRegion().w, 700);
}

TEST_F(Layout, ChildrenScaleByTheirDistanceFromTheCentre) {
    GameObject& list = Make("List");
    auto* scroll = list.AddComponent<UIScrollView>();
    GameObject& centre = Make("Centre", &list);
    GameObject& content = Make("Content", &list);
    for (float x : {0.f, 75.f, -75.f, 150.f, 400.f}) Make("x" + std::to_string(static_cast<int>(x)), &content, {x, 0, 0});
    auto* scaler = content.AddComponent<UIScaleOnCenterChild>();
    scaler->uiPanel = &list.transform();
    scaler->center = &centre.transform();
    // This handler joins before the scaler's first frame, so the check below can tell whether the
    // scaler replaced it.
    bool otherHandler = false;
    scroll->onDragStarted.Add([&] { otherHandler = true; });
    engine::Engine::Step();
    std::vector<float> scales;
    for (int i = 0; i < content.transform().childCount(); ++i) scales.push_back(content.transform().GetChild(i)->localScale.x);
    // The figures fit 2 - distance / 150, not going below 1: 75 away gives 1.5, while 150 and 400
    // both give 1. The sign of the distance does not matter.
    EXPECT_EQ(scales, (std::vector<float>{2, 1.5f, 1.5f, 1, 1}));

    // Fired by hand in place of a drag.
    scroll->onDragStarted();
    EXPECT_TRUE(scaler->isDragOrMoving);
    EXPECT_FALSE(otherHandler) << "the drag-start handler replaces the others";
    // The children keep their local positions while their parent moves, so the distance has to be
    // measured against the centre object and not within content.
    content.transform().localPosition = {75, 0, 0};
    engine::Engine::Step();
    EXPECT_FLOAT_EQ(content.transform().GetChild(2)->localScale.x, 2);  // -75 now sits on the centre
    scroll->onStoppedMoving();
    EXPECT_FALSE(scaler->isDragOrMoving);
}

TEST_F(Layout, ASimpleWrapContentKeepsChildrenNearTheClipActive) {
    GameObject& panelGo = Make("Panel");
    UIPanel& panel = ClipPanel(panelGo, {0, 0, 400, 600});
    auto* scroll = panelGo.AddComponent<UIScrollView>();
    scroll->movement = UIScrollView::Movement::Vertical;
    int others = 0;
    panel.onClipMove.Add([&](UIPanel*) { ++others; });
    GameObject& content = Make("Content", &panelGo);
    // The limit lies 550 from the clip's centre, 250 beyond its half height of 300; children at
    // 549 and 551 sit just inside and outside it on both ends.
    for (float y : {549.f, 551.f, 0.f, -549.f, -551.f}) Make(std::to_string(static_cast<int>(y)), &content, {0, y, 0});
    // Inactive until scrollView is set, so the component does not start without it.
    content.SetActive(false);
    auto* wrap = content.AddComponent<UISimpleWrapContent>();
    wrap->scrollView = scroll;
    content.SetActive(true);
    panel.onClipMove(&panel);
    EXPECT_EQ(Active(content), (std::vector<std::string>{"549", "0", "-549"}));
    EXPECT_EQ(others, 0) << "the culling replaces other clip-move handlers";
    scroll->MoveRelative({0, 100, 0});  // the content moves up: the window runs from -650 to 450 in its space
    // Shifting the 550 limit by 100 drops 549, which is now above 450, and brings in -551, which
    // is above -650.
    EXPECT_EQ(Active(content), (std::vector<std::string>{"0", "-549", "-551"}));
}

TEST_F(Layout, AWrapGridCullsRowsFarFromTheViewAndSubscribesOnce) {
    GameObject& panelGo = Make("Panel");
    UIPanel& panel = ClipPanel(panelGo, {0, 0, 400, 300});
    auto* scroll = panelGo.AddComponent<UIScrollView>();
    scroll->movement = UIScrollView::Movement::Vertical;
    GameObject& gridGo = Make("Grid", &panelGo);
    // Created from item9 down, so only the grid's alphabetic sorting can put item0 in the first
    // row.
    for (int i = 9; i >= 0; --i) Make("item" + std::to_string(i), &gridGo);
    auto* grid = gridGo.AddComponent<toolkit::UIGrid>();
    // One item per line turns the horizontal arrangement into a single column with rows 100 apart.
    grid->arrangement = toolkit::UIGrid::Arrangement::Horizontal;
    grid->maxPerLine = 1;
    grid->cellHeight = 100;
    grid->sorting = toolkit::UIGrid::Sorting::Alphabetic;
    auto* wrap = gridGo.AddComponent<UIWrapGrid>();
    // Taken before the first frame, when the wrap grid joins; handlers already on the panel are
    // not its own.
    const std::size_t before = panel.onClipMove.size();
    engine::Engine::Step();
    // Rows at y 0, -100, ...: the view reaches -300..150 in the grid's space, widened by 100.
    EXPECT_EQ(Active(gridGo).size(), 4u);
    EXPECT_TRUE(gridGo.FindChild("item3")->activeSelf());
    EXPECT_FALSE(gridGo.FindChild("item4")->activeSelf());

    scroll->MoveRelative({0, 300, 0});  // now -450..-150
    std::vector<std::string> active = Active(gridGo);
    // Sorting makes this a comparison of the set, independent of sibling order.
    std::sort(active.begin(), active.end());
    // The view of -450 to -150 widened by 100 is -550 to -50. That keeps the rows from -100 to
    // -500, while item0 at 0 and item6 at -600 are culled.
    EXPECT_EQ(active, (std::vector<std::string>{"item1", "item2", "item3", "item4", "item5"}));

    // Repeated repositioning must neither subscribe again nor pile up entries in mChildren, which
    // stays at ten in sorted order.
    for (int i = 0; i < 3; ++i) grid->Reposition();
    EXPECT_EQ(panel.onClipMove.size(), before + 1);
    EXPECT_EQ(wrap->mChildren.size(), 10u);
    EXPECT_EQ(wrap->mChildren.front()->gameObject().name(), "item0");
}

TEST_F(Layout, ObjectReferencesAnswerByNameAndOneBasedIndex) {
    GameObject& go = Make("Refs");
    GameObject& a = Make("A");
    GameObject& b = Make("B");
    auto* refs = go.AddComponent<ObjectReference>();
    // A new component already has one group; the calls below that give no group name refer to it.
    ASSERT_EQ(refs->groups.size(), 1u);
    refs->groups[0].items = {{"btn", &a, "first"}, {"icon", &b, ""}, {"btn", &b, "second"}};
    refs->groups.push_back({"Extra", {{"only", &a, "x"}}, std::nullopt});

    EXPECT_EQ(refs->GetTargetByName("btn"), &b);  // the last of a name wins
    EXPECT_EQ(refs->GetTargetByName("only", "Extra"), &a);
    EXPECT_EQ(refs->GetTargetByName("only"), nullptr);
    EXPECT_EQ(refs->Count(), 3);
    EXPECT_EQ(refs->Count("Missing"), 0);
    struct Case {
        int idx;
        engine::Object* target;
        std::optional<std::string> name, context;
    };
    // Indexes run from 1 to 3, so 0 and 4 answer with no target, name or context. Index 1 still
    // reaches the first "btn", which a lookup by name cannot, since the later entry wins there.
    for (const Case& c : {Case{1, &a, "btn", "first"}, Case{2, &b, "icon", std::nullopt}, Case{3, &b, "btn", "second"},
                          Case{0, nullptr, std::nullopt, std::nullopt}, Case{4, nullptr, std::nullopt, std::nullopt}}) {
        EXPECT_EQ(refs->GetTarget(c.idx), c.target) << c.idx;
        EXPECT_EQ(refs->GetName(c.idx), c.name) << c.idx;
        EXPECT_EQ(refs->GetContext(c.idx), c.context) << c.idx;
    }
    ASSERT_NE(refs->GetGroup("Extra"), nullptr);
    EXPECT_EQ(refs->GetGroup("Extra")->size(), 1u);
    EXPECT_EQ(refs->GetGroup("None"), nullptr);

    GameObject& tree = Make("Tree");
    GameObject& child = Make("Child", &tree);
    Make("Grandchild", &child).AddComponent<toolkit::UISprite>();
    // Added after Grandchild got its sprite, so creation order and tree order differ.
    tree.AddComponent<toolkit::UISprite>();
    Make("Second", &tree).AddComponent<toolkit::UISprite>();
    std::vector<toolkit::UISprite*> found;
    // Walks depth first and includes the starting object. Child has no sprite and adds nothing,
    // but the search still goes through it to Grandchild.
    ObjectReference::FindChild(&tree, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(&found[0]->gameObject(), &tree);
    EXPECT_EQ(found[1]->gameObject().name(), "Grandchild");
    EXPECT_EQ(found[2]->gameObject().name(), "Second");
}

TEST_F(Layout, ATemplateNamesTheReferencesByPathsInItsOwnTree) {
    // Targets are paths below the prefab's root, such as "Buttons/Ok". The file sits under
    // Resources, and the load call leaves out that folder and the extension.
    WriteAppFile("Resources/Prefabs/Refs.prefab", R"({"name": "Panel",
        "components": [{"type": "ObjectReference", "fields": {"groups": [
            {"name": "Default Group", "items": [{"name": "ok", "target": "Buttons/Ok", "context": "confirm"},
                                                {"name": "gone", "target": "Missing"}]},
            {"name": "Labels", "items": [{"name": "title", "target": "Title"}]}]}}],
        "children": [{"name": "Buttons", "children": [{"name": "Ok"}]}, {"name": "Title"}]})");
    engine::Prefab* prefab = engine::Resources::LoadPrefab("Prefabs/Refs");
    ASSERT_NE(prefab, nullptr);
    GameObject* panel = engine::Instantiate(*prefab);
    ASSERT_NE(panel, nullptr);
    auto* refs = panel->GetComponent<ObjectReference>();
    ASSERT_NE(refs, nullptr);
    // The reference points into the new instance's own tree, so panels made from one prefab do not
    // share targets.
    EXPECT_EQ(refs->GetTargetByName("ok"), panel->FindChild("Buttons")->FindChild("Ok"));
    EXPECT_EQ(refs->GetContext(1), "confirm");
    EXPECT_EQ(refs->GetTargetByName("gone"), nullptr);
    // The item with the unresolved path keeps its place with a null target, so the indexes of its
    // neighbours do not shift.
    EXPECT_EQ(refs->Count(), 2);
    EXPECT_EQ(refs->GetTargetByName("title", "Labels"), panel->FindChild("Title"));
}

TEST_F(Layout, DestroyedComponentsLeaveTheNotificationsTheyJoined) {
    GameObject& panelGo = Make("Panel");
    UIPanel& panel = ClipPanel(panelGo, {0, 0, 400, 300});
    auto* scroll = panelGo.AddComponent<UIScrollView>();
    scroll->movement = UIScrollView::Movement::Vertical;
    GameObject& content = Make("Content", &panelGo);
    Make("row", &content);
    // Components are added and wired while the object is inactive, so they start together once the
    // references are in place.
    content.SetActive(false);
    content.AddComponent<UISimpleWrapContent>()->scrollView = scroll;
    auto* scaler = content.AddComponent<UIScaleOnCenterChild>();
    scaler->center = &panelGo.transform();
    scaler->uiPanel = &panelGo.transform();
    content.AddComponent<toolkit::UIGrid>();
    content.AddComponent<UIWrapGrid>();
    content.AddComponent<UIFreeSizeGrid>();
    content.AddComponent<toolkit::UISprite>();
    content.SetActive(true);
    engine::Engine::Step();
    // Proves that the components did join; otherwise the zero counts below would pass without
    // testing anything.
    ASSERT_GT(panel.onClipMove.size(), 0u);
    ASSERT_GT(scroll->onDragStarted.size(), 0u);
    engine::Destroy(&content);
    // Destroy takes effect at the end of the frame, so the handlers are counted only after it.
    engine::Engine::Step();
    EXPECT_EQ(panel.onClipMove.size(), 0u);
    EXPECT_EQ(scroll->onDragStarted.size(), 0u);
    EXPECT_EQ(scroll->onStoppedMoving.size(), 0u);
    // Moves the clip once more; a handler left behind would run on a destroyed component here.
    scroll->MoveRelative({0, 50, 0});  // nothing left to call
}

}  // namespace
