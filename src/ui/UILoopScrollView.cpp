/*
 * Shows a long key list through a short window of reusable item objects. Init lays out items from
 * index 0 until the visible area is covered; after that the panel's clip moves reach OnMove, which
 * takes items from one end of itemList, refills them through the item callback and puts them back
 * at the other. firstItem, lastItem and the items' indices must stay in step with itemList,
 * because scrolling, bounds and ScrollTo are worked out from them. ResetWithoutPos hands the live
 * items to the pool before a new Init. ScrollTo just records a request, which Update starts in a
 * later frame.
 */
#include "ui/UILoopScrollView.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/Debugger.h"
#include "core/ManagerLookup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UIWidget.h"
#include "ui/UIManager.h"

using toolkit::operator+;
using toolkit::Vector2;
using toolkit::Vector3;

namespace {
bool TopPivot(toolkit::Pivot p) { return p == toolkit::Pivot::TopLeft || p == toolkit::Pivot::Top || p == toolkit::Pivot::TopRight; }
// Rounds up, and gives 0 when a is zero or less; b must be positive. CeilDiv(7, 3) is (7 + 2) / 3
// = 3.
int32_t CeilDiv(int32_t a, int32_t b) { return a <= 0 ? 0 : (a + b - 1) / b; }
}  // namespace

// Read-only on purpose of the window logic: a changed index would break the consecutive run that
// OnMove and AdjustBounds count on.
void LoopScrollViewItem::Bind(engine::TypeBuilder<LoopScrollViewItem>& b) {
    b.ReadOnly("obj", [](LoopScrollViewItem& i) { return i.obj.get(); })
        .ReadOnly("widget", [](LoopScrollViewItem& i) { return i.widget.get(); })
        .ReadOnly("index", [](LoopScrollViewItem& i) { return i.index; })
        .ReadOnly("name", [](LoopScrollViewItem& i) { return i.name; });
}

// ---- set-up ----

void UILoopScrollView::Awake() {
    if (!scrollView) scrollView = GetComponent<toolkit::UIScrollView>();
    // A view set to Custom keeps its own movement; otherwise the axis follows dir, so dir has to
    // be set before this runs.
    if (scrollView && scrollView->movement != toolkit::UIScrollView::Movement::Custom)
        scrollView->movement = Vertical() ? toolkit::UIScrollView::Movement::Vertical : toolkit::UIScrollView::Movement::Horizontal;
    if (!panel) panel = GetComponent<toolkit::UIPanel>();
    if (panel) {
        // The handler tests this reference on each call, so a clip move that arrives after the
        // component has gone does nothing.
        engine::Ref<UILoopScrollView> self = this;
        panel->onClipMove.Set([self](toolkit::UIPanel* p) {
            if (self) self->OnMove(p);
        });
    }
    SetStartPosition();
}

// Takes the panel's present position as the zero point of the list: OnMove measures scroll
// distance from initPos and Reset springs back to it. lastX and lastY start there too, so the
// first move is measured from the same place. Call it again if the panel's resting place changes.
void UILoopScrollView::SetStartPosition() {
    if (!panel) return;
    initPos = panel->transform().localPosition;
    lastX = initPos.x;
    lastY = initPos.y;
}

engine::GameObject& UILoopScrollView::Parent() { return itemParent ? *itemParent : gameObject(); }

std::string UILoopScrollView::LayerName() {
    auto* ui = Com::Vossa::Framework::ManagerLookup::Find<Com::Vossa::Framework::Manager::UIManager>();
    engine::GameObject* layer = ui ? ui->GetUIOfObject(&gameObject()) : nullptr;
    return layer ? layer->name() : std::string();
}

// The head's extent along the scroll axis. ItemPosition adds it to the items' offsets and OnMove
// takes it off the scroll distance, so both must use the same value.
float UILoopScrollView::HeadSize() const {
    if (!isShowHead) return 0;
    return Vertical() ? v2HeadItem.y : v2HeadItem.x;
}

// Rows that fit the view, rounded up, plus one spare row, times the columns, but no more than
// there are keys. A height of 720 with cells of 100 gives 8 rows, so 9 items in one column or 27
// in three; with 5 keys it is 5.
void UILoopScrollView::ComputeInitCount() {
    float w = 0, h = 0;
    if (panel && (panel->clipping() == toolkit::Clipping::SoftClip || panel->clipping() == toolkit::Clipping::ConstrainButDontClip)) {
        const toolkit::Vector4 r = panel->baseClipRegion();
        w = r.z;
        h = r.w;
    } else {
        toolkit::UIRoot* root = gameObject().GetComponentInParent<toolkit::UIRoot>();
        w = static_cast<float>(root ? root->manualWidth : 1280);
        h = static_cast<float>(root ? root->manualHeight : 720);
    }
    const float cell = Vertical() ? cellHeight : cellWidth;
    // A cell size of zero or less would divide badly, so it counts as no rows, which leaves the
    // one spare row.
    const int32_t n = cell > 0 ? static_cast<int32_t>(std::ceil((Vertical() ? h : w) / cell)) : 0;
    initCount = std::min(dataCount, (n + 1) * std::max(maxColum, 1));
}

// r counts lines along the scroll axis, after the head, and c the place within a line. With
// Down_to_Up, three columns, cells of 100 by 100 and no head, index 7 has r = 2 and c = 1 and lies
// at (100, -200).
Vector3 UILoopScrollView::ItemPosition(int32_t i) const {
    const int32_t columns = std::max(maxColum, 1);
    const float r = static_cast<float>(i / columns);
    const float c = static_cast<float>(i % columns);
    const float head = HeadSize();
    const bool top = scrollView && TopPivot(scrollView->contentPivot);
    switch (dir) {
        // In the horizontal directions the items of one line are stacked vertically: downwards
        // when the content pivot is at the top, upwards otherwise.
        case EDir::Left_to_Right: return {-(head + cellWidth * r), top ? -(cellHeight * c) : cellHeight * c, 0};
        case EDir::Right_to_Left: return {head + cellWidth * r, top ? -(cellHeight * c) : cellHeight * c, 0};
        case EDir::Up_to_Down: return {cellWidth * c, head + cellHeight * r, 0};
        case EDir::Down_to_Up: break;
    }
    return {cellWidth * c, -(head + cellHeight * r), 0};
}

// ---- items ----

engine::GameObject* UILoopScrollView::MakeObject(const engine::Prefab* prefab, const char* what) {
    // A missing prefab is logged and gives null; GetItem passes that on, and Init and Append then
    // stop adding items.
    if (!prefab || !prefab->IsAlive()) {
        Debugger::LogError(std::string("LoopScrollView ") + what + " is null  layer:" + LayerName());
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(*prefab, &Parent());
    if (!go) return nullptr;
    go->transform().localScale = {itemScale, itemScale, itemScale};
    go->SetActive(true);
    return go;
}

// Takes a pooled item first and instantiates a new one when the pool has none left to use. The
// record belongs to items_, which holds it by unique_ptr, so the returned pointer stays valid
// while that vector grows.
LoopScrollViewItem* UILoopScrollView::GetItem() {
    while (!itemLoop.empty()) {
        LoopScrollViewItem* item = itemLoop.front();
        itemLoop.pop_front();
        if (!item->obj) continue;  // its object went while pooled
        item->obj->SetActive(true);
        return item;
    }
    engine::GameObject* go = MakeObject(itemPrefab.get(), "itemPrefab");
    if (!go) return nullptr;
    auto item = std::make_unique<LoopScrollViewItem>();
    item->obj = go;
    item->widget = go->GetComponent<toolkit::UIWidget>();
    items_.push_back(std::move(item));
    return items_.back().get();
}

void UILoopScrollView::PoolItem(LoopScrollViewItem* item) {
    // The pool holds six lines of items, 18 for three columns. Past that, the object is destroyed
    // and the record erased, so the caller must not use the pointer after this call.
    if (static_cast<int32_t>(itemLoop.size()) >= std::max(maxColum, 1) * 6) {
        if (item->obj) {
            item->obj->SetActive(false);
            engine::Destroy(*item->obj);
        }
        std::erase_if(items_, [item](const std::unique_ptr<LoopScrollViewItem>& p) { return p.get() == item; });
        return;
    }
    item->index = -1;
    // Dropping the old key as a name keeps ChangeItemName, which looks objects up by name, from
    // finding a pooled object under a key it no longer shows.
    item->name = "-1";
    if (item->obj) {
        item->obj->set_name("-1");
        item->obj->SetActive(false);
    }
    itemLoop.push_back(item);
}

void UILoopScrollView::Place(LoopScrollViewItem& item, int32_t index) {
    if (!item.obj) return;
    item.obj->transform().localPosition = itemStartPos;
    item.obj->transform().localPosition = ItemPosition(index);
}

// The index is set before the callback runs and the position after it, so the layout overrides a
// position the callback gives the object. An exception from the callback is logged and the item is
// still placed. Without a callback the item's name and its object's name stay as they were.
void UILoopScrollView::InitItem(LoopScrollViewItem& item, int32_t index, const std::string& key) {
    item.index = index;
    if (OnItemInit) {
        item.name = key;
        if (item.obj) item.obj->set_name(key);
        try {
            OnItemInit(item.obj.get(), index);
        } catch (const std::exception& e) {
            Debugger::LogError(e.what());
            Debugger::LogError("LoopScrollView InitItem layer:" + LayerName());
        }
    }
    Place(item, index);
}

// An index outside the list leaves the item as it was, old index included, so callers must keep
// the window within the key range.
void UILoopScrollView::Fill(LoopScrollViewItem& item, int32_t index) {
    if (index < 0 || index >= dataCount) return;
    if (item.obj && !item.obj->activeSelf()) item.obj->SetActive(true);
    InitItem(item, index, dataList[static_cast<std::size_t>(index)]);
}

// ---- the list ----

void UILoopScrollView::Init(const std::vector<std::string>& datas) {
    // Live items are not released here; Refresh and RefreshWithCurPos pool them first through
    // ResetWithoutPos.
    dataList = datas;
    dataDict.clear();
    // For a repeated key the later index wins, so ScrollTo heads for its last occurrence.
    for (std::size_t i = 0; i < dataList.size(); ++i) dataDict[dataList[i]] = static_cast<int32_t>(i);
    dataCount = static_cast<int32_t>(dataList.size());
    Debugger::Log("LoopScrollView Init {0} count:{1}", false, gameObject().name(), std::to_string(dataCount));
    // -1 means not yet known. It lets the loop below make the first item, after which the real
    // limit is computed and ends the loop.
    initCount = -1;
    if (isShowHead) {
        if (engine::GameObject* go = MakeObject(headPrefab.get(), "headPrefab")) {
            headItem.obj = go;
            headItem.widget = go->GetComponent<toolkit::UIWidget>();
            // The head has to be measured before the items are placed, since their positions start
            // after it.
            if (headItem.widget) v2HeadItem = headItem.widget->localSize();
            InitItem(headItem, -1, "head");
            // InitItem placed the head by the formula for index -1. With Down_to_Up, one column, a
            // head of 60 and cells of 100 that is y = -(60 - 100) = 40, so it is put back at the
            // origin.
            go->transform().localPosition = {0, 0, 0};
        }
    }
    for (int32_t i = 0; i < dataCount && (initCount < 0 || i < initCount); ++i) {
        LoopScrollViewItem* item = GetItem();
        if (!item) break;
        InitItem(*item, i, dataList[static_cast<std::size_t>(i)]);
        itemList.push_back(item);
        if (i == 0) {
            firstItem = item;
            ComputeInitCount();
        }
        lastItem = item;
    }
    // Reached with no keys or when the first item could not be made. Append relies on a real count
    // here, as it starts adding from initCount.
    if (initCount < 0) ComputeInitCount();
}

void UILoopScrollView::Refresh(const std::vector<std::string>& datas) {
    Reset();
    Init(datas);
}

void UILoopScrollView::Reset() {
    // Pooling first clears firstItem, so AdjustBounds declines while the scroll view resets and
    // the old window does not widen the bounds.
    ResetWithoutPos();
    if (scrollView) scrollView->ResetPosition();
    if (panel) toolkit::SpringPanel::Begin(panel->gameObject(), initPos, 999);
}

// Changes the keys while the panel stays where it is. Init lays the items out from index 0, so the
// last position is then set back to initPos; OnMove sees the whole distance scrolled as one step
// and brings the window to the rows in view.
void UILoopScrollView::RefreshWithCurPos(const std::vector<std::string>& datas) {
    ResetWithoutPos();
    Init(datas);
    lastX = initPos.x;
    lastY = initPos.y;
    OnMove(panel.get());
    // Update counts this down and presses the scroll view in its second run from here.
    posAdptFrame = 1;
}

// Empties the window but leaves the keys, dataDict and dataCount in place. With firstItem and
// lastItem null, OnMove and AdjustBounds do nothing until items are laid out again.
void UILoopScrollView::ResetWithoutPos() {
    // The head is not pooled; Init makes a new one.
    if (isShowHead && headItem.obj) engine::Destroy(*headItem.obj);
    headItem.index = -1;
    headItem.name = "-1";
    headItem.obj = nullptr;
    headItem.widget = nullptr;
    // PoolItem may erase records, so itemList can hold dangling pointers until it is cleared after
    // this loop.
    for (LoopScrollViewItem* item : itemList) PoolItem(item);
    itemList.clear();
    firstItem = nullptr;
    lastItem = nullptr;
}

void UILoopScrollView::Append(const std::vector<std::string>& datas) {
    if (datas.empty()) return;
    // An empty list gets the full set-up, head included.
    if (dataCount == 0) {
        Init(datas);
        return;
    }
    for (const std::string& key : datas) {
        dataDict[key] = static_cast<int32_t>(dataList.size());
        dataList.push_back(key);
    }
    const int32_t before = initCount;
    dataCount = static_cast<int32_t>(dataList.size());
    ComputeInitCount();
    // Items are added just when the new keys raise initCount, which means the old list did not
    // fill the view. With room for 9, going from 5 to 15 keys adds indices 5 to 8; a list that
    // already had 9 adds none, and scrolling brings the new keys in.
    for (int32_t j = 0; before + j < initCount; ++j) {
        LoopScrollViewItem* item = GetItem();
        if (!item) break;
        const int32_t index = before + j;
        InitItem(*item, index, dataList[static_cast<std::size_t>(index)]);
        itemList.push_back(item);
        if (!firstItem) firstItem = item;
        lastItem = item;
    }
}

// The key keeps its index, and an unknown name changes nothing. If newName is already a key, its
// dictionary entry now leads to this index.
void UILoopScrollView::ChangeItemName(const std::string& name, const std::string& newName) {
    auto it = dataDict.find(name);
    if (it == dataDict.end()) return;
    const int32_t index = it->second;
    dataDict.erase(it);
    dataDict[newName] = index;
    if (index >= 0 && index < dataCount) dataList[static_cast<std::size_t>(index)] = newName;
    // An object is found just for a key that is live; the others get the new name from dataList
    // when they are next filled.
    if (engine::Transform* child = Parent().transform().Find(name)) child->gameObject().set_name(newName);
}

// ---- scrolling ----

void UILoopScrollView::Rebase(int32_t first) {
    // Gives the items consecutive indices from first in their present order. The caller must make
    // sure that first plus the item count stays within the keys, as Fill skips an index beyond
    // them.
    for (std::size_t i = 0; i < itemList.size(); ++i) Fill(*itemList[i], first + static_cast<int32_t>(i));
    firstItem = itemList.front();
    lastItem = itemList.back();
}

void UILoopScrollView::OnMove(toolkit::UIPanel*) {
    // With a single item there is nothing to move from one end to the other.
    if (!itemPrefab || dataCount == 0 || itemList.size() < 2 || !panel || !firstItem || !lastItem) return;
    const Vector3 p = panel->transform().localPosition;
    // The sign that makes later keys come into view: the content moves up for Down_to_Up, down for
    // Up_to_Down, left for Right_to_Left, right for Left_to_Right.
    float step = 0, d = 0, s = 0;
    switch (dir) {
        case EDir::Down_to_Up: step = p.y - lastY; d = p.y - initPos.y; s = cellHeight; break;
        case EDir::Up_to_Down: step = lastY - p.y; d = initPos.y - p.y; s = cellHeight; break;
        case EDir::Right_to_Left: step = lastX - p.x; d = initPos.x - p.x; s = cellWidth; break;
        case EDir::Left_to_Right: step = p.x - lastX; d = p.x - initPos.x; s = cellWidth; break;
    }
    // Stored before the returns below, so the next step is measured from this move even when no
    // item changes.
    if (Vertical()) lastY = p.y; else lastX = p.x;
    if (step == 0 || s <= 0) return;
    if (isShowHead) {
        const float head = HeadSize();
        // Scrolling within the head counts as no distance. With a head of 60 and cells of 100, a
        // distance of 160 becomes 100, which is row 1.
        d = d <= head ? 0 : d - head;
    }
    const int32_t columns = std::max(maxColum, 1);
    // The cast drops the fraction, so a pull of 50 past the start with cells of 100 is still row
    // 0.
    const int32_t row = static_cast<int32_t>(d / s);
    const int32_t live = static_cast<int32_t>(itemList.size());
    try {
        if (step > 0) {
            const int32_t f = firstItem->index, l = lastItem->index;
            if (row <= f / columns) return;
            // The cap lets the last item reach the last key at most. With 50 keys, one column,
            // window 0 to 8 and row 10, it is min(10, 0 + 41) = 10; that is at least the 9 live
            // items, so the old and new windows share no key and Rebase refills the items once.
            const int32_t target = std::max(f, std::min(row * columns, f + (dataCount - 1 - l)));
            if (target - f >= live) {
                Rebase(target);
                return;
            }
            // For shorter moves the front item goes to the back with the next index until the
            // first row is the one in view or the last key is shown. The items in between keep
            // their content.
            while (row > firstItem->index / columns) {
                if (lastItem->index == dataCount - 1) break;
                LoopScrollViewItem* item = itemList.front();
                itemList.erase(itemList.begin());
                const int32_t index = lastItem->index + 1;
                item->index = index;
                if (index >= dataCount) throw std::out_of_range("index " + std::to_string(index) + " out of range");
                Fill(*item, index);
                itemList.push_back(item);
                lastItem = item;
                firstItem = itemList.front();
            }
        } else {
            // k is the number of rows in a full window, so row + k - 1 is the last row needed.
            const int32_t k = initCount / columns;
            const int32_t f = firstItem->index, l = lastItem->index;
            if (l / columns <= row + k - 1) return;
            // Moves the window back at its present width. With one column, k = 9, window 10 to 18
            // and row 4, it is min(10, 13 - 1 - 8) = 4; six items is less than the 9 live ones, so
            // the loop below moves them one by one.
            const int32_t target = std::max(0, std::min(f, (row + k) * columns - 1 - (l - f)));
            if (f - target >= live) {
                Rebase(target);
                return;
            }
            while (lastItem->index / columns > row + k - 1) {
                if (firstItem->index == 0) break;
                LoopScrollViewItem* item = itemList.back();
                itemList.pop_back();
                const int32_t index = firstItem->index - 1;
                item->index = index;
                if (index < 0) throw std::out_of_range("index " + std::to_string(index) + " out of range");
                Fill(*item, index);
                itemList.insert(itemList.begin(), item);
                firstItem = item;
                lastItem = itemList.back();
            }
        }
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

// Adds the space of the keys before and after the window to the bounds. With Down_to_Up, one
// column, cells of 100, 50 keys and window 10 to 18, r is 10 and q is 31, so the top rises by 1000
// and the bottom drops by 3100. It returns false and leaves the bounds alone when there is no
// window or the window touches the first or last key.
bool UILoopScrollView::AdjustBounds(toolkit::Bounds& bounds) {
    if (!firstItem || !lastItem || dataCount == 0) return false;
    const int32_t columns = std::max(maxColum, 1);
    const int32_t r = firstItem->index / columns;
    const int32_t q = CeilDiv(dataCount - lastItem->index - 1, columns);
    if (r == 0 && firstItem->index == 0) return false;
    if (dataCount - lastItem->index - 1 <= 0) return false;
    Vector3 front, back;
    switch (dir) {
        case EDir::Left_to_Right: front = {cellWidth * r, 0, 0}; back = {-cellWidth * q, 0, 0}; break;
        case EDir::Right_to_Left: front = {-cellWidth * r, 0, 0}; back = {cellWidth * q, 0, 0}; break;
        case EDir::Up_to_Down: front = {0, -cellHeight * r, 0}; back = {0, cellHeight * q, 0}; break;
        case EDir::Down_to_Up: front = {0, cellHeight * r, 0}; back = {0, -cellHeight * q, 0}; break;
    }
    // In these two directions later keys lie at lower coordinates, so the keys before the window
    // extend max and those after it extend min; in the other two it is the reverse.
    if (dir == EDir::Left_to_Right || dir == EDir::Down_to_Up) {
        bounds.min = bounds.min + back;
        bounds.max = bounds.max + front;
    } else {
        bounds.min = bounds.min + front;
        bounds.max = bounds.max + back;
    }
    return true;
}

// The request waits while the list has no items. A second call before the start replaces both the
// key and the callback.
void UILoopScrollView::ScrollTo(const std::string& data, Com::Vossa::Framework::Callback cb) {
    scrollToData = data;
    scrollToCallback = std::move(cb);
    scrollPending_ = true;
    scrollFrame_ = engine::Time::frameCount();
}

void UILoopScrollView::CompleteScroll() {
    scrollToData.clear();
    scrollPending_ = false;
    // The callback is moved out and the state cleared before it runs, so it can call ScrollTo
    // itself without its new request being wiped.
    Com::Vossa::Framework::Callback cb = std::move(scrollToCallback);
    scrollToCallback = nullptr;
    if (cb) cb();
}

void UILoopScrollView::StartScroll() {
    auto key = dataDict.find(scrollToData);
    if (key == dataDict.end()) {
        Debugger::LogWarning("scroll error: no item:" + scrollToData);
        CompleteScroll();
        return;
    }
    const toolkit::Vector4 clip = panel->finalClipRegion();
    const Vector3 p = panel->transform().localPosition;
    // The clip region is given by centre and size; adding the panel's position puts it in the
    // space of the panel's parent, where the items are measured below.
    const float left = clip.x + p.x - clip.z / 2, right = clip.x + p.x + clip.z / 2;
    const float bottom = clip.y + p.y - clip.w / 2, top = clip.y + p.y + clip.w / 2;
    const LoopScrollViewItem* first = nullptr;
    const LoopScrollViewItem* last = nullptr;
    for (const LoopScrollViewItem* item : itemList) {
        if (!item->obj || !item->widget) continue;
        // The item's place in the panel's parent space: positions summed up to the panel's object.
        Vector3 at;
        // The panel's own position is added before the loop breaks, to match the rectangle above,
        // which includes it too.
        for (engine::Transform* t = &item->obj->transform(); t; t = t->parent()) {
            at = at + t->localPosition;
            if (&t->gameObject() == &panel->gameObject()) break;
        }
        const toolkit::Corners c = item->widget->localCorners();
        bool inside = true;
        // An item counts as visible when its corners are all inside, so one cut off at the edge is
        // still scrolled to. itemScale is the one scale taken into account.
        for (const Vector3& corner : c) {
            const float x = at.x + corner.x * itemScale, y = at.y + corner.y * itemScale;
            inside = inside && x >= left && x <= right && y >= bottom && y <= top;
        }
        if (!inside) continue;
        if (!first) first = item;
        last = item;
    }
    if (!first) {
        Debugger::LogError("scroll error: no loop item!");
        CompleteScroll();
        return;
    }
    // By the items' indices: a renamed key keeps its place.
    const int32_t t = key->second, f = first->index, l = last->index;
    // The key is already fully in view, so the callback runs without any movement.
    if (t >= f && t <= l) {
        CompleteScroll();
        return;
    }
    const bool later = t > l;
    const int32_t n = later ? t - l : f - t;
    const int32_t columns = std::max(maxColum, 1);
    // The distance goes in whole rows from the nearest visible item. With cells of 100, last
    // visible index 8 and target 20, n is 12: 12 rows or 1200 in one column, 4 rows or 400 in
    // three.
    const int32_t m = CeilDiv(n, columns);
    const float sign = later ? 1.f : -1.f;
    Vector3 target = p;
    switch (dir) {
        case EDir::Right_to_Left: target.x -= sign * cellWidth * m; break;
        case EDir::Left_to_Right: target.x += sign * cellWidth * m; break;
        case EDir::Up_to_Down: target.y -= sign * cellHeight * m; break;
        case EDir::Down_to_Up: target.y += sign * cellHeight * m; break;
    }
    scrollToData.clear();
    // Cleared now so that Update does not start the same scroll again while the spring runs; the
    // callback stays stored until the spring finishes.
    scrollPending_ = false;
    // Longer scrolls get a stronger spring, with 4 as the least: in one column 12 rows give 12 and
    // 2 rows give 4.
    const float strength = static_cast<float>(std::max(CeilDiv(m, columns), 4));
    toolkit::SpringPanel* spring = toolkit::SpringPanel::Begin(panel->gameObject(), target, strength);
    engine::Ref<UILoopScrollView> self = this;
    if (spring) spring->onFinished.Set([self] {
            if (self) self->CompleteScroll();
        });
}

void UILoopScrollView::Update() {
    if (scrollPending_ && !itemList.empty() && panel && engine::Time::frameCount() > scrollFrame_) StartScroll();
    if (posAdptFrame >= 0) {
        --posAdptFrame;
        // A start value of 1 drops to 0 in the first run and to -1 in the second, where the press
        // and release happen once; at -1 the countdown rests.
        if (posAdptFrame < 0 && scrollView) {
            scrollView->Press(true);
            scrollView->Press(false);
        }
    }
}

// Drops the borrowed pointers; the records themselves are freed with items_.
void UILoopScrollView::OnDestroy() {
    itemList.clear();
    itemLoop.clear();
    firstItem = lastItem = nullptr;
}

void UILoopScrollView::PrintItemsList() const {
    for (const LoopScrollViewItem* item : itemList) Debugger::Log(item->name + ", " + std::to_string(item->index));
}

// Setting dataList through its property leaves dataDict and dataCount unchanged; Init and Append
// keep the three in step.
void UILoopScrollView::Bind(engine::TypeBuilder<UILoopScrollView>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Enum<EDir>("EDir", {{"Left_to_Right", EDir::Left_to_Right}, {"Right_to_Left", EDir::Right_to_Left}, {"Up_to_Down", EDir::Up_to_Down}, {"Down_to_Up", EDir::Down_to_Up}})
        .Property("dir", &UILoopScrollView::dir)
        .Property("itemPrefab", [](UILoopScrollView& v) { return v.itemPrefab.get(); }, [](UILoopScrollView& v, engine::Prefab* p) { v.itemPrefab = p; })
        .Property("headPrefab", [](UILoopScrollView& v) { return v.headPrefab.get(); }, [](UILoopScrollView& v, engine::Prefab* p) { v.headPrefab = p; })
        .Property("isShowHead", &UILoopScrollView::isShowHead)
        .Property("itemScale", &UILoopScrollView::itemScale)
        .Property("dataList", &UILoopScrollView::dataList)
        .Property("panel", [](UILoopScrollView& v) { return v.panel.get(); }, [](UILoopScrollView& v, toolkit::UIPanel* p) { v.panel = p; })
        .Property("scrollView", [](UILoopScrollView& v) { return v.scrollView.get(); }, [](UILoopScrollView& v, toolkit::UIScrollView* s) { v.scrollView = s; })
        .Property("itemParent", [](UILoopScrollView& v) { return v.itemParent.get(); }, [](UILoopScrollView& v, engine::GameObject* g) { v.itemParent = g; })
        .Property("maxColum", &UILoopScrollView::maxColum)
        .Property("cellWidth", &UILoopScrollView::cellWidth)
        .Property("cellHeight", &UILoopScrollView::cellHeight)
        .Property("OnItemInit", &UILoopScrollView::OnItemInit)
        .Method("Init", [](UILoopScrollView& v, const std::vector<std::string>& d) { v.Init(d); })
        .Method("Refresh", [](UILoopScrollView& v, const std::vector<std::string>& d) { v.Refresh(d); })
        .Method("Reset", [](UILoopScrollView& v) { v.Reset(); })
        .Method("RefreshWithCurPos", [](UILoopScrollView& v, const std::vector<std::string>& d) { v.RefreshWithCurPos(d); })
        .Method("ResetWithoutPos", [](UILoopScrollView& v) { v.ResetWithoutPos(); })
        .Method("Append", [](UILoopScrollView& v, const std::vector<std::string>& d) { v.Append(d); })
        .Method("ChangeItemName", [](UILoopScrollView& v, const std::string& a, const std::string& n) { v.ChangeItemName(a, n); })
        .Method("GetItemList", [](UILoopScrollView& v) { return v.GetItemList(); })
        .Method("ScrollTo", [](UILoopScrollView& v, const std::string& d, Com::Vossa::Framework::Callback cb) { v.ScrollTo(d, std::move(cb)); }, {engine::Variant()})
        .Method("SetStartPosition", [](UILoopScrollView& v) { v.SetStartPosition(); })
        .Method("PrintItemsList", [](UILoopScrollView& v) { v.PrintItemsList(); });
}
