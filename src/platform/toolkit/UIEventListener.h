#pragma once
// Per-object event delegates: whoever holds an object (usually a script) hears its touch events
// without a component of its own. Each delegate gets the listener's object first.
// The drop delegate is an object-and-index delegate: when something is dropped on the object it is
// called with the listener's own object and index 0 (the dropped object is not passed).
#include <cstdint>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

// The per-object event functions as the scripts' delegate factories make them.
using VoidDelegate = std::function<void(engine::GameObject* go)>;
using BoolDelegate = std::function<void(engine::GameObject* go, bool state)>;
using VectorDelegate = std::function<void(engine::GameObject* go, Vector2 delta)>;

class UIEventListener : public engine::Component, public UIEventReceiver {
public:
    Delegate<engine::GameObject*> onClick;
    Delegate<engine::GameObject*> onDoubleClick;
    Delegate<engine::GameObject*, bool> onPress;
    Delegate<engine::GameObject*, bool> onSelect;
    Delegate<engine::GameObject*> onDragStart;
    Delegate<engine::GameObject*, Vector2> onDrag;
    Delegate<engine::GameObject*> onDragEnd;
    // (the listener's object, the dragged object)
    Delegate<engine::GameObject*, engine::GameObject*> onDragOver;
    Delegate<engine::GameObject*, engine::GameObject*> onDragOut;
    Delegate<engine::GameObject*, std::int32_t> onDrop;

    // The object's listener, added when it has none.
    static UIEventListener* Get(engine::GameObject& go);

    void OnClick() override { onClick(&gameObject()); }
    void OnDoubleClick() override { onDoubleClick(&gameObject()); }
    void OnPress(bool pressed) override { onPress(&gameObject(), pressed); }
    void OnSelect(bool selected) override { onSelect(&gameObject(), selected); }
    void OnDragStart() override { onDragStart(&gameObject()); }
    void OnDrag(Vector2 delta) override { onDrag(&gameObject(), delta); }
    void OnDragEnd() override { onDragEnd(&gameObject()); }
    void OnDragOver(engine::GameObject* dragged) override { onDragOver(&gameObject(), dragged); }
    void OnDragOut(engine::GameObject* dragged) override { onDragOut(&gameObject(), dragged); }
    void OnDrop(engine::GameObject*) override { onDrop(&gameObject(), 0); }

    static void Bind(engine::TypeBuilder<UIEventListener>& b);
};

}  // namespace toolkit
