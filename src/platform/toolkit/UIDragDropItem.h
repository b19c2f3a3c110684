#pragma once
// Drag and drop of UI items.
//
// UIDragDropItem: the item follows its drag (screen movement × the UI root's pixel size adjustment,
// in its parent's space). When the drag ends it is released onto what the touch is over:
// - over a UIDragDropContainer (on that object or above it): the item moves under the container's
//   reparentTarget (the container's own object when not set);
// - elsewhere: back under the parent it had when the drag started.
// Then, when its new parent carries a grid, the item is released into that grid: when the item's
// first child has a local scale whose x is above 1 and carries a scale tween, the tween plays
// backwards (the child shrinks back); then the grid repositions. Subclasses hook in at the start,
// the release and the end of a drag-and-drop.
#include "platform/engine/Component.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIDragDropContainer : public engine::Component {
public:
    SceneLink<engine::GameObject> reparentTarget;
    engine::GameObject* target();
    static void Bind(engine::TypeBuilder<UIDragDropContainer>& b);
};

class UIDragDropItem : public engine::Component, public UIEventReceiver {
public:
    bool isDragging() const { return dragging_; }

    void OnDragStart() override;
    void OnDrag(Vector2 delta) override;
    void OnDragEnd() override;

    static void Bind(engine::TypeBuilder<UIDragDropItem>& b);

protected:
    virtual void OnDragDropStart() {}
    // surface: the object the touch was over (may be null).
    virtual void OnDragDropRelease(engine::GameObject* surface);
    virtual void OnDragDropEnd() {}

private:
    engine::Ref<engine::GameObject> startParent_;
    bool dragging_ = false;
};

}  // namespace toolkit
