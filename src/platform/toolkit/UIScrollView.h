#pragma once
// Scrolls the content of the clipped panel on its object. Touches reach it through
// UIDragScrollView on the content: Press, Drag (screen pixels, turned into UI pixels by the UI root's
// pixel size adjustment and kept to the movement's axes), Press(false).
//
// Moving the content moves the panel's object and its clip offset the other way (MoveRelative), so
// the visible region stays put. The content's bounds are those of the active widgets below the
// object, in the panel's space; a component on the same object that implements
// ScrollBoundsAdjuster (a recycling list) may widen them first, so that a whole virtual list and not
// only its live items limits the movement.
//
// After a release: with restrictWithinPanel the content is brought back inside the region, sprung
// (SpringPanel, strength 13) with MomentumAndSpring, at once otherwise; any other momentum coasts
// on: the drag's speed (UI pixels per second, × momentumAmount / 35) decays by e^(-9 t), moving the
// content by the remaining distance each frame (onMomentumMove), until it drops below 1 UI pixel
// per second. Notifications: onDragStarted at the first drag step after a press, onDragFinished at
// the release of a drag, onStoppedMoving once the content has come to rest after a drag (momentum
// and spring done).
#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/UIWidget.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIPanel;

// Widens a scroll view's content bounds (in the panel's space); false when it left them.
class ScrollBoundsAdjuster {
public:
    virtual ~ScrollBoundsAdjuster() = default;
    virtual bool AdjustBounds(Bounds& bounds) = 0;
};

class UIScrollView : public engine::Component {
public:
    enum class Movement { Horizontal = 0, Vertical = 1, Unrestricted = 2, Custom = 3 };
    enum class DragEffect { None = 0, Momentum = 1, MomentumAndSpring = 2 };

    Movement movement = Movement::Horizontal;
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    float momentumAmount = 35;
    Vector2 customMovement{1, 0};
    // Where the content is anchored in the region; a recycling list lays its rows out from it.
    Pivot contentPivot = Pivot::TopLeft;
    Vector3 currentMomentum;
    // The centring component that registered itself while enabled (UICenterOnChild), or none.
    engine::Ref<engine::Component> centerOnChild;

    EventDelegate onDragStarted;
    EventDelegate onDragFinished;
    EventDelegate onMomentumMove;
    EventDelegate onStoppedMoving;

    UIPanel* panel() const;
    // The list on the object, taken when the scroll view wakes (or later, while there was none).
    ScrollBoundsAdjuster* loopView() const;
    Bounds bounds() const;
    bool isDragging() const { return pressed_ && dragStarted_; }
    bool shouldMoveHorizontally() const;
    bool shouldMoveVertically() const;

    void Press(bool pressed);
    void Drag(Vector2 screenDelta);
    void MoveRelative(Vector3 relative);
    // Brings the content inside the region; false when it already was.
    bool RestrictWithinBounds(bool instant) { return RestrictWithinBounds(instant, true, true); }
    bool RestrictWithinBounds(bool instant, bool horizontal, bool vertical);
    // Puts the content's top left corner at the region's top left corner (along the movement axes).
    void ResetPosition();
    void DisableSpring();

    void Awake() override;
    void LateUpdate() override;

    static void Bind(engine::TypeBuilder<UIScrollView>& b);

private:
    Vector2 Filter(Vector2 v) const;
    bool SpringActive() const;

    mutable engine::Ref<engine::Component> loopView_;
    bool pressed_ = false;
    bool dragStarted_ = false;
    bool moving_ = false;
};

}  // namespace toolkit
