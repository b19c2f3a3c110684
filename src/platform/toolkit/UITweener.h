#pragma once
// The base of the value tweens: a factor that runs from 0 to 1 (forward) or 1 to 0 (reverse) over
// `duration` seconds after `delay`, shaped by `method`, sampled into the tweened value every frame.
//
// Time: unscaled frame time when ignoreTimeScale (the default), else scaled; both follow the
// engine's clock (the virtual clock in tests). A tween advances in its Update while it is enabled;
// the delay counts from its first Update after a start or reset.
// Styles: Once stops at the end: the last value is sampled, the component disables itself and then
// onFinished runs (with `current` set to the tween, so a handler can tell which one ended and may
// start it again). Loop starts over; PingPong turns round at each end; neither finishes.
// Play(forward) / PlayForward / PlayReverse set the direction and enable the tween; it continues
// from its current factor. ResetToBeginning puts the factor back to the start of the current
// direction and samples it.
#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UITweener : public engine::Component {
public:
    enum class Method { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
    enum class Style { Once = 0, Loop = 1, PingPong = 2 };

    Method method = Method::Linear;
    Style style = Style::Once;
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    int tweenGroup = 0;
    EventDelegate onFinished;

    // The tween whose onFinished handlers are running.
    static UITweener* current;

    float tweenFactor() const { return factor_; }
    void set_tweenFactor(float f) { factor_ = Clamp01(f); }
    // +1 forward, -1 reverse.
    int direction() const { return direction_ < 0 ? -1 : 1; }
    // Factor change per second, signed by direction.
    float amountPerDelta() const;

    void Play(bool forward);
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Turns the direction round and plays.
    void Toggle() { Play(direction() < 0); }
    void ResetToBeginning();
    // Applies the value of factor f (0..1, shaped by method).
    void Sample(float f, bool isFinished);

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    void Update() override;

    static void Bind(engine::TypeBuilder<UITweener>& b);

protected:
    // The shaped factor (0..1) to apply.
    virtual void OnUpdate(float factor, bool isFinished) = 0;
    // The common part of the tweens' Begin: the tween of type T on go (added when missing), set to
    // run forward from 0 over duration seconds, once, and enabled.
    template <class T>
    static T* Begin(engine::GameObject& go, float duration);

private:
    void Finish();

    float factor_ = 0;
    float direction_ = 1;
    bool started_ = false;
    double startTime_ = 0;
};

template <class T>
T* UITweener::Begin(engine::GameObject& go, float duration) {
    T* tween = go.GetComponent<T>();
    if (!tween) tween = go.AddComponent<T>();
    UITweener& t = *tween;
    t.started_ = false;
    t.duration = duration;
    t.factor_ = 0;
    t.direction_ = 1;
    t.style = Style::Once;
    t.set_enabled(true);
    return tween;
}

}  // namespace toolkit
