#pragma once
// A button: a colour per state on its tween target's widget, and the list of handlers a click runs.
//
// States: Normal 0, Hover 1, Pressed 2, Disabled 3. A press shows Pressed and its release Normal
// again (a disabled button keeps Disabled). SetState(state, immediate) colours the target at once,
// or through a colour tween of `duration` seconds.
//
// Clicks. The ordinary dispatch: when no other button click is being dispatched (`current` is null)
// and the button is enabled, onClick runs with `current` set to this button; `current` is cleared
// afterwards, also when a handler fails. The game adds its own rules on top (the `click` delegate
// called first, a minimum interval between accepted clicks by real time, a message to the object):
// the fields `click`, `clickInterval` and `lastClickTime` are kept here for it, and a click
// dispatcher installed with SetClickDispatcher replaces the ordinary dispatch for every button
// (ExecuteOnClick is the ordinary part it builds on).
#include <functional>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIButton : public engine::Component, public UIEventReceiver {
public:
    enum class State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    // The object whose widget shows the state colours; the button's own object when not set.
    SceneLink<engine::GameObject> tweenTarget;
    Color hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
    Color pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
    Color disabledColor{0.5f, 0.5f, 0.5f, 1};
    float duration = 0.2f;
    EventDelegate onClick;

    // Kept for the game's click rules (see above).
    Delegate<engine::GameObject*> click;
    float clickInterval = 0.5f;
    float lastClickTime = -std::numeric_limits<float>::infinity();

    // The button whose click handlers are running.
    static UIButton* current;

    State state() const { return state_; }
    void SetState(State s, bool immediate);
    // Normal's colour: the target widget's colour at the button's first frame or first state
    // change, whichever comes first.
    Color defaultColor();
    void set_defaultColor(Color c);
    // At once (no colour transition): Disabled when disable is true, Normal otherwise.
    void DisableAndTurnGray(bool disable);
    bool isEnabled() const { return enabled(); }
    void set_isEnabled(bool on);

    // Runs onClick with `current` set to this button, clearing it afterwards in any case.
    void ExecuteOnClick();
    using ClickDispatcher = std::function<void(UIButton&)>;
    // Null restores the ordinary dispatch.
    static void SetClickDispatcher(ClickDispatcher dispatcher);

    void OnClick() override;
    void OnPress(bool isPressed) override;
    void Start() override;

    static void Bind(engine::TypeBuilder<UIButton>& b);

private:
    engine::GameObject* target();
    Color ColorOf(State s);

    State state_ = State::Normal;
    Color defaultColor_;
    bool defaultColorKnown_ = false;
};

}  // namespace toolkit
