// Grids: numeric sorting, the variable-height arrangement, cells with pivots, removing every child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UISprite.h"

using toolkit::UIGrid;

namespace {

class GridTest : public toolkit_test::ToolkitTest {
protected:
    // The children exist before the UIGrid component is added, so the grid starts out with them in
    // the order given. The returned reference belongs to the game object and must not be used
    // after that object is destroyed.
    UIGrid& NewGrid(const std::vector<std::string>& children) {
        auto& go = Make("Grid");
        for (const auto& name : children) Make(name, go);
        return *go.AddComponent<UIGrid>();
    }
    // Reduces a list to object names, so that a test can compare a whole order in one expectation
    // and a failure prints readable names.
    static std::vector<std::string> Names(const std::vector<engine::Transform*>& list) {
        std::vector<std::string> out;
        for (auto* t : list) out.push_back(t->gameObject().name());
        return out;
    }
};

TEST_F(GridTest, NumericSortingReadsNamesAsDecimalIntegers) {
    UIGrid& grid = NewGrid({"10", "9", "item", "100", "-3", "+7", "2a", "abc"});
    grid.sorting = UIGrid::Sorting::Numeric;
    // Names that are no decimal integers come last, by name.
    EXPECT_EQ(Names(grid.GetChildList()), (std::vector<std::string>{"-3", "+7", "9", "10", "100", "2a", "abc", "item"}));
    auto& go = grid.gameObject();
    // The comparator returns the difference of the two numbers, not just a sign: 10 - 9 = 1 here,
    // and 9 - 100 = -91 below.
    EXPECT_EQ(UIGrid::SortByNumeric(&go.FindChild("10")->transform(), &go.FindChild("9")->transform()), 1);
    EXPECT_EQ(UIGrid::SortByNumeric(&go.FindChild("9")->transform(), &go.FindChild("100")->transform()), -91);
    // This name is the largest signed 64-bit integer, so subtracting -3 from it would overflow
    // even 64 bits. The result has to be clamped to the int range; a wrapped value could turn
    // negative and reverse the order.
    auto& big = Make("9223372036854775807", go);
    EXPECT_EQ(UIGrid::SortByNumeric(&big.transform(), &go.FindChild("-3")->transform()), INT32_MAX);
}

// Each child is centred in its own height below the previous one: a covers 0 to -100 with its
// centre at -50, b covers -100 to -140 with its centre at -120. cellHeightPre ends at the lower
// edge of the stack, and Reposition itself leaves maxPerLine at 1.
TEST_F(GridTest, CustomArrangementStacksByHeight) {
    UIGrid& grid = NewGrid({"a", "b", "c"});
    grid.gameObject().FindChild("a")->AddComponent<toolkit::UISprite>()->SetDimensions(10, 100);
    grid.gameObject().FindChild("b")->AddComponent<toolkit::UISprite>()->SetDimensions(10, 40);
    grid.arrangement = UIGrid::Arrangement::Custom;
    grid.Reposition();
    auto y = [&](const char* n) { return grid.gameObject().FindChild(n)->transform().localPosition.y; };
    EXPECT_FLOAT_EQ(y("a"), -50);
    EXPECT_FLOAT_EQ(y("b"), -120);
    EXPECT_FLOAT_EQ(y("c"), -140);  // no widget: no height
    EXPECT_FLOAT_EQ(grid.cellHeightPre, -140);
    EXPECT_EQ(grid.maxPerLine, 1);
}

TEST_F(GridTest, CellsByArrangementAndPivot) {
    struct Case {
        const char* name;
        UIGrid::Arrangement arrangement;
        toolkit::Pivot pivot;
        int maxPerLine;
        std::vector<toolkit::Vector2> positions;
    };
    // The pivot shifts the whole block of cells. Three cells in one row span 2 x 100, so Center
    // moves them by -100. Two columns and two rows with BottomRight move by (-100, +50), which
    // takes the first cell from (0, 0) to (-100, 50). A maxPerLine of 0 never starts a second row.
    const Case cases[] = {
        {"rows of two", UIGrid::Arrangement::Horizontal, toolkit::Pivot::TopLeft, 2, {{0, 0}, {100, 0}, {0, -50}}},
        {"columns of two", UIGrid::Arrangement::Vertical, toolkit::Pivot::TopLeft, 2, {{0, 0}, {0, -50}, {100, 0}}},
        {"centred row", UIGrid::Arrangement::Horizontal, toolkit::Pivot::Center, 0, {{-100, 0}, {0, 0}, {100, 0}}},
        {"bottom right", UIGrid::Arrangement::Horizontal, toolkit::Pivot::BottomRight, 2, {{-100, 50}, {0, 50}, {-100, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIGrid& grid = NewGrid({"a", "b", "c"});
        grid.cellWidth = 100;
        grid.cellHeight = 50;
        grid.arrangement = c.arrangement;
        grid.pivot = c.pivot;
        grid.maxPerLine = c.maxPerLine;
        grid.Reposition();
        const auto list = grid.GetChildList();
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_FLOAT_EQ(list[i]->localPosition.x, c.positions[i].x) << i;
            EXPECT_FLOAT_EQ(list[i]->localPosition.y, c.positions[i].y) << i;
        }
        // Has to come after the checks, because list holds plain pointers to the children's
        // transforms.
        engine::DestroyImmediate(grid.gameObject());
    }
}

// The first Step arranges the grid without being asked. Setting repositionNow buys one more
// arrangement: two further Steps raise the count only from 1 to 2. With a inactive, b moves up to
// cell 0 and c to cell 1.
TEST_F(GridTest, RepositionAtTheFirstFrameAndOnRequestWithoutInactiveChildren) {
    UIGrid& grid = NewGrid({"a", "b", "c"});
    grid.cellWidth = 10;
    int repositions = 0;
    grid.onReposition.Add([&] { ++repositions; });
    engine::Engine::Step();
    EXPECT_EQ(repositions, 1);
    grid.gameObject().FindChild("a")->SetActive(false);
    grid.repositionNow = true;
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(repositions, 2);
    EXPECT_FLOAT_EQ(grid.gameObject().FindChild("b")->transform().localPosition.x, 0);
    EXPECT_FLOAT_EQ(grid.gameObject().FindChild("c")->transform().localPosition.x, 10);
}

TEST_F(GridTest, RemoveAllChildDestroysTheListedChildren) {
    UIGrid& grid = NewGrid({"a", "b"});
    auto& hidden = Make("hidden", grid.gameObject());
    hidden.SetActive(false);
    auto* a = grid.gameObject().FindChild("a");
    // The Ref can be asked whether the object still exists, which the plain pointer cannot.
    // RemoveAllChild detaches and deactivates a at once, but the Ref turns false only after the
    // next Step.
    engine::Ref<engine::GameObject> aRef(a);
    grid.RemoveAllChild();
    EXPECT_EQ(grid.transform().childCount(), 1);  // the inactive one was not in the list
    EXPECT_FALSE(aRef->activeSelf());
    engine::Engine::Step();
    EXPECT_FALSE(aRef);
}

}  // namespace
