/*
 * Moves an item with the touch and, when the drag ends, settles it under a container's target or
 * its starting parent. OnDragStart records that parent, OnDrag shifts the local position, and
 * OnDragEnd hands the hovered object to OnDragDropRelease before calling OnDragDropEnd. An
 * override of OnDragDropRelease that does not call the base version loses both the reparenting and
 * the grid update.
 */
#include "platform/toolkit/UIDragDropItem.h"

#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIGrid.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UITools.h"

namespace toolkit {

engine::GameObject* UIDragDropContainer::target() {
    engine::GameObject* t = reparentTarget.Get(*this);
    return t ? t : &gameObject();
}

void UIDragDropItem::OnDragStart() {
    dragging_ = true;
    // Recorded before the hook, so a subclass may reparent the item in OnDragDropStart without
    // losing the place to return to.
    startParent_ = engine::Ref<engine::GameObject>(gameObject().parent());
    OnDragDropStart();
}

void UIDragDropItem::OnDrag(Vector2 delta) {
    if (!dragging_) return;
    const float psa = UIRoot::GetPixelSizeAdjustment(&gameObject());
    engine::Transform& t = transform();
    // With an adjustment of 1.5, a delta of (10, -4) moves the item by (15, -6).
    t.localPosition = t.localPosition + Vector3{delta.x * psa, delta.y * psa, 0};
}

void UIDragDropItem::OnDragEnd() {
    if (!dragging_) return;
    // Cleared first, so isDragging() is already false in the release and end hooks.
    dragging_ = false;
    OnDragDropRelease(UICamera::hoveredObject());
    OnDragDropEnd();
}

void UIDragDropItem::OnDragDropRelease(engine::GameObject* surface) {
    UIDragDropContainer* container = surface ? surface->GetComponentInParent<UIDragDropContainer>() : nullptr;
    engine::GameObject* parent = container ? container->target() : startParent_.get();
    if (parent && parent != gameObject().parent()) {
        gameObject().SetParent(parent);
        UITools::MarkParentAsChanged(gameObject());
    }
    // Read again after the move, so this is the new parent's grid, or the old one's when the item
    // stayed where it was.
    UIGrid* grid = gameObject().parent() ? gameObject().parent()->GetComponent<UIGrid>() : nullptr;
    if (!grid) return;
    const engine::Transform& t = transform();
    if (t.childCount() > 0) {
        engine::Transform* first = t.GetChild(0);
        if (first->localScale.x > 1) {
            if (TweenScale* shrink = first->gameObject().GetComponent<TweenScale>()) shrink->PlayReverse();
        }
    }
    grid->Reposition();
}

void UIDragDropContainer::Bind(engine::TypeBuilder<UIDragDropContainer>& b) {
    b.Base<engine::Component>().AsComponent();
    BindLink(b, "reparentTarget", &UIDragDropContainer::reparentTarget);
}

void UIDragDropItem::Bind(engine::TypeBuilder<UIDragDropItem>& b) {
    b.Base<engine::Component>().AsComponent().ReadOnly("isDragging", &UIDragDropItem::isDragging);
}

}  // namespace toolkit
