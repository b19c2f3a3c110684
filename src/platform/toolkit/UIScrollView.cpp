/*
 * Moves a panel's content by drag, by leftover momentum or by a spring, and keeps it inside the
 * clip region. Press resets the state, Drag moves the content and builds up momentum, and
 * LateUpdate spends that momentum once the press has ended. Direct moves go through MoveRelative,
 * which keeps position and clip offset in step, while RestrictWithinBounds decides between an
 * immediate correction and a SpringPanel. The flags pressed_, dragStarted_ and moving_ tie these
 * steps together and decide which notifications are sent.
 */
#include "platform/toolkit/UIScrollView.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/SpringPanel.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIRoot.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

namespace {
// Decay rate of the momentum per second: a speed v coasts v / 9 UI pixels in total.
constexpr float kDampen = 9;
constexpr float kSpringStrength = 13;
// Speed in UI pixels per second below which coasting ends; the distance given up is at most about
// 0.11 UI pixels.
constexpr float kRestSpeed = 1;
}  // namespace

UIPanel* UIScrollView::panel() const { return GetComponent<UIPanel>(); }

// Looked for again while there is none: a list may be added after the scroll view woke.
ScrollBoundsAdjuster* UIScrollView::loopView() const {
    if (!loopView_) {
        for (const auto& c : gameObject().components()) {
            if (dynamic_cast<ScrollBoundsAdjuster*>(c.get())) {
                loopView_ = engine::Ref<engine::Component>(c.get());
                break;
            }
        }
    }
    // The reference is held as a Component, so the interface has to be cast out of it again on
    // each call.
    return loopView_ ? dynamic_cast<ScrollBoundsAdjuster*>(loopView_.get()) : nullptr;
}

void UIScrollView::Awake() { loopView(); }

Bounds UIScrollView::bounds() const {
    Bounds b;
    // Widget corners go through world space into this object's space, the one the clip region is
    // compared in, so widgets at any depth or scale can be merged.
    const Matrix4 toLocal = WorldToLocal(transform());
    for (const UIWidget* w : gameObject().GetComponentsInChildren<UIWidget>(false)) {
        for (const Vector3& c : w->worldCorners()) b.Encapsulate(toLocal.MultiplyPoint(c));
    }
    return b;
}

Vector2 UIScrollView::Filter(Vector2 v) const {
    switch (movement) {
        case Movement::Horizontal: return {v.x, 0};
        case Movement::Vertical: return {0, v.y};
        case Movement::Unrestricted: return v;
        case Movement::Custom: return {v.x * customMovement.x, v.y * customMovement.y};
    }
    return v;
}

bool UIScrollView::shouldMoveHorizontally() const {
    const UIPanel* p = panel();
    // Without a panel there is no region to overflow, so the answer is false, as it is for an axis
    // the movement excludes.
    if (!p || movement == Movement::Vertical || (movement == Movement::Custom && customMovement.x == 0)) return false;
    const Bounds b = bounds();
    const Vector4 r = p->finalClipRegion();
    // The soft border takes its width from both sides, hence twice: a region 400 wide with
    // softness 10 leaves 380, and wider content needs scrolling. The 0.001 below absorbs rounding.
    const float soft = p->clipping() == Clipping::SoftClip ? p->clipSoftness().x * 2 : 0;
    return !b.empty && b.size().x > r.z - soft + 0.001f;
}

bool UIScrollView::shouldMoveVertically() const {
    const UIPanel* p = panel();
    if (!p || movement == Movement::Horizontal || (movement == Movement::Custom && customMovement.y == 0)) return false;
    const Bounds b = bounds();
    const Vector4 r = p->finalClipRegion();
    const float soft = p->clipping() == Clipping::SoftClip ? p->clipSoftness().y * 2 : 0;
    return !b.empty && b.size().y > r.w - soft + 0.001f;
}

bool UIScrollView::SpringActive() const {
    const SpringPanel* sp = GetComponent<SpringPanel>();
    // The component stays on the object after use, so only an enabled one counts as a running
    // spring.
    return sp && sp->enabled();
}

void UIScrollView::DisableSpring() {
    if (SpringPanel* sp = GetComponent<SpringPanel>()) sp->set_enabled(false);
}

void UIScrollView::MoveRelative(Vector3 relative) {
    transform().localPosition = transform().localPosition + relative;
    if (UIPanel* p = panel()) {
        // Moving the object by +30 lowers the clip offset by 30. Changing only one of the two
        // would carry the visible region along with the content.
        const Vector2 o = p->clipOffset();
        p->set_clipOffset({o.x - relative.x, o.y - relative.y});
    }
}

bool UIScrollView::RestrictWithinBounds(bool instant, bool horizontal, bool vertical) {
    UIPanel* p = panel();
    if (!p) return false;
    Bounds b = bounds();
    // The adjuster must run before the empty test, since it may supply bounds when there are no
    // live widgets.
    if (ScrollBoundsAdjuster* adjuster = loopView()) adjuster->AdjustBounds(b);
    if (b.empty) return false;
    Vector2 c = p->CalculateConstrainOffset({b.min.x, b.min.y}, {b.max.x, b.max.y});
    // Dropping an excluded axis before measuring the length keeps an overflow on that axis from
    // counting as a correction.
    if (!horizontal) c.x = 0;
    if (!vertical) c.y = 0;
    // Corrections shorter than 0.1 count as already inside, so tiny remainders do not set off
    // another spring.
    if (Length(c) < 0.1f) return false;
    // The spring gets an absolute target position and moves there over later frames. Every other
    // case jumps at once and clears the momentum, which would otherwise push the content out
    // again.
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        SpringPanel::Begin(gameObject(), transform().localPosition + Vector3{c.x, c.y, 0}, kSpringStrength);
    } else {
        MoveRelative({c.x, c.y, 0});
        currentMomentum = {};
    }
    return true;
}

void UIScrollView::ResetPosition() {
    UIPanel* p = panel();
    if (!p) return;
    const Bounds b = bounds();
    // Empty bounds have no corner to align.
    if (b.empty) return;
    const Vector4 r = p->finalClipRegion();
    const bool soft = p->clipping() == Clipping::SoftClip;
    // The region holds its centre in x, y and its size in z, w. Centre 0, width 400 and softness
    // 10 put the left edge at -190; content starting at -150 is then moved by -40.
    const float left = r.x - r.z * 0.5f + (soft ? p->clipSoftness().x : 0);
    const float top = r.y + r.w * 0.5f - (soft ? p->clipSoftness().y : 0);
    Vector2 offset{left - b.min.x, top - b.max.y};
    if (movement == Movement::Horizontal) offset.y = 0;
    if (movement == Movement::Vertical) offset.x = 0;
    // A running spring would pull the content back to its old target after the reset.
    DisableSpring();
    currentMomentum = {};
    MoveRelative({offset.x, offset.y, 0});
}

void UIScrollView::Press(bool pressed) {
    if (pressed) {
        pressed_ = true;
        dragStarted_ = false;
        // Touching the content stops it: both coasting and spring end here, while moving_ stays
        // set so that onStoppedMoving can still follow after the release.
        currentMomentum = {};
        DisableSpring();
        return;
    }
    // A release without a press, or a second release, does nothing.
    if (!pressed_) return;
    pressed_ = false;
    // The flag is saved because it is cleared before onDragFinished runs, which comes last, when
    // the correction has already been made or started.
    const bool dragged = dragStarted_;
    dragStarted_ = false;
    if (restrictWithinPanel && panel() && panel()->constrainsContent()) {
        const bool h = movement != Movement::Vertical;
        const bool v = movement != Movement::Horizontal;
        // When a spring takes over, the momentum is cleared so that the two do not move the
        // content together. An immediate correction clears it by itself.
        if (RestrictWithinBounds(dragEffect == DragEffect::None, h, v) && dragEffect == DragEffect::MomentumAndSpring) currentMomentum = {};
    }
    if (dragEffect == DragEffect::None) currentMomentum = {};
    if (dragged) onDragFinished();
}

void UIScrollView::Drag(Vector2 screenDelta) {
    if (!pressed_) return;
    // Leaving before the drag is marked as started also means that neither onDragStarted nor
    // onDragFinished is sent.
    if (disableDragIfFits && !shouldMoveHorizontally() && !shouldMoveVertically()) return;
    const float psa = UIRoot::GetPixelSizeAdjustment(&gameObject());
    const Vector2 offset = Filter(screenDelta * psa);
    if (!dragStarted_) {
        // Both flags are set before the callback, so a handler already sees isDragging() as true,
        // with the content not yet moved by this step.
        dragStarted_ = true;
        moving_ = true;
        onDragStarted();
    }
    // The lower limit on the frame time keeps a very short or zero frame from producing a huge
    // speed.
    const float dt = std::fmax(engine::Time::unscaledDeltaTime(), 1.0f / 120.0f);
    // With momentumAmount 35, a step of 10 UI pixels in 1/60 s is a speed of 600.
    const Vector3 velocity = Vector3{offset.x, offset.y, 0} * (momentumAmount / 35.0f / dt);
    // Blending evens out jerky input: each step keeps a third of the earlier momentum, so a first
    // step at speed 600 gives 402.
    currentMomentum = Lerp(currentMomentum, velocity, 0.67f);
    MoveRelative({offset.x, offset.y, 0});
    // Without the spring effect the content is held at the edge during the drag itself; with it
    // the content can be pulled past the edge and returns on release.
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring && panel() && panel()->constrainsContent()) {
        RestrictWithinBounds(true, movement != Movement::Vertical, movement != Movement::Horizontal);
    }
}

void UIScrollView::LateUpdate() {
    if (pressed_) return;
    const float dt = engine::Time::unscaledDeltaTime();
    if (Length(currentMomentum) >= kRestSpeed && dragEffect != DragEffect::None) {
        const float decay = std::exp(-kDampen * dt);
        // This is the exact distance covered while the speed decays over dt, so the path does not
        // depend on the frame rate. At speed 402 and dt 1/60 the decay is about 0.861 and the move
        // about 6.2.
        const Vector3 move = currentMomentum * ((1 - decay) / kDampen);
        currentMomentum = currentMomentum * decay;
        MoveRelative(move);
        onMomentumMove();
        if (restrictWithinPanel && panel() && panel()->constrainsContent()) {
            const bool h = movement != Movement::Vertical;
            const bool v = movement != Movement::Horizontal;
            if (dragEffect == DragEffect::MomentumAndSpring) {
                // Once the content has passed the edge, the spring replaces the coasting; later
                // frames then reach the rest check below.
                if (RestrictWithinBounds(false, h, v)) currentMomentum = {};
            } else {
                RestrictWithinBounds(true, h, v);
            }
        }
        return;
    }
    currentMomentum = {};
    // moving_ is set only by a drag, so a mere tap on resting content sends nothing, and clearing
    // it first makes the notification come once per movement.
    if (moving_ && !SpringActive()) {
        moving_ = false;
        onStoppedMoving();
    }
}

// RestrictWithinBounds is registered in both overloads, so a script can pass instant alone, which
// corrects both axes, or add the two axis flags.
void UIScrollView::Bind(engine::TypeBuilder<UIScrollView>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("movement", &UIScrollView::movement)
        .Property("dragEffect", &UIScrollView::dragEffect)
        .Property("restrictWithinPanel", &UIScrollView::restrictWithinPanel)
        .Property("disableDragIfFits", &UIScrollView::disableDragIfFits)
        .Property("momentumAmount", &UIScrollView::momentumAmount)
        .Property("customMovement", &UIScrollView::customMovement)
        .Property("contentPivot", &UIScrollView::contentPivot)
        .Property("currentMomentum", &UIScrollView::currentMomentum)
        .ReadOnly("panel", &UIScrollView::panel)
        .ReadOnly("isDragging", &UIScrollView::isDragging)
        .ReadOnly("shouldMoveHorizontally", &UIScrollView::shouldMoveHorizontally)
        .ReadOnly("shouldMoveVertically", &UIScrollView::shouldMoveVertically)
        .ReadOnly("bounds", [](UIScrollView& s) {
            const Bounds b = s.bounds();
            engine::Table t;
            t.Set("min", engine::Variant(VectorTable(b.min)));
            t.Set("max", engine::Variant(VectorTable(b.max)));
            return t;
        })
        .Method("Press", &UIScrollView::Press)
        .Method("Drag", &UIScrollView::Drag)
        .Method("MoveRelative", &UIScrollView::MoveRelative)
        .Method("RestrictWithinBounds", engine::Overload<bool(bool)>(&UIScrollView::RestrictWithinBounds))
        .Method("RestrictWithinBounds", engine::Overload<bool(bool, bool, bool)>(&UIScrollView::RestrictWithinBounds))
        .Method("ResetPosition", &UIScrollView::ResetPosition)
        .Method("DisableSpring", &UIScrollView::DisableSpring)
        .Enum<Movement>("Movement", {{"Horizontal", Movement::Horizontal},
                                     {"Vertical", Movement::Vertical},
                                     {"Unrestricted", Movement::Unrestricted},
                                     {"Custom", Movement::Custom}})
        .Enum<DragEffect>("DragEffect", {{"None", DragEffect::None}, {"Momentum", DragEffect::Momentum}, {"MomentumAndSpring", DragEffect::MomentumAndSpring}});
    BindDelegate(b, "onDragStarted", &UIScrollView::onDragStarted);
    BindDelegate(b, "onDragFinished", &UIScrollView::onDragFinished);
    BindDelegate(b, "onMomentumMove", &UIScrollView::onMomentumMove);
    BindDelegate(b, "onStoppedMoving", &UIScrollView::onStoppedMoving);
}

}  // namespace toolkit
