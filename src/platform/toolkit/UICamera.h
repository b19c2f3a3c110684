#pragma once
// The UI camera: turns one touch into events for the objects under it. Nothing is hit-tested here:
// whoever drives the touch (a test, the player) says which object the touch is on, through Press,
// Move and Release with a screen position in pixels. Events need an enabled UI camera in the scene;
// while there is none (or every one is disabled) touches are ignored.
//
// For every event the static callback (onPress, onClick, ...) runs first, then the notification:
// the UIEventReceiver methods of the enabled components of the object concerned, in component order,
// while that object is active. `current` is the camera handling the touch during both.
//
// Press(go, pos):
//   1. the previous touch, if one is still down, is released where it is;
//   2. selection: when go is not the selected object, onSelect/OnSelect(false) to the old one, then
//      onSelect/OnSelect(true) to go;
//   3. onPress/OnPress(true) to go.
// Move(pos, over), while pressed (without a press it only records what the touch is over):
//   1. a drag starts when the touch has moved onto another object than the pressed one, or has moved
//      more than touchDragThreshold pixels from where it went down. The start, in order:
//      onDragStart callback, OnDragStart to the pressed object, onDragOver callback,
//      [model hook DragEnd, only for a start caused by moving onto another object],
//      OnDragOver(dragged) to the object the touch is over;
//      the first drag step then carries the whole movement since the press;
//   2. during a drag, moving onto another object: onDragOut/OnDragOut to the one left, then
//      onDragOver/OnDragOver to the new one;
//   3. each drag step with a movement: [model hook Dragging(pos)], onDrag/OnDrag(delta) to the
//      dragged object.
// Release(pos, over): first the movement to pos as Move would; then
//   1. when dragging: onDragOut/OnDragOut(dragged) to the object under the touch, [model hook
//      DragEnd], onDragEnd/OnDragEnd to the dragged object;
//   2. onPress/OnPress(false) to the pressed object;
//   3. a click (released over the pressed object, no drag): onClick/OnClick, [model hook
//      ClickEvent(pos)], then, when the same object was clicked less than kDoubleClickSeconds of
//      real time before, onDoubleClick/OnDoubleClick;
//      otherwise, after a drag: onDrop/OnDrop(dragged) to the object under the touch.
// The model hooks feed the character models (ModelTouchSink); without a sink installed they do
// nothing.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIEventReceiver;

// Where the character models hear touches (screen positions in pixels).
class ModelTouchSink {
public:
    virtual ~ModelTouchSink() = default;
    virtual void ClickEvent(Vector2 pos) = 0;
    virtual void Dragging(Vector2 pos) = 0;
    virtual void DragEnd() = 0;
};

class UICamera : public engine::Component {
public:
    static constexpr double kDoubleClickSeconds = 0.25;

    int eventReceiverMask = -1;
    float rangeDistance = -1;
    float touchDragThreshold = 40;
    // The part of the screen the camera shows, normalised; nothing is drawn here, it is kept for
    // whoever fits the picture to the screen.
    Rect rect{0, 0, 1, 1};

    struct Touch {
        engine::Ref<engine::GameObject> pressed;  // where the touch went down
        engine::Ref<engine::GameObject> dragged;  // the pressed object, once a drag started
        engine::Ref<engine::GameObject> current;  // what the touch is over now
        Vector2 pos, startPos, delta, totalDelta;
        bool dragStarted = false;
    };
    static const Touch& currentTouch();
    static bool isPressed() { return static_cast<bool>(currentTouch().pressed); }
    // The camera handling the touch while events are delivered, else null.
    static UICamera* current;
    // What the touch is over, pressed or not.
    static engine::GameObject* hoveredObject();
    static engine::GameObject* selectedObject();
    // True from a drag's start until its release is being delivered.
    static bool isDragging();
    static Vector2 lastEventPosition();

    // Touch input.
    static void Press(engine::GameObject* go, Vector2 pos);
    static void Move(Vector2 pos, engine::GameObject* over);
    static void Release(Vector2 pos, engine::GameObject* over);
    // Press and release on go at pos.
    static void Tap(engine::GameObject* go, Vector2 pos = {});

    // Delivers a notification to the enabled receivers of an active object.
    static void Notify(engine::GameObject* go, const std::function<void(UIEventReceiver&)>& event);

    static void SetModelTouchSink(ModelTouchSink* sink);

    // Enabled cameras in the order they were enabled; the first one handles touches.
    static std::vector<UICamera*> list();
    static UICamera* eventHandler();

    static Delegate<engine::GameObject*, bool> onPress;
    static Delegate<engine::GameObject*, bool> onSelect;
    static Delegate<engine::GameObject*> onClick;
    static Delegate<engine::GameObject*> onDoubleClick;
    static Delegate<engine::GameObject*> onDragStart;
    static Delegate<engine::GameObject*, Vector2> onDrag;
    static Delegate<engine::GameObject*> onDragEnd;
    // (the object the touch is over, the dragged object)
    static Delegate<engine::GameObject*, engine::GameObject*> onDragOver;
    static Delegate<engine::GameObject*, engine::GameObject*> onDragOut;
    static Delegate<engine::GameObject*, engine::GameObject*> onDrop;

    void OnEnable() override;
    void OnDisable() override;

    static void Bind(engine::TypeBuilder<UICamera>& b);
};

}  // namespace toolkit
