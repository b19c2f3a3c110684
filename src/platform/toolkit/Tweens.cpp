/*
 * Implements the tweens that animate one value of an object: alpha, position, scale, colour or the
 * fill of a progress bar. Begin gets the tween from UITweener::Begin, then stores the two end
 * values; while it runs, OnUpdate in the header blends them and hands the result to set_value,
 * which writes to the object. The values live on the widget, panel, transform or bar, except that
 * TweenSlider also keeps its own unwrapped number.
 */
#include "platform/toolkit/Tweens.h"

#include <cmath>

#include "platform/engine/Console.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIProgressBar.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

namespace {

// Shared by every Begin: a zero duration applies the end value at once.
template <class T>
T* Started(T* tween, float duration) {
    // Needs `from` and `to` to be stored already, because sampling at factor 1 writes a value
    // computed from them. Disabling comes after the sample and leaves the tween idle.
    if (duration <= 0) {
        tween->Sample(1, true);
        tween->set_enabled(false);
    }
    return tween;
}

// Returns the first component, in component order, that also implements ColorTarget, or null. The
// dynamic_cast is needed because ColorTarget is an interface unrelated to the component base
// class.
ColorTarget* ColorTargetOf(const engine::GameObject& go) {
    for (const auto& c : go.components()) {
        if (auto* t = dynamic_cast<ColorTarget*>(c.get())) return t;
    }
    return nullptr;
}

}  // namespace

// ---- alpha ----

UIRect* TweenAlpha::target() const {
    if (UIWidget* w = GetComponent<UIWidget>()) return w;
    return GetComponent<UIPanel>();
}

// Without a widget or panel the alpha reads 1, so Begin on such an object stores 1 as its start,
// and writes are ignored.
float TweenAlpha::value() const {
    const UIRect* r = target();
    return r ? r->alpha() : 1.0f;
}

void TweenAlpha::set_value(float v) {
    if (UIRect* r = target()) r->set_alpha(v);
}

TweenAlpha* TweenAlpha::Begin(engine::GameObject& go, float duration, float alpha) {
    TweenAlpha* t = UITweener::Begin<TweenAlpha>(go, duration);
    // The start must be read before Started runs: with a zero duration Started writes the end
    // value, and a later read would return that instead of the old alpha. The other Begins that
    // read the current value keep the same order.
    t->from = t->value();
    t->to = alpha;
    return Started(t, duration);
}

// ---- position ----

Vector3 TweenPosition::value() const { return transform().localPosition; }
void TweenPosition::set_value(Vector3 v) { transform().localPosition = v; }

TweenPosition* TweenPosition::Begin(engine::GameObject& go, float duration, Vector3 pos) {
    TweenPosition* t = UITweener::Begin<TweenPosition>(go, duration);
    t->from = t->value();
    t->to = pos;
    return Started(t, duration);
}

// ---- scale ----

Vector3 TweenScale::value() const { return transform().localScale; }
void TweenScale::set_value(Vector3 v) { transform().localScale = v; }

TweenScale* TweenScale::Begin(engine::GameObject& go, float duration, Vector3 scale) {
    TweenScale* t = UITweener::Begin<TweenScale>(go, duration);
    t->from = t->value();
    t->to = scale;
    return Started(t, duration);
}

// ---- colour ----

Color TweenColor::value() const {
    // Reading and writing search in the same order, widget first, so the value read as a start is
    // the one that set_value then changes.
    if (const UIWidget* w = GetComponent<UIWidget>()) return w->color();
    if (const ColorTarget* t = ColorTargetOf(gameObject())) return t->tweenColor();
    return Color::Black();
}

void TweenColor::set_value(Color c) {
    if (UIWidget* w = GetComponent<UIWidget>()) {
        w->set_color(c);
    } else if (ColorTarget* t = ColorTargetOf(gameObject())) {
        t->set_tweenColor(c);
    }
}

TweenColor* TweenColor::Begin(engine::GameObject& go, float duration, Color color) {
    TweenColor* t = UITweener::Begin<TweenColor>(go, duration);
    t->from = t->value();
    t->to = color;
    return Started(t, duration);
}

// ---- script members ----

void TweenAlpha::Bind(engine::TypeBuilder<TweenAlpha>& b) {
    // Scripts reach `value` through the accessors, so assigning it changes the object at once,
    // while `from` and `to` are plain fields that take effect at the next sample.
    b.Base<UITweener>()
        .AsComponent()
        .Property("from", &TweenAlpha::from)
        .Property("to", &TweenAlpha::to)
        .Property("value", &TweenAlpha::value, &TweenAlpha::set_value)
        .StaticMethod("Begin", [](engine::GameObject& go, float duration, float alpha) { return TweenAlpha::Begin(go, duration, alpha); });
}

// ---- slider ----

UIProgressBar* TweenSlider::slider() {
    if (!mSlider) {
        // A failed search is not remembered: each later call searches again, and logs again if
        // there is still no bar.
        mSlider = GetComponent<UIProgressBar>();
        if (!mSlider) {
            engine::Console::Write(engine::LogType::Error, "TweenSlider needs a UISlider to work with");
            set_enabled(false);
        }
    }
    return mSlider.get();
}

void TweenSlider::set_value(float v) {
    // The whole value is kept before wrapping, so value() and the SetStart and SetEnd methods see
    // 2.25 where the bar shows 0.25. It is stored even when there is no bar.
    m_value = v;
    // trunc rounds towards zero, so a negative value leaves a negative fraction, which the clamp
    // turns into an empty bar: -0.25 shows 0.
    if (UIProgressBar* bar = slider()) bar->set_value(Clamp01(v - std::trunc(v)));
}

TweenSlider* TweenSlider::Begin(engine::GameObject& go, float duration, float from, float to) {
    TweenSlider* t = UITweener::Begin<TweenSlider>(go, duration);
    // Puts the bar at its start position right away instead of leaving the old fill until the
    // first update.
    t->set_value(from);
    t->from = from;
    t->to = to;
    return t;
}

void TweenPosition::Bind(engine::TypeBuilder<TweenPosition>& b) {
    b.Base<UITweener>()
        .AsComponent()
        .Property("from", &TweenPosition::from)
        .Property("to", &TweenPosition::to)
        .Property("value", &TweenPosition::value, &TweenPosition::set_value)
        .StaticMethod("Begin", [](engine::GameObject& go, float duration, Vector3 pos) { return TweenPosition::Begin(go, duration, pos); });
}

void TweenScale::Bind(engine::TypeBuilder<TweenScale>& b) {
    b.Base<UITweener>()
        .AsComponent()
        .Property("from", &TweenScale::from)
        .Property("to", &TweenScale::to)
        .Property("value", &TweenScale::value, &TweenScale::set_value)
        .StaticMethod("Begin", [](engine::GameObject& go, float duration, Vector3 scale) { return TweenScale::Begin(go, duration, scale); });
}

void TweenColor::Bind(engine::TypeBuilder<TweenColor>& b) {
    b.Base<UITweener>()
        .AsComponent()
        .Property("from", &TweenColor::from)
        .Property("to", &TweenColor::to)
        .Property("value", &TweenColor::value, &TweenColor::set_value)
        .StaticMethod("Begin", [](engine::GameObject& go, float duration, Color color) { return TweenColor::Begin(go, duration, color); });
}

void TweenSlider::Bind(engine::TypeBuilder<TweenSlider>& b) {
    // Reading `slider` from a script runs the same lookup as the tween, so it can log the error
    // and disable the component.
    b.Base<UITweener>()
        .AsComponent()
        .Property("from", &TweenSlider::from)
        .Property("to", &TweenSlider::to)
        .ReadOnly("slider", [](TweenSlider& t) { return t.slider(); })
        .Property("value", &TweenSlider::value, &TweenSlider::set_value)
        .StaticMethod("Begin", [](engine::GameObject& go, float duration, float from, float to) {
            return TweenSlider::Begin(go, duration, from, to);
        });
}

}  // namespace toolkit
