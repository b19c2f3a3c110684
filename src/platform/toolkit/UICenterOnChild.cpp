/*
 * Picks the active child nearest to a centre point and springs the scroll view's panel so that
 * this child lands there. Recenter drives it: CentreWorld gives the point, PageFrom may swap the
 * nearest child for a neighbour, and CenterOn turns the result into a panel position. The drag
 * callbacks only flip the flags drag and once; Update reads them and does the actual recentring.
 * SetUp has to find the scroll view before the rest can work, so both OnEnable and Recenter call
 * it.
 */
#include "platform/toolkit/UICenterOnChild.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIScrollView.h"
#include "platform/toolkit/UITools.h"

namespace toolkit {

namespace {

// Walks from the object up to the root and returns the first match. The dynamic_cast is a
// cross-cast, since CenterPagingList is an interface that does not derive from Component.
CenterPagingList* PagingListFor(const engine::GameObject& go) {
    for (const engine::Transform* t = &go.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* list = dynamic_cast<CenterPagingList*>(c.get())) return list;
    return nullptr;
}

}  // namespace

void UICenterOnChild::SetUp() {
    // Returning early here keeps repeated calls from subscribing OnDragFinished a second time.
    if (scrollView_) return;
    scrollView_ = UITools::FindInParents<UIScrollView>(gameObject());
    if (scrollView_) finishedToken_ = scrollView_->onDragFinished.Add([this] { OnDragFinished(); });
}

void UICenterOnChild::Start() {
    Recenter();
    if (scrollView_) startToken_ = scrollView_->onDragStarted.Add([this] { OnDargStart(); });
}

void UICenterOnChild::Update() {
    // Start leaves once false, so the first Update recentres again. After that it stays idle until
    // OnDragFinished clears both flags.
    if (!drag && !once) {
        Recenter();
        once = true;
    }
}

void UICenterOnChild::OnEnable() {
    SetUp();
    if (scrollView_) scrollView_->centerOnChild = engine::Ref<engine::Component>(this);
    Recenter();
}

void UICenterOnChild::OnDisable() {
    // Clears the slot only while it still points here, so another component that has registered
    // itself since is left in place.
    if (scrollView_ && scrollView_->centerOnChild.get() == this) scrollView_->centerOnChild = nullptr;
}

void UICenterOnChild::OnDestroy() {
    if (!scrollView_) return;
    scrollView_->onDragFinished.Remove(finishedToken_);
    scrollView_->onDragStarted.Remove(startToken_);
}

void UICenterOnChild::OnDargStart() { drag = true; }

void UICenterOnChild::OnDragFinished() {
    drag = false;
    once = false;
}

Vector3 UICenterOnChild::CentreWorld() const {
    if (PanelCenter) return WorldPosition(*PanelCenter);
    UIPanel* panel = scrollView_ ? scrollView_->panel() : nullptr;
    if (!panel) return WorldPosition(transform());
    const Corners c = panel->worldCorners();
    // Corners 0 and 2 are diagonally opposite, so their midpoint is the panel's centre.
    return (c[0] + c[2]) * 0.5f;
}

engine::Transform* UICenterOnChild::PageFrom(engine::Transform* closest) const {
    // Paging needs a held touch, because the distance comes from the current touch's total
    // movement.
    if (nextPageThreshold <= 0 || !closest || !scrollView_ || !UICamera::isPressed()) return closest;
    const Vector2 total = UICamera::currentTouch().totalDelta;
    float along = 0;
    if (scrollView_->movement == UIScrollView::Movement::Horizontal) along = total.x;
    else if (scrollView_->movement == UIScrollView::Movement::Vertical) along = total.y;
    else return closest;
    // A drag of exactly the threshold does not page.
    if (std::fabs(along) <= nextPageThreshold) return closest;

    std::vector<engine::Transform*> list;
    if (auto* grid = GetComponent<UIGrid>(); grid && grid->sorting != UIGrid::Sorting::None) {
        list = grid->GetChildList();
    } else if (CenterPagingList* paging = PagingListFor(gameObject())) {
        // Null entries are dropped, so the index below counts live items only.
        for (engine::GameObject* go : paging->PagingItems())
            if (go) list.push_back(&go->transform());
    }
    auto it = std::find(list.begin(), list.end(), closest);
    // Also covers an empty list, for which the clamp below would get an upper bound of -1, under
    // its lower one.
    if (it == list.end()) return closest;
    const auto index = static_cast<std::ptrdiff_t>(it - list.begin());
    // Dragging left (or up) brings the next child in.
    const std::ptrdiff_t step = (scrollView_->movement == UIScrollView::Movement::Horizontal ? along < 0 : along > 0) ? 1 : -1;
    // With a horizontal threshold of 50 and a total of -80, index 2 of 5 steps to 3; index 4 would
    // give 5 and is clamped back to 4.
    const std::ptrdiff_t next = std::clamp<std::ptrdiff_t>(index + step, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
    return list[static_cast<std::size_t>(next)];
}

void UICenterOnChild::Recenter() {
    SetUp();
    if (!scrollView_) return;
    const Vector3 centre = CentreWorld();
    engine::Transform* closest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Transform* child = transform().GetChild(i);
        if (!child->gameObject().activeInHierarchy()) continue;
        const float d = Length(WorldPosition(*child) - centre);
        // The strict comparison lets the earlier child win a tie. With no active child closest
        // stays null, and CenterOn then returns without changing anything.
        if (d < best) {
            best = d;
            closest = child;
        }
    }
    CenterOn(PageFrom(closest));
}

void UICenterOnChild::CenterOn(engine::Transform* target) {
    UIPanel* panel = scrollView_ ? scrollView_->panel() : nullptr;
    if (!target || !panel) return;
    // Stored before the callbacks run, so an onCenter handler already reads the new child from
    // centeredObject.
    centered_ = &target->gameObject();
    const engine::Transform& panelTrans = panel->transform();
    const Matrix4 toPanel = WorldToLocal(panelTrans);
    // Both points are taken into the panel's local space before subtracting. The panel then moves
    // against the offset: with the child at x 300, the centre at 100 and the panel at -50, the
    // offset is 200 and the spring goes to -250.
    Vector3 offset = toPanel.MultiplyPoint(WorldPosition(*target)) - toPanel.MultiplyPoint(CentreWorld());
    // Only along the axes the scroll view moves in, whether or not its content fits.
    using M = UIScrollView::Movement;
    const M m = scrollView_->movement;
    const Vector2 custom = scrollView_->customMovement;
    // Custom movement counts as moving along an axis when its component is non-zero: (0, 1) drops
    // x and keeps y.
    if (!(m == M::Horizontal || m == M::Unrestricted || (m == M::Custom && custom.x != 0))) offset.x = 0;
    if (!(m == M::Vertical || m == M::Unrestricted || (m == M::Custom && custom.y != 0))) offset.y = 0;
    offset.z = 0;
    SpringPanel* spring = SpringPanel::Begin(panel->gameObject(), panelTrans.localPosition - offset, springStrength);
    spring->onFinished.Set([this] { onFinished(); });
    onCenter(&target->gameObject());
}

void UICenterOnChild::Bind(engine::TypeBuilder<UICenterOnChild>& b) {
    BindDelegate(b, "onCenter", &UICenterOnChild::onCenter);
    b.Base<engine::Component>()
        .AsComponent()
        .Property("springStrength", &UICenterOnChild::springStrength)
        .Property("nextPageThreshold", &UICenterOnChild::nextPageThreshold)
        .Property("PanelCenter", [](UICenterOnChild& c) { return c.PanelCenter.get(); },
                  [](UICenterOnChild& c, engine::Transform* t) { c.PanelCenter = t; })
        .ReadOnly("centeredObject", &UICenterOnChild::centeredObject)
        .Method("Recenter", &UICenterOnChild::Recenter)
        .Method("CenterOn", &UICenterOnChild::CenterOn);
}

}  // namespace toolkit
