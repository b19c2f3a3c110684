#pragma once
// Lays its direct children out in cells.
//
// Arrangements (cell (column c, row r) counted from 0; a new row or column starts after maxPerLine
// cells when maxPerLine > 0):
// - Horizontal: child at (c · cellWidth, -r · cellHeight), filling rows;
// - Vertical: child at (r · cellWidth, -c · cellHeight), filling columns;
// - CellSnap: each child stays near where it is, snapped to the nearest cell corner;
// - Custom: children stacked top-down by their own heights: cellHeightPre starts at 0 and
//   maxPerLine becomes 1; each child with widget height h (0 without a widget) makes cellHeight h,
//   sits at (0, cellHeightPre - h/2) and moves cellHeightPre to that y - h/2.
// For Horizontal and Vertical a pivot other than TopLeft then shifts every cell so that the pivot
// point of the occupied cells lies at the grid's origin. z is kept.
//
// The children: in order of the hierarchy (inactive ones left out while hideInactive), sorted by
// `sorting`: Alphabetic by name, Numeric by names read as decimal integers (names that are not such
// integers come after all numeric ones, alphabetically among themselves), Horizontal by x,
// Vertical from the top down, Custom by onCustomSort.
// Reposition runs at the first frame, and in a frame's update whenever repositionNow is set; it
// ends with onReposition.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/UIWidget.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIGrid : public engine::Component {
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1, CellSnap = 2, Custom = 3 };
    enum class Sorting { None = 0, Alphabetic = 1, Numeric = 2, Horizontal = 3, Vertical = 4, Custom = 5 };

    Arrangement arrangement = Arrangement::Horizontal;
    Sorting sorting = Sorting::None;
    Pivot pivot = Pivot::TopLeft;
    int maxPerLine = 0;
    float cellWidth = 200;
    float cellHeight = 200;
    bool hideInactive = true;
    float cellHeightPre = 0;
    bool repositionNow = false;
    EventDelegate onReposition;
    // Custom sorting: negative when a comes first.
    std::function<int(engine::Transform* a, engine::Transform* b)> onCustomSort;

    std::vector<engine::Transform*> GetChildList();
    void Reposition();
    // Deactivates, detaches and destroys every child of the child list, tells their former parent
    // that a child changed, then repositions.
    void RemoveAllChild();

    static int SortByName(engine::Transform* a, engine::Transform* b);
    // a's number minus b's number (clamped to the int range).
    static int SortByNumeric(engine::Transform* a, engine::Transform* b);
    static int SortHorizontal(engine::Transform* a, engine::Transform* b);
    static int SortVertical(engine::Transform* a, engine::Transform* b);

    void Start() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<UIGrid>& b);
};

}  // namespace toolkit
