#pragma once
// What the UI camera tells the objects under a touch. A component that wants these events derives
// from UIEventReceiver next to engine::Component and overrides the ones it handles; the camera
// calls them on every enabled receiver of the object concerned, while that object is active.
// (UICamera.h gives the order in which a touch produces them.)
#include "platform/toolkit/Geometry.h"

namespace engine {
class GameObject;
}

namespace toolkit {

class UIEventReceiver {
public:
    virtual ~UIEventReceiver() = default;
    // The touch went down on this object (true) or, later, up again (false).
    virtual void OnPress(bool pressed) {}
    // Released over the object it went down on, without a drag.
    virtual void OnClick() {}
    // A second click on the same object within UICamera::kDoubleClickSeconds of real time.
    virtual void OnDoubleClick() {}
    // The object became (true) or stopped being (false) the selected object.
    virtual void OnSelect(bool selected) {}
    // To the pressed object when its drag begins, then for every movement step, then at its end.
    virtual void OnDragStart() {}
    virtual void OnDrag(Vector2 delta) {}
    virtual void OnDragEnd() {}
    // To the object a drag moves onto / leaves; `dragged` is the object being dragged.
    virtual void OnDragOver(engine::GameObject* dragged) {}
    virtual void OnDragOut(engine::GameObject* dragged) {}
    // A drag ended on this object.
    virtual void OnDrop(engine::GameObject* dragged) {}
};

}  // namespace toolkit
