/*
 * Finds or adds the listener on an object and offers it to scripts, with its delegates bound under
 * their member names.
 */
#include "platform/toolkit/UIEventListener.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

// Repeated calls give the same listener while it stays on the object, so several holders share one
// set of delegates.
UIEventListener* UIEventListener::Get(engine::GameObject& go) {
    UIEventListener* l = go.GetComponent<UIEventListener>();
    return l ? l : go.AddComponent<UIEventListener>();
}

void UIEventListener::Bind(engine::TypeBuilder<UIEventListener>& b) {
    // Scripts use Get to reach the listener, then attach their handlers to the delegates below.
    b.Base<engine::Component>().AsComponent().StaticMethod("Get", [](engine::GameObject& go) { return UIEventListener::Get(go); });
    BindDelegate(b, "onClick", &UIEventListener::onClick);
    BindDelegate(b, "onDoubleClick", &UIEventListener::onDoubleClick);
    BindDelegate(b, "onPress", &UIEventListener::onPress);
    BindDelegate(b, "onSelect", &UIEventListener::onSelect);
    BindDelegate(b, "onDragStart", &UIEventListener::onDragStart);
    BindDelegate(b, "onDrag", &UIEventListener::onDrag);
    BindDelegate(b, "onDragEnd", &UIEventListener::onDragEnd);
    BindDelegate(b, "onDragOver", &UIEventListener::onDragOver);
    BindDelegate(b, "onDragOut", &UIEventListener::onDragOut);
    BindDelegate(b, "onDrop", &UIEventListener::onDrop);
}

}  // namespace toolkit
