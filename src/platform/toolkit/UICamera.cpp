/*
 * Turns press, move and release calls into UI events: press, select, click, double click, drag and
 * drop. Each event goes first to a static delegate and then, through Notify, to the receivers on
 * the object concerned. The state is one shared record with a single touch, so a sequence has to
 * run Press, any number of Moves, Release. The earliest enabled camera still alive acts as handler
 * and is published in `current` during a call; without one no events are sent. A model sink, when
 * set, hears of drags and clicks as well.
 */
#include "platform/toolkit/UICamera.h"

#include <limits>

#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIEvents.h"

namespace toolkit {

using engine::GameObject;
using engine::Ref;

UICamera* UICamera::current = nullptr;
Delegate<GameObject*, bool> UICamera::onPress;
Delegate<GameObject*, bool> UICamera::onSelect;
Delegate<GameObject*> UICamera::onClick;
Delegate<GameObject*> UICamera::onDoubleClick;
Delegate<GameObject*> UICamera::onDragStart;
Delegate<GameObject*, Vector2> UICamera::onDrag;
Delegate<GameObject*> UICamera::onDragEnd;
Delegate<GameObject*, GameObject*> UICamera::onDragOver;
Delegate<GameObject*, GameObject*> UICamera::onDragOut;
Delegate<GameObject*, GameObject*> UICamera::onDrop;

namespace {

struct InputState {
    UICamera::Touch touch;
    Ref<GameObject> selected;
    Ref<GameObject> lastClicked;
    double lastClickTime = -std::numeric_limits<double>::infinity();
    Vector2 lastPos;
    ModelTouchSink* models = nullptr;
    std::vector<Ref<UICamera>> cameras;
};

// Built on first use, so it exists for whichever caller comes first.
InputState& S() {
    static InputState state;
    return state;
}

// Sets UICamera::current for the duration of one input call.
class Handling {
public:
    // The earlier camera is remembered because input calls can nest, for instance when an event
    // handler calls Tap; the inner call must not clear the outer one's `current`.
    explicit Handling(UICamera* camera) : before_(UICamera::current) { UICamera::current = camera; }
    ~Handling() { UICamera::current = before_; }

private:
    UICamera* before_;
};

void ModelDragEnd() {
    if (ModelTouchSink* m = S().models) m->DragEnd();
}

void DragOver(GameObject* over, GameObject* dragged) {
    UICamera::onDragOver(over, dragged);
    UICamera::Notify(over, [&](UIEventReceiver& r) { r.OnDragOver(dragged); });
}

void DragOut(GameObject* left, GameObject* dragged) {
    UICamera::onDragOut(left, dragged);
    UICamera::Notify(left, [&](UIEventReceiver& r) { r.OnDragOut(dragged); });
}

// Binds the drag to the pressed object, which stays the dragged one wherever the pointer goes.
// `over` can be null when the pointer has left for empty space: the onDragOver delegate is still
// called with null, while Notify returns at once.
void StartDrag(bool ontoAnotherObject) {
    UICamera::Touch& t = S().touch;
    t.dragStarted = true;
    t.dragged = t.pressed;
    GameObject* dragged = t.dragged.get();
    GameObject* over = t.current.get();
    UICamera::onDragStart(dragged);
    UICamera::Notify(dragged, [](UIEventReceiver& r) { r.OnDragStart(); });
    UICamera::onDragOver(over, dragged);
    // The models drop whatever drag they had before this one.
    if (ontoAnotherObject) ModelDragEnd();
    UICamera::Notify(over, [&](UIEventReceiver& r) { r.OnDragOver(dragged); });
}

// The movement part of Move and Release.
void Moved(Vector2 pos, GameObject* over) {
    InputState& s = S();
    UICamera::Touch& t = s.touch;
    s.lastPos = pos;
    // The old object is kept for the enter and leave events below. `current` is updated even when
    // nothing is pressed, so hoveredObject() follows a plain move.
    GameObject* before = t.current.get();
    t.current = Ref<GameObject>(over);
    if (!t.pressed) return;

    Vector2 delta = pos - t.pos;
    t.pos = pos;
    t.totalDelta = pos - t.startPos;
    if (!t.dragStarted) {
        const UICamera* handler = UICamera::current;
        const bool ontoAnother = over != t.pressed.get();
        // Leaving the pressed object starts a drag at any distance; staying on it requires more
        // than the threshold.
        if (ontoAnother || Length(t.totalDelta) > (handler ? handler->touchDragThreshold : 40.0f)) {
            StartDrag(ontoAnother);
            // The first drag event carries the whole way since the press, so no movement is lost
            // to the threshold. With a threshold of 40, a press at x = 0 and moves to 30 and then
            // 50 send nothing at 30 and a delta of 50, not 20, at the second move.
            delta = t.totalDelta;
        }
    } else if (over != before) {
        // The old object hears of the leave before the new one hears of the enter. Either may be
        // null, and its event is then skipped.
        if (before) DragOut(before, t.dragged.get());
        if (over) DragOver(over, t.dragged.get());
    }
    t.delta = delta;
    // A change of object without movement sends the enter and leave events but no drag event.
    if (t.dragStarted && (delta.x != 0 || delta.y != 0)) {
        if (ModelTouchSink* m = s.models) m->Dragging(pos);
        GameObject* dragged = t.dragged.get();
        UICamera::onDrag(dragged, delta);
        UICamera::Notify(dragged, [&](UIEventReceiver& r) { r.OnDrag(delta); });
    }
}

void Select(GameObject* go) {
    InputState& s = S();
    GameObject* old = s.selected.get();
    // Pressing the selected object again sends nothing.
    if (old == go) return;
    if (old) {
        UICamera::onSelect(old, false);
        UICamera::Notify(old, [](UIEventReceiver& r) { r.OnSelect(false); });
    }
    // Replaced between the two events, so selectedObject() still names the old object while the
    // deselect handlers run.
    s.selected = Ref<GameObject>(go);
    if (go) {
        UICamera::onSelect(go, true);
        UICamera::Notify(go, [](UIEventReceiver& r) { r.OnSelect(true); });
    }
}

}  // namespace

const UICamera::Touch& UICamera::currentTouch() { return S().touch; }
GameObject* UICamera::hoveredObject() { return S().touch.current.get(); }
GameObject* UICamera::selectedObject() { return S().selected.get(); }
bool UICamera::isDragging() { return S().touch.pressed && S().touch.dragStarted; }
Vector2 UICamera::lastEventPosition() { return S().lastPos; }
void UICamera::SetModelTouchSink(ModelTouchSink* sink) { S().models = sink; }

std::vector<UICamera*> UICamera::list() {
    std::vector<UICamera*> out;
    for (const auto& c : S().cameras) {
        if (c) out.push_back(c.get());
    }
    return out;
}

UICamera* UICamera::eventHandler() {
    for (const auto& c : S().cameras) {
        if (c) return c.get();
    }
    return nullptr;
}

void UICamera::Notify(GameObject* go, const std::function<void(UIEventReceiver&)>& event) {
    if (!go || !go->activeInHierarchy()) return;
    const Ref<GameObject> target(go);
    // Collected first, because an event may add or remove components while they are being walked.
    std::vector<Ref<engine::Component>> receivers;
    for (const auto& c : go->components()) {
        if (dynamic_cast<UIEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    }
    for (const auto& c : receivers) {
        // A receiver may destroy or disable the others (or its object) on the way.
        if (!c || !c->enabled() || !target || !target->activeInHierarchy()) continue;
        event(*dynamic_cast<UIEventReceiver*>(c.get()));
    }
}

void UICamera::Press(GameObject* go, Vector2 pos) {
    UICamera* handler = eventHandler();
    if (!handler) return;
    InputState& s = S();
    // A second press while one is held ends the first with its full release sequence, at its last
    // known position, before its data is overwritten.
    if (s.touch.pressed) Release(s.touch.pos, s.touch.current.get());
    Handling h(handler);
    // The new touch is complete before the first event, so handlers of the selection already see
    // it in currentTouch().
    s.touch = Touch{};
    s.touch.pressed = Ref<GameObject>(go);
    s.touch.current = Ref<GameObject>(go);
    s.touch.pos = s.touch.startPos = pos;
    s.lastPos = pos;
    Select(go);
    onPress(go, true);
    Notify(go, [](UIEventReceiver& r) { r.OnPress(true); });
}

void UICamera::Move(Vector2 pos, GameObject* over) {
    UICamera* handler = eventHandler();
    if (!handler) return;
    Handling h(handler);
    Moved(pos, over);
}

void UICamera::Release(Vector2 pos, GameObject* over) {
    UICamera* handler = eventHandler();
    InputState& s = S();
    // With no press under way this only resets the touch, which also clears the hovered object,
    // and sends no events.
    if (!handler || !s.touch.pressed) {
        s.touch = Touch{};
        return;
    }
    Handling h(handler);
    // Catches up on movement that no Move call reported, which can still start a drag. Pressed on
    // one object and released over another without a Move between, the touch ends as a drag and a
    // drop, not as a click.
    if (!(pos == s.touch.pos) || over != s.touch.current.get()) Moved(pos, over);
    // The touch is up before anyone hears of it, so that a handler may start another one.
    const Touch t = s.touch;
    s.touch = Touch{};
    // The hovered object outlives the touch, so hoveredObject() still answers after the release.
    s.touch.current = t.current;
    GameObject* pressed = t.pressed.get();
    GameObject* dragged = t.dragged.get();
    over = t.current.get();
    // The drag is closed before the press is released, and the click or drop comes last, so its
    // receivers find the gesture already ended.
    if (t.dragStarted) {
        if (over) DragOut(over, dragged);
        ModelDragEnd();
        onDragEnd(dragged);
        Notify(dragged, [](UIEventReceiver& r) { r.OnDragEnd(); });
    }
    onPress(pressed, false);
    Notify(pressed, [](UIEventReceiver& r) { r.OnPress(false); });
    // A click needs a touch that never became a drag and ends on the object it began on.
    if (!t.dragStarted && over && over == pressed) {
        onClick(pressed);
        Notify(pressed, [](UIEventReceiver& r) { r.OnClick(); });
        if (ModelTouchSink* m = s.models) m->ClickEvent(pos);
        const double now = engine::Time::realtimeSinceStartup();
        if (s.lastClicked.get() == pressed && now - s.lastClickTime < kDoubleClickSeconds) {
            onDoubleClick(pressed);
            Notify(pressed, [](UIEventReceiver& r) { r.OnDoubleClick(); });
        }
        // Recorded after the comparison, which needs the previous click. It is not reset by a
        // double click, so three quick clicks on one object give two double clicks.
        s.lastClicked = Ref<GameObject>(pressed);
        s.lastClickTime = now;
    } else if (t.dragStarted && over) {
        // Runs for whatever object lies under the pointer, including the dragged object itself
        // when the drag ends over it.
        onDrop(over, dragged);
        Notify(over, [&](UIEventReceiver& r) { r.OnDrop(dragged); });
    }
}

// Same position and object for both calls, so Release sees no movement and the result is a click.
// With a null object, Press clears the selection and Release takes its early return, so there is
// no click.
void UICamera::Tap(GameObject* go, Vector2 pos) {
    Press(go, pos);
    Release(pos, go);
}

void UICamera::OnEnable() {
    auto& cameras = S().cameras;
    // Dead entries are dropped and this camera goes to the end, so enabling another camera does
    // not take over from the present handler, and one that is disabled and enabled again queues
    // last.
    std::erase_if(cameras, [](const Ref<UICamera>& c) { return !c; });
    cameras.emplace_back(this);
}

void UICamera::OnDisable() {
    std::erase_if(S().cameras, [this](const Ref<UICamera>& c) { return !c || c.get() == this; });
}

void UICamera::Bind(engine::TypeBuilder<UICamera>& b) {
    // lastEventPosition changes with every handled move, while lastTouchPosition reads the touch,
    // which follows the pointer only while something is pressed and is replaced by a fresh one on
    // release.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("eventReceiverMask", &UICamera::eventReceiverMask)
        .Property("rangeDistance", &UICamera::rangeDistance)
        .Property("touchDragThreshold", &UICamera::touchDragThreshold)
        .StaticReadOnly("current", [] { return UICamera::current; })
        .StaticReadOnly("eventHandler", [] { return UICamera::eventHandler(); })
        .StaticReadOnly("hoveredObject", [] { return UICamera::hoveredObject(); })
        .StaticReadOnly("selectedObject", [] { return UICamera::selectedObject(); })
        .StaticReadOnly("isDragging", [] { return UICamera::isDragging(); })
        .StaticReadOnly("lastEventPosition", [] { return UICamera::lastEventPosition(); })
        .StaticReadOnly("lastTouchPosition", [] { return UICamera::currentTouch().pos; })
        .StaticReadOnly("list", [] { return UICamera::list(); })
        .StaticProperty(
            "onClick", [] { return UICamera::onClick.AsFunction(); }, [](std::function<void(GameObject*)> fn) { UICamera::onClick.Set(std::move(fn)); })
        .StaticProperty(
            "onPress", [] { return UICamera::onPress.AsFunction(); },
            [](std::function<void(GameObject*, bool)> fn) { UICamera::onPress.Set(std::move(fn)); })
        .StaticProperty(
            "onDragStart", [] { return UICamera::onDragStart.AsFunction(); },
            [](std::function<void(GameObject*)> fn) { UICamera::onDragStart.Set(std::move(fn)); })
        .StaticProperty(
            "onDragEnd", [] { return UICamera::onDragEnd.AsFunction(); },
            [](std::function<void(GameObject*)> fn) { UICamera::onDragEnd.Set(std::move(fn)); });
}

}  // namespace toolkit
