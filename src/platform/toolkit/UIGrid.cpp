/*
 * Collects a grid's children, orders them and writes their local positions. Reposition is the
 * centre: Start calls it once, Update calls it when repositionNow is set, and RemoveAllChild calls
 * it after emptying the list. It takes the order from GetChildList, which picks one of the
 * comparison functions by the sorting mode, then places the children in a first pass and shifts
 * them for the pivot in a second. Handlers of onReposition run last, when the positions are final.
 */
#include "platform/toolkit/UIGrid.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UITools.h"

namespace toolkit {

namespace {

// Accepts a name only if all of it is one number that fits: "007" gives 7 and "+5" gives 5, while
// an empty name, "12a" or a number too large for long long gives nothing.
std::optional<long long> DecimalName(const std::string& name) {
    long long v = 0;
    const char* first = name.data();
    const char* last = name.data() + name.size();
    // from_chars takes a minus sign but no plus sign, so the plus is skipped by hand.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    return v;
}

// Keeps differences below one: -0.3 gives -1, where a cast to int would give 0 and make the two
// children equal.
int Sign(float v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

int UIGrid::SortByName(engine::Transform* a, engine::Transform* b) {
    // Compares character by character, so "Item10" comes before "Item2" and capitals before small
    // letters.
    const int c = a->gameObject().name().compare(b->gameObject().name());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// "2" against "10" gives -8, where SortByName would put "10" first.
int UIGrid::SortByNumeric(engine::Transform* a, engine::Transform* b) {
    const auto na = DecimalName(a->gameObject().name());
    const auto nb = DecimalName(b->gameObject().name());
    if (na && nb) {
        // The difference of two int64 values can overflow; compare in long double first.
        const long double d = static_cast<long double>(*na) - static_cast<long double>(*nb);
        // Converting a value outside the int range is undefined, so it is clamped before the cast.
        if (d > INT_MAX) return INT_MAX;
        if (d < INT_MIN) return INT_MIN;
        return static_cast<int>(d);
    }
    if (na) return -1;
    if (nb) return 1;
    return SortByName(a, b);
}

int UIGrid::SortHorizontal(engine::Transform* a, engine::Transform* b) { return Sign(a->localPosition.x - b->localPosition.x); }

// The operands are swapped because y grows upwards: a at 0 and b at -50 give -1, and the higher
// child comes first.
int UIGrid::SortVertical(engine::Transform* a, engine::Transform* b) { return Sign(b->localPosition.y - a->localPosition.y); }

std::vector<engine::Transform*> UIGrid::GetChildList() {
    std::vector<engine::Transform*> list;
    const engine::Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform* child = t.GetChild(i);
        // Looks at the child's own flag only, so children stay in the list when just a parent of
        // the grid is inactive.
        if (hideInactive && !child->gameObject().activeSelf()) continue;
        list.push_back(child);
    }
    std::function<int(engine::Transform*, engine::Transform*)> cmp;
    switch (sorting) {
        case Sorting::Alphabetic: cmp = &UIGrid::SortByName; break;
        case Sorting::Numeric: cmp = &UIGrid::SortByNumeric; break;
        case Sorting::Horizontal: cmp = &UIGrid::SortHorizontal; break;
        case Sorting::Vertical: cmp = &UIGrid::SortVertical; break;
        // Without a handler cmp stays empty and the children keep the order of the hierarchy.
        case Sorting::Custom: cmp = onCustomSort; break;
        case Sorting::None: break;
    }
    // The stable sort leaves children that compare equal in hierarchy order, so equal names do not
    // swap places between layouts.
    if (cmp) std::stable_sort(list.begin(), list.end(), [&](engine::Transform* a, engine::Transform* b) { return cmp(a, b) < 0; });
    return list;
}

void UIGrid::Reposition() {
    // Cleared before the work, so that an onReposition handler can set it again and get another
    // layout in a later Update.
    repositionNow = false;
    const std::vector<engine::Transform*> list = GetChildList();
    if (arrangement == Arrangement::Custom) {
        // Heights 40 and 60 put the children at y -20 and -70 and leave cellHeightPre at -100,
        // minus the total height. cellHeight ends as the last child's height, and the pivot plays
        // no part.
        cellHeightPre = 0;
        maxPerLine = 1;
        for (engine::Transform* child : list) {
            const UIWidget* w = child->gameObject().GetComponent<UIWidget>();
            const float h = w ? static_cast<float>(w->height()) : 0.0f;
            cellHeight = h;
            const float y = cellHeightPre - h / 2;
            child->localPosition = {0, y, child->localPosition.z};
            cellHeightPre = y - h / 2;
        }
        onReposition();
        return;
    }

    // x counts along the current line and y counts lines; Vertical swaps their roles. With
    // maxPerLine 3 and cells of 200, the fourth child has x 0 and y 1: (0, -200) in Horizontal,
    // (200, 0) in Vertical.
    int x = 0, y = 0, maxX = 0, maxY = 0;
    for (engine::Transform* child : list) {
        Vector3 pos = child->localPosition;
        if (arrangement == Arrangement::CellSnap) {
            // With a width of 200, x 310 is 1.55 cells and snaps to 400. A size of zero or less
            // leaves that axis alone and avoids dividing by zero.
            if (cellWidth > 0) pos.x = std::round(pos.x / cellWidth) * cellWidth;
            if (cellHeight > 0) pos.y = std::round(pos.y / cellHeight) * cellHeight;
        } else if (arrangement == Arrangement::Horizontal) {
            pos = {cellWidth * static_cast<float>(x), -cellHeight * static_cast<float>(y), pos.z};
        } else {
            pos = {cellWidth * static_cast<float>(y), -cellHeight * static_cast<float>(x), pos.z};
        }
        child->localPosition = pos;
        // Taken before x wraps to 0 below, or the last cell of a full line would be missed.
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        if (++x >= maxPerLine && maxPerLine > 0) {
            x = 0;
            ++y;
        }
    }
    if (pivot != Pivot::TopLeft && arrangement != Arrangement::CellSnap) {
        const Vector2 po = PivotOffset(pivot);
        // These are the highest column and row indices, not counts, so the span runs from first
        // cell position to last. Three columns of 200 span 400; a pivot offset of 0.5 shifts by
        // 200 and leaves them at -200, 0 and 200.
        const float columns = static_cast<float>(arrangement == Arrangement::Horizontal ? maxX : maxY);
        const float rows = static_cast<float>(arrangement == Arrangement::Horizontal ? maxY : maxX);
        const float fx = Lerp(0, columns * cellWidth, po.x);
        const float fy = Lerp(-rows * cellHeight, 0, po.y);
        for (engine::Transform* child : list) {
            child->localPosition.x -= fx;
            child->localPosition.y -= fy;
        }
    }
    onReposition();
}

void UIGrid::RemoveAllChild() {
    // The list is a separate vector, so detaching children does not disturb the loop. Inactive
    // children are not in it while hideInactive is set, and so stay in the grid.
    for (engine::Transform* child : GetChildList()) {
        engine::GameObject& go = child->gameObject();
        // Read before the detach, after which the object no longer leads to its old parent.
        engine::GameObject* formerParent = go.parent();
        go.SetActive(false);
        go.SetParent(nullptr);
        engine::Destroy(go);
        if (formerParent) UITools::MarkParentAsChanged(*formerParent);
    }
    Reposition();
}

void UIGrid::Start() { Reposition(); }

void UIGrid::Update() {
    if (repositionNow) Reposition();
}

void UIGrid::Bind(engine::TypeBuilder<UIGrid>& b) {
    // Scripts can call Reposition for a layout at once, or set repositionNow to gather several
    // changes into one layout in the next Update.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("arrangement", &UIGrid::arrangement)
        .Property("sorting", &UIGrid::sorting)
        .Property("pivot", &UIGrid::pivot)
        .Property("maxPerLine", &UIGrid::maxPerLine)
        .Property("cellWidth", &UIGrid::cellWidth)
        .Property("cellHeight", &UIGrid::cellHeight)
        .Property("hideInactive", &UIGrid::hideInactive)
        .Property("cellHeightPre", &UIGrid::cellHeightPre)
        .Property("repositionNow", &UIGrid::repositionNow)
        .Method("GetChildList", &UIGrid::GetChildList)
        .Method("Reposition", &UIGrid::Reposition)
        .Method("RemoveAllChild", &UIGrid::RemoveAllChild)
        .StaticMethod("SortByName", &UIGrid::SortByName)
        .StaticMethod("SortByNumeric", &UIGrid::SortByNumeric)
        .StaticMethod("SortHorizontal", &UIGrid::SortHorizontal)
        .StaticMethod("SortVertical", &UIGrid::SortVertical)
        .Enum<Arrangement>("Arrangement", {{"Horizontal", Arrangement::Horizontal},
                                           {"Vertical", Arrangement::Vertical},
                                           {"CellSnap", Arrangement::CellSnap},
                                           {"Custom", Arrangement::Custom}})
        .Enum<Sorting>("Sorting", {{"None", Sorting::None},
                                   {"Alphabetic", Sorting::Alphabetic},
                                   {"Numeric", Sorting::Numeric},
                                   {"Horizontal", Sorting::Horizontal},
                                   {"Vertical", Sorting::Vertical},
                                   {"Custom", Sorting::Custom}});
    BindDelegate(b, "onReposition", &UIGrid::onReposition);
}

}  // namespace toolkit
