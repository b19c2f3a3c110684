/*
 * Lays out, culls and scales the children of UI objects, fits panels to the screen, and gives
 * scripts named references to scene objects. The components work independently and share only the
 * small helpers at the top. The culling and scaling ones subscribe to panel or scroll view events
 * and work out their children's state again when the view moves, while the sizing ones work at
 * start, on each update or on a change, as their `update` setting says. Subscriptions capture
 * `this`, so a component that joins an event keeps the token and the source and leaves in
 * OnDestroy.
 */
#include "ui/LayoutComponents.h"

#include <algorithm>
#include <cmath>

#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UITools.h"
#include "platform/toolkit/UIWidget.h"
#include "ui/UILoopScrollView.h"

using Com::Vossa::Framework::Utils::Util;
using toolkit::Vector3;
using toolkit::operator+;
using toolkit::operator*;

namespace {

Vector3 ToLocal(const engine::Transform& space, Vector3 world) { return toolkit::WorldToLocal(space).MultiplyPoint(world); }

// Whether the current touch went down on go or inside it.
bool IsPressed(const engine::GameObject& go) {
    const engine::GameObject* pressed = toolkit::UICamera::currentTouch().pressed.get();
    // Climbs from the object the touch went down on, so a press on a nested button also counts for
    // the list item that holds it.
    for (const engine::Transform* t = pressed ? &pressed->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &go) return true;
    return false;
}

// Leaves an object that is already in the wanted state alone, since the cull passes visit all
// children on each clip move.
void SetActiveIfChanged(engine::GameObject& go, bool active) {
    if (go.activeSelf() != active) go.SetActive(active);
}

// Outside play mode the answer is yes whatever the setting, so a layout follows edits on each
// Update it gets there.
bool Runs(UpdateCondition u) { return u == UpdateCondition::OnUpdate || !engine::Application::isPlaying(); }

}  // namespace

// ---- UIWrapGrid ----

void UIWrapGrid::Start() { Init(); }

// Leaves the remembered sources rather than mPanel and mGrid, which a later Init may have pointed
// elsewhere.
void UIWrapGrid::OnDestroy() {
    if (movePanel_) movePanel_->onClipMove.Remove(moveToken_);
    if (repositionGrid_) repositionGrid_->onReposition.Remove(repositionToken_);
}

void UIWrapGrid::Subscribe() {
    // Init runs again after every reposition; each notification is joined once.
    if (mScroll && mPanel && movePanel_.get() != mPanel.get()) {
        if (movePanel_) movePanel_->onClipMove.Remove(moveToken_);
        movePanel_ = mPanel;
        moveToken_ = mPanel->onClipMove.Add([this](toolkit::UIPanel* p) { OnMove(p); });
    }
}

// Can be run again at any time: it rebuilds the child list from the hierarchy and ends with a
// cull, so items added before a reposition are taken in by it.
void UIWrapGrid::Init() {
    mTrans = &transform();
    mPanel = toolkit::UITools::FindInParents<toolkit::UIPanel>(gameObject());
    mScroll = mPanel ? mPanel->GetComponent<toolkit::UIScrollView>() : nullptr;
    Subscribe();
    mChildren.clear();
    std::vector<engine::Transform*> children;
    for (int i = 0; i < transform().childCount(); ++i) children.push_back(transform().GetChild(i));
    // Names compare as text, so "item10" comes before "item2"; the stable sort keeps children with
    // equal names in hierarchy order.
    std::stable_sort(children.begin(), children.end(),
                     [](engine::Transform* a, engine::Transform* b) { return a->gameObject().name() < b->gameObject().name(); });
    for (engine::Transform* t : children) mChildren.emplace_back(t);
    // Without a scroll view on the panel nothing is culled and the children keep their active
    // state.
    if (!mScroll) return;
    // Other movement kinds leave mHorizontal as it was.
    if (mScroll->movement == toolkit::UIScrollView::Movement::Horizontal) mHorizontal = true;
    else if (mScroll->movement == toolkit::UIScrollView::Movement::Vertical) mHorizontal = false;
    mGrid = GetComponent<toolkit::UIGrid>();
    // Init is itself the handler joined here, so without this check each reposition would add one
    // more.
    if (mGrid && repositionGrid_.get() != mGrid.get()) {
        if (repositionGrid_) repositionGrid_->onReposition.Remove(repositionToken_);
        repositionGrid_ = mGrid;
        repositionToken_ = mGrid->onReposition.Add([this] { Init(); });
    }
    Cull();
}

void UIWrapGrid::OnMove(toolkit::UIPanel*) { Cull(); }

void UIWrapGrid::Cull() {
    if (!mPanel || !mScroll) return;
    const toolkit::Corners world = mPanel->worldCorners();
    const Vector3 c0 = ToLocal(transform(), world[0]), c2 = ToLocal(transform(), world[2]);
    const Vector3 m = (c0 + c2) * 0.5f;
    const toolkit::Vector2 o = mPanel->clipOffset();
    const Vector3 p = transform().localPosition;
    const toolkit::Vector4 clip = mPanel->finalClipRegion();
    const toolkit::Vector2 v{clip.z, clip.w};
    const int count = static_cast<int>(mChildren.size());
    const int perLine = mGrid ? mGrid->maxPerLine : 0;
    // Lines are rounded up: 7 children at 3 per line make 3 lines. With no limit per line, each
    // child counts as a line of its own.
    const float rows = perLine > 0 ? std::ceil(static_cast<float>(count) / static_cast<float>(perLine)) : static_cast<float>(count);
    const float cellW = mGrid ? mGrid->cellWidth : 0, cellH = mGrid ? mGrid->cellHeight : 0;
    float lo, hi;
    if (mHorizontal) {
        // The second value in each pair holds the range when the list is pulled past an end. With
        // 10 lines of 100 and a view of 400, lo never rises above 600 and hi never falls below
        // 400, so the items at the ends are not switched off during the overshoot.
        lo = std::min(m.x + c0.x - o.x + p.x, rows * cellW - v.x);
        hi = std::max(m.x + c2.x - o.x + p.x, v.x);
    } else {
        // A vertical list runs down from 0, so the same sizes give negative limits: lo stays at or
        // below -400 and hi at or above -600.
        lo = std::min(m.y + c0.y - o.y + p.y, -v.y);
        hi = std::max(m.y + c2.y - o.y + p.y, -rows * cellH + v.y);
    }
    for (const auto& child : mChildren) {
        // An item being pressed keeps its state, since switching it off could cut short the touch
        // that is moving the list.
        if (!child || IsPressed(child->gameObject())) continue;
        const float at = mHorizontal ? child->localPosition.x : child->localPosition.y;
        SetActiveIfChanged(child->gameObject(), lo - extraGap < at && at < hi + extraGap);
    }
}

// Set by templates only.
void UIWrapGrid::Bind(engine::TypeBuilder<UIWrapGrid>& b) {
    b.Base<engine::Component>().AsComponent().HiddenProperty("extraGap", &UIWrapGrid::extraGap);
}

// ---- UISimpleWrapContent ----

void UISimpleWrapContent::Awake() {
    // A panel that is already set wins over the scroll view's. With neither, nothing is subscribed
    // and Cull returns at once.
    if (!panel && scrollView) panel = scrollView->panel();
    if (panel) {
        movePanel_ = panel;
        moveToken_ = panel->onClipMove.Set([this](toolkit::UIPanel* moved) { Cull(moved); });
    }
}

void UISimpleWrapContent::OnDestroy() {
    if (movePanel_) movePanel_->onClipMove.Remove(moveToken_);
}

void UISimpleWrapContent::Cull(toolkit::UIPanel*) {
    if (!panel) return;
    // Taken as a copy, because it is widened below and the panel's own clip must not change.
    toolkit::Vector4 r = panel->finalClipRegion();
    bool vertical = false;
    if (scrollView) {
        using M = toolkit::UIScrollView::Movement;
        // Just one axis gets the margin. Unrestricted counts as vertical, Custom does when it has
        // a y part, and with no scroll view the margin is horizontal.
        vertical = scrollView->movement == M::Vertical || scrollView->movement == M::Unrestricted ||
                   (scrollView->movement == M::Custom && scrollView->customMovement.y != 0);
    }
    if (vertical) r.w += distance;
    else r.z += distance;
    const Vector3 own = transform().localPosition;
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        // Brings the child into the space of this object's parent, where it is compared with the
        // clip region. That holds while the parent is the panel and this object is neither scaled
        // nor turned.
        const Vector3 at = own + child->localPosition;
        // The region is a centre and a size, so `distance` adds half its value to each side: a
        // width of 400 with a distance of 100 reaches from 250 left of the centre up to, but not
        // including, 250 right of it.
        const bool inside = at.x >= r.x - r.z / 2 && at.x < r.x + r.z / 2 && at.y >= r.y - r.w / 2 && at.y < r.y + r.w / 2;
        SetActiveIfChanged(child->gameObject(), inside);
    }
}

// Set by templates only.
void UISimpleWrapContent::Bind(engine::TypeBuilder<UISimpleWrapContent>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .HiddenProperty("scrollView", &UISimpleWrapContent::scrollView)
        .HiddenProperty("distance", &UISimpleWrapContent::distance)
        .HiddenProperty("panel", &UISimpleWrapContent::panel);
}

// ---- UIFreeSizeGrid ----

void UIFreeSizeGrid::Awake() {
    mWidget = GetComponent<toolkit::UIWidget>();
    if (mWidget) sizeToken_ = mWidget->onDimensionsChanged.Add([this] { Layout(); });
}

void UIFreeSizeGrid::OnDestroy() {
    if (mWidget) mWidget->onDimensionsChanged.Remove(sizeToken_);
}

void UIFreeSizeGrid::Start() {
    if (update == UpdateCondition::OnStart) Layout();
}

void UIFreeSizeGrid::Update() {
    std::vector<engine::Transform*> now;
    for (int i = 0; i < transform().childCount(); ++i) now.push_back(transform().GetChild(i));
    // The lists are compared in order, so adding, removing or reordering children brings a new
    // layout in each mode, OnStart included.
    if (Runs(update) || now != children_) Layout();
}

void UIFreeSizeGrid::Layout() {
    // Recorded before the widget check; otherwise an object with children but no widget would look
    // changed on each Update.
    children_.clear();
    for (int i = 0; i < transform().childCount(); ++i) children_.push_back(transform().GetChild(i));
    if (!mWidget) return;
    const toolkit::Vector4 d = mWidget->drawingDimensions();
    const float n = static_cast<float>(children_.size());
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // n children split the side into n + 1 equal gaps, with none at the edges. Three children
        // between -100 and 100 get t = 0.25, 0.5 and 0.75, so they land at -50, 0 and 50.
        const float t = static_cast<float>(i + 1) / (n + 1);
        Vector3& pos = children_[i]->localPosition;
        // Just the coordinate along the layout direction is written; the other stays as the
        // template or a script left it.
        if (direct == EDirect::Horizontal) pos.x = d.x + (d.z - d.x) * t;
        else pos.y = d.y + (d.w - d.y) * t;
    }
}

void UIFreeSizeGrid::Bind(engine::TypeBuilder<UIFreeSizeGrid>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("update", &UIFreeSizeGrid::update)
        .Property("direct", &UIFreeSizeGrid::direct)
        .Enum<EDirect>("EDirect", {{"Horizontal", EDirect::Horizontal}, {"Vertical", EDirect::Vertical}});
}

// ---- UIFreeSizePanel ----

namespace {

engine::Routine FreeSizeStart(UIFreeSizePanel* self) {
    // Waits a frame before measuring. The order after it matters: the scroll view is reset and the
    // loop list placed only once the panel has its fitted size. Both happen in each update mode;
    // the fit here is for OnStart alone.
    co_await engine::NextFrame{};
    if (self->update == UpdateCondition::OnStart) self->Fit();
    if (auto* scroll = self->GetComponent<toolkit::UIScrollView>()) scroll->ResetPosition();
    if (auto* loop = self->GetComponent<UILoopScrollView>()) loop->SetStartPosition();
}

// Multiplies the local scales up to the top of the hierarchy. Rotation is ignored, so the result
// is exact only when no ancestor is turned.
Vector3 LossyScale(const engine::Transform& t) {
    Vector3 s{1, 1, 1};
    for (const engine::Transform* p = &t; p; p = p->parent()) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

}  // namespace

void UIFreeSizePanel::Awake() { mPanel = GetComponent<toolkit::UIPanel>(); }

void UIFreeSizePanel::Start() { StartRoutine(FreeSizeStart(this)); }

void UIFreeSizePanel::Update() {
    if (Runs(update)) Fit();
}

// Fits at once whatever `update` says, which lets scripts ask for a new fit after moving an anchor
// widget.
void UIFreeSizePanel::Resize() {
    engine::Console::Write(engine::LogType::Log, "Resize: " + gameObject().name());
    Fit();
}

// Finds the wanted rectangle in world space, takes it into the parent's space, then moves and
// resizes the clip to match. Each of the four edges comes from its anchor widget if there is one,
// and otherwise from the design area.
void UIFreeSizePanel::Fit() {
    if (!mPanel) return;
    const auto device = Util::GetDeviceSize();
    const float screenScale = Util::GetScreenScale();
    const toolkit::Vector2 design = Util::IsHighHWRate() ? toolkit::Vector2{device.x, device.y * screenScale}
                                                          : toolkit::Vector2{device.x / screenScale, device.y};
    // The bounds start as the design area around the UI root, in world units.
    Vector3 centre{0, 0, 0}, scale{1, 1, 1};
    if (auto* root = toolkit::UITools::FindInParents<toolkit::UIRoot>(gameObject())) {
        centre = toolkit::WorldPosition(root->transform());
        scale = LossyScale(root->transform());
    }
    float minX = centre.x - design.x * scale.x / 2, maxX = centre.x + design.x * scale.x / 2;
    float minY = centre.y - design.y * scale.y / 2, maxY = centre.y + design.y * scale.y / 2;
    // A pivot picks a point across the anchor: 0 is its bottom or left edge, 1 its top or right.
    // An anchor from 100 to 200 with a pivot of 0.25 gives 125. Values outside 0 to 1 are not
    // clamped and land beyond the widget.
    auto between = [](float a, float b, float t) { return a + (b - a) * t; };
    // World corners: bottom-left, top-left, top-right, bottom-right.
    if (upper) {
        const toolkit::Corners c = upper->worldCorners();
        maxY = between(c[0].y, c[1].y, upperPivot);
    }
    if (lower) {
        const toolkit::Corners c = lower->worldCorners();
        minY = between(c[0].y, c[1].y, lowerPivot);
    }
    if (left) {
        const toolkit::Corners c = left->worldCorners();
        minX = between(c[0].x, c[3].x, leftPivot);
    }
    if (right) {
        const toolkit::Corners c = right->worldCorners();
        maxX = between(c[0].x, c[3].x, rightPivot);
    }
    const engine::Transform* parent = transform().parent();
    // The panel's position is relative to its parent, so the edges must be in that space before
    // they are compared. Without a parent, world space serves as it is.
    const toolkit::Matrix4 toParent = parent ? toolkit::WorldToLocal(*parent) : toolkit::Matrix4::Identity();
    const Vector3 top = toParent.MultiplyPoint({maxX, maxY, 0});
    const Vector3 bottom = toParent.MultiplyPoint({minX, minY, 0});

    toolkit::Vector4 clip = mPanel->baseClipRegion();
    toolkit::Vector2 offset = mPanel->clipOffset();
    Vector3 p = transform().localPosition;
    if (controlVertical) {
        const float h = clip.w;
        // s is the clip's present centre and t the move that brings its top edge to the target.
        // With top 300, bottom -100, s 0 and h 200, t is 200: the panel goes up 200, the clip
        // centre drops 100, the offset stays, and the height becomes 400. The centre is then 100,
        // midway between the edges. A second pass finds t = 0 and changes nothing, so this can run
        // every frame.
        const float s = p.y + clip.y + offset.y;
        const float t = top.y - (h / 2 + s);
        p.y += t;
        offset.y += (bottom.y - (s - h / 2)) / 2;
        clip.w = top.y - bottom.y;
        clip.y -= t / 2;
    }
    // Only the width is fitted; unlike the vertical case, neither the panel nor the clip centre
    // moves sideways.
    if (controlHorizontal) clip.z = top.x - bottom.x;
    mPanel->set_clipOffset(offset);
    mPanel->set_baseClipRegion(clip);
    transform().localPosition = p;
}

void UIFreeSizePanel::Bind(engine::TypeBuilder<UIFreeSizePanel>& b) {
    using P = UIFreeSizePanel;
    b.Base<engine::Component>()
        .AsComponent()
        .Property("controlVertical", &P::controlVertical)
        .Property("upper", [](P& p) { return p.upper.get(); }, [](P& p, toolkit::UIWidget* w) { p.upper = w; })
        .Property("upperPivot", &P::upperPivot)
        .Property("lower", [](P& p) { return p.lower.get(); }, [](P& p, toolkit::UIWidget* w) { p.lower = w; })
        .Property("lowerPivot", &P::lowerPivot)
        .Property("controlHorizontal", &P::controlHorizontal)
        .Property("left", [](P& p) { return p.left.get(); }, [](P& p, toolkit::UIWidget* w) { p.left = w; })
        .Property("leftPivot", &P::leftPivot)
        .Property("right", [](P& p) { return p.right.get(); }, [](P& p, toolkit::UIWidget* w) { p.right = w; })
        .Property("rightPivot", &P::rightPivot)
        .Property("update", &P::update)
        .Method("Resize", &P::Resize);
}

// ---- UIScaleOnCenterChild ----

void UIScaleOnCenterChild::Start() {
    if (center && uiPanel) centerPos = ToLocal(*uiPanel, toolkit::WorldPosition(*center));
    if (auto* scroll = toolkit::UITools::FindInParents<toolkit::UIScrollView>(gameObject())) {
        scroll_ = scroll;
        // The drag and stop events bracket a movement, and Update rescales only in between. Clip
        // moves raise the flag too, so a scroll that no drag began is also followed.
        dragToken_ = scroll->onDragStarted.Set([this] { isDragOrMoving = true; });
        stopToken_ = scroll->onStoppedMoving.Set([this] { isDragOrMoving = false; });
    }
    if (auto* panel = toolkit::UITools::FindInParents<toolkit::UIPanel>(gameObject())) {
        movePanel_ = panel;
        moveToken_ = panel->onClipMove.Add([this](toolkit::UIPanel*) { isDragOrMoving = true; });
    }
    // Sets the scales once at the start, before anything has moved.
    Scale();
}

void UIScaleOnCenterChild::OnDestroy() {
    if (movePanel_) movePanel_->onClipMove.Remove(moveToken_);
    if (scroll_) {
        scroll_->onDragStarted.Remove(dragToken_);
        scroll_->onStoppedMoving.Remove(stopToken_);
    }
}

void UIScaleOnCenterChild::Update() {
    if (isDragOrMoving) Scale();
}

void UIScaleOnCenterChild::Scale() {
    if (!center) return;
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        const float x = ToLocal(*center, toolkit::WorldPosition(*child)).x;
        const float a = std::fabs(x - centerPos.x);
        // Goes in a straight line from `scale` at distance 0 to remoteScale at scaleDist, and
        // stays there beyond it. With scale 1, remoteScale 0.6 and scaleDist 200, a distance of 50
        // gives 1 + 50 * -0.4 / 200 = 0.9. A scaleDist of 0 always takes the second branch, so it
        // never divides by zero.
        const float s = a < scaleDist ? scale + a * (remoteScale - scale) / scaleDist : remoteScale;
        child->localScale = {s, s, s};
    }
}

void UIScaleOnCenterChild::Bind(engine::TypeBuilder<UIScaleOnCenterChild>& b) {
    using S = UIScaleOnCenterChild;
    b.Base<engine::Component>()
        .AsComponent()
        .Property("uiPanel", [](S& s) { return s.uiPanel.get(); }, [](S& s, engine::Transform* t) { s.uiPanel = t; })
        .Property("center", [](S& s) { return s.center.get(); }, [](S& s, engine::Transform* t) { s.center = t; })
        .Property("scaleDist", &S::scaleDist)
        .Property("remoteScale", &S::remoteScale)
        .Property("scale", &S::scale);
}

// ---- ObjectReference ----

namespace {
// A missing key and a value that is not a string both give empty text.
std::string TextField(const engine::Table& t, const char* key) {
    const engine::Variant* v = t.Find(engine::Variant(key));
    return v && v->IsString() ? v->AsString() : std::string();
}
}  // namespace

// Turns the template's raw table into groups on the first lookup rather than at load, so target
// paths are resolved against the scene as it is then. Assigning templateGroups again replaces all
// groups at the next lookup, and pointers from earlier Find, At or GetGroup calls no longer hold.
void ObjectReference::TakeTemplateGroups() {
    if (!templateGroups.IsTable()) return;
    const engine::Variant data = std::move(templateGroups);
    // Emptied so that later lookups return at the check above instead of converting again.
    templateGroups = engine::Variant();
    groups.clear();
    for (const engine::Variant& g : data.AsTable().Values()) {
        if (!g.IsTable()) continue;
        Group group{TextField(g.AsTable(), "name"), {}, std::nullopt};
        if (group.name.empty()) group.name = DefaultGroupName;
        const engine::Variant* items = g.AsTable().Find(engine::Variant("items"));
        for (const engine::Variant& it : items && items->IsTable() ? items->AsTable().Values() : std::vector<engine::Variant>{}) {
            // An entry that is not a table is dropped and those after it move up one index.
            if (!it.IsTable()) continue;
            const std::string path = TextField(it.AsTable(), "target");
            engine::GameObject* target = path.empty() ? nullptr : toolkit::ResolveScenePath(gameObject(), path);
            // An item whose path is empty or not found is kept with a null target, so it still
            // counts and holds its index.
            group.items.push_back({TextField(it.AsTable(), "name"), engine::Ref<engine::Object>(target), TextField(it.AsTable(), "context")});
        }
        groups.push_back(std::move(group));
    }
}

ObjectReference::Group* ObjectReference::Find(const std::string& groupName) {
    TakeTemplateGroups();
    // The conditional makes a temporary string in both cases, and binding it to the reference
    // keeps it alive to the end of the function. If two groups share a name, the first is found.
    const std::string& name = groupName.empty() ? std::string(DefaultGroupName) : groupName;
    for (Group& g : groups)
        if (g.name == name) return &g;
    return nullptr;
}

const ObjectReference::Item* ObjectReference::At(int idx, const std::string& groupName) {
    Group* g = Find(groupName);
    // Indexes start at 1, as in the scripts: with three items, 3 gives the last one, while 0 and 4
    // give null.
    if (!g || idx < 1 || idx > static_cast<int>(g->items.size())) return nullptr;
    return &g->items[static_cast<std::size_t>(idx - 1)];
}

const std::map<std::string, engine::Ref<engine::Object>>* ObjectReference::GetGroup(const std::string& name) {
    Group* g = Find(name);
    if (!g) return nullptr;
    if (!g->map) {
        g->map.emplace();
        // Built on the first lookup by name and kept, so later changes to the items would not
        // show. Where names repeat, the last item wins here, though each can still be reached by
        // index.
        for (const Item& item : g->items) (*g->map)[item.name] = item.target;
    }
    return &*g->map;
}

engine::Object* ObjectReference::GetTargetByName(const std::string& name, const std::string& groupName) {
    const auto* map = GetGroup(groupName);
    if (!map) return nullptr;
    auto it = map->find(name);
    return it == map->end() ? nullptr : it->second.get();
}

int ObjectReference::Count(const std::string& groupName) {
    Group* g = Find(groupName);
    return g ? static_cast<int>(g->items.size()) : 0;
}

engine::Object* ObjectReference::GetTarget(int idx, const std::string& groupName) {
    const Item* item = At(idx, groupName);
    return item ? item->target.get() : nullptr;
}

std::optional<std::string> ObjectReference::GetName(int idx, const std::string& groupName) {
    const Item* item = At(idx, groupName);
    return item ? std::optional<std::string>(item->name) : std::nullopt;
}

std::optional<std::string> ObjectReference::GetContext(int idx, const std::string& groupName) {
    const Item* item = At(idx, groupName);
    // An empty context is reported as none, whereas GetName passes an empty name on as it is.
    return item && !item->context.empty() ? std::optional<std::string>(item->context) : std::nullopt;
}

void ObjectReference::Bind(engine::TypeBuilder<ObjectReference>& b) {
    using R = ObjectReference;
    using S = std::string;
    using O = std::optional<S>;
    // A group left out or nil becomes an empty name, which Find turns into DefaultGroupName.
    auto group = [](const O& g) { return g.value_or(S()); };
    b.Base<engine::Component>()
        .AsComponent()
        .HiddenProperty("groups", &R::templateGroups)
        .Method("GetTargetByName", [group](R& r, const S& name, O g) { return r.GetTargetByName(name, group(g)); }, {engine::Variant()})
        .Method("Count", [group](R& r, O g) { return r.Count(group(g)); }, {engine::Variant()})
        .Method("GetTarget", [group](R& r, int idx, O g) { return r.GetTarget(idx, group(g)); }, {engine::Variant()})
        .Method("GetName", [group](R& r, int idx, O g) { return r.GetName(idx, group(g)); }, {engine::Variant()})
        .Method("GetContext", [group](R& r, int idx, O g) { return r.GetContext(idx, group(g)); }, {engine::Variant()});
}
