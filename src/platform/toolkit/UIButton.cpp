/*
 * Colours a button by its state and runs its click handlers. SetState is the common path for state
 * changes: it secures the normal colour, records the state, then paints the target directly or
 * starts a TweenColor on it. Clicks go either to one dispatcher shared by all buttons or to
 * ExecuteOnClick, which publishes the button in `current` while onClick runs.
 */
#include "platform/toolkit/UIButton.h"

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

UIButton* UIButton::current = nullptr;

namespace {
// A function-local static is built on first use, so a dispatcher can be installed even during
// static initialisation.
UIButton::ClickDispatcher& Dispatcher() {
    static UIButton::ClickDispatcher dispatcher;
    return dispatcher;
}
}  // namespace

void UIButton::SetClickDispatcher(ClickDispatcher dispatcher) { Dispatcher() = std::move(dispatcher); }

engine::GameObject* UIButton::target() {
    engine::GameObject* t = tweenTarget.Get(*this);
    return t ? t : &gameObject();
}

Color UIButton::defaultColor() {
    // Captured only once: after a state change the widget holds a state colour, and reading it
    // again would make that the normal one. The flag is separate because no colour value could
    // stand for "not yet known".
    if (!defaultColorKnown_) {
        const UIWidget* w = target()->GetComponent<UIWidget>();
        defaultColor_ = w ? w->color() : Color::White();
        defaultColorKnown_ = true;
    }
    return defaultColor_;
}

void UIButton::set_defaultColor(Color c) {
    defaultColor_ = c;
    defaultColorKnown_ = true;
}

Color UIButton::ColorOf(State s) {
    switch (s) {
        case State::Hover: return hover;
        case State::Pressed: return pressed;
        case State::Disabled: return disabledColor;
        case State::Normal: break;
    }
    return defaultColor();
}

void UIButton::SetState(State s, bool immediate) {
    defaultColor();  // taken before the first change of colour
    state_ = s;
    engine::GameObject* t = target();
    const Color c = ColorOf(s);
    if (immediate) {
        if (UIWidget* w = t->GetComponent<UIWidget>()) w->set_color(c);
        // A colour tween still running from an earlier change would overwrite this colour at its
        // next update.
        if (TweenColor* tc = t->GetComponent<TweenColor>()) tc->set_enabled(false);
    } else {
        TweenColor::Begin(*t, duration, c);
    }
}

void UIButton::set_isEnabled(bool on) {
    set_enabled(on);
    SetState(on ? State::Normal : State::Disabled, false);
}

// Touches only the state and the colour; enabled() stays as it was. OnPress is then held back by
// the state, while the ordinary dispatch in OnClick looks at isEnabled() alone.
void UIButton::DisableAndTurnGray(bool disable) { SetState(disable ? State::Disabled : State::Normal, true); }

void UIButton::ExecuteOnClick() {
    // The previous value is put back, not simply null, so a nested call leaves the outer button
    // current. The destructor does it, which also covers a handler that throws.
    UIButton* before = current;
    current = this;
    struct Restore {
        UIButton* before;
        ~Restore() { UIButton::current = before; }
    } restore{before};
    onClick();
}

void UIButton::OnClick() {
    // An installed dispatcher receives the click before any check here, so testing `current` and
    // isEnabled() is left to it.
    if (const ClickDispatcher& d = Dispatcher()) {
        d(*this);
        return;
    }
    if (current == nullptr && isEnabled()) ExecuteOnClick();
}

void UIButton::OnPress(bool isPressed) {
    // Applies to the release too: a button disabled while held keeps its disabled colour when the
    // finger lifts.
    if (!isEnabled() || state_ == State::Disabled) return;
    SetState(isPressed ? State::Pressed : State::Normal, false);
}

void UIButton::Start() { defaultColor(); }

void UIButton::Bind(engine::TypeBuilder<UIButton>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("hover", &UIButton::hover)
        .Property("pressed", &UIButton::pressed)
        .Property("disabledColor", &UIButton::disabledColor)
        .Property("defaultColor", &UIButton::defaultColor, &UIButton::set_defaultColor)
        .Property("duration", &UIButton::duration)
        .Property("clickInterval", &UIButton::clickInterval)
        .Property("lastClickTime", &UIButton::lastClickTime)
        .Property("isEnabled", &UIButton::isEnabled, &UIButton::set_isEnabled)
        .ReadOnly("state", &UIButton::state)
        .Method("SetState", &UIButton::SetState)
        .Method("DisableAndTurnGray", &UIButton::DisableAndTurnGray)
        .Method("ExecuteOnClick", &UIButton::ExecuteOnClick)
        .StaticReadOnly("current", [] { return UIButton::current; })
        .Enum<State>("State", {{"Normal", State::Normal}, {"Hover", State::Hover}, {"Pressed", State::Pressed}, {"Disabled", State::Disabled}});
    BindLink(b, "tweenTarget", &UIButton::tweenTarget);
    BindDelegate(b, "onClick", &UIButton::onClick);
    BindDelegate(b, "click", &UIButton::click);
}

}  // namespace toolkit
