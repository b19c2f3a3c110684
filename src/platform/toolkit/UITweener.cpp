/*
 * Advances a tween's factor frame by frame, shapes it with a curve and hands the result to the
 * subclass through OnUpdate. Update waits out the delay, adds the signed rate times the frame time
 * and lets the style decide what happens past either end. Values reach OnUpdate through Sample, so
 * clamping and shaping happen in one place. A tween with style Once ends in Finish, which applies
 * the last value, disables the tween and then runs the handlers with the shared static current
 * pointing at it.
 */
#include "platform/toolkit/UITweener.h"

#include <cmath>
#include <numbers>

#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

UITweener* UITweener::current = nullptr;

namespace {

// Four parabola pieces of the same steepness. As 2.75 squared is 7.5625, each piece meets the next
// at exactly 1: at t = 1/2.75 the first gives 1 and the second gives 0.25 + 0.75. The added
// constants are the low points of the bounces, and t = 1 gives 0.015625 + 0.984375 = 1.
float BounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Expects t within 0..1, and each curve maps 0 to 0 and 1 to 1. At t = 0.5 EaseIn gives 0.25,
// EaseOut 0.75 and EaseInOut 0.5. BounceIn is BounceOut mirrored in time and value.
float Shape(UITweener::Method method, float t) {
    switch (method) {
        case UITweener::Method::Linear: return t;
        case UITweener::Method::EaseIn: return t * t;
        case UITweener::Method::EaseOut: return 1 - (1 - t) * (1 - t);
        case UITweener::Method::EaseInOut: return t * t * (3 - 2 * t);
        case UITweener::Method::BounceIn: return 1 - BounceOut(1 - t);
        case UITweener::Method::BounceOut: return BounceOut(t);
    }
    // Reached only by a number outside the enum, which then behaves as Linear.
    return t;
}

}  // namespace

float UITweener::amountPerDelta() const {
    // A duration of 0.5 gives 2 per second. Zero or a negative duration must not reach the
    // division, so it gets a fixed steep rate instead.
    const float rate = duration > 0 ? 1.0f / duration : 1000.0f;
    return direction_ < 0 ? -rate : rate;
}

void UITweener::Play(bool forward) {
    direction_ = forward ? 1.0f : -1.0f;
    set_enabled(true);
}

// Clearing started_ makes the next Update measure the delay again. The enabled state is left
// alone, so a disabled tween shows its start value but does not run.
void UITweener::ResetToBeginning() {
    started_ = false;
    factor_ = direction_ < 0 ? 1.0f : 0.0f;
    Sample(factor_, false);
}

// Clamps before shaping, as the curves are meant for 0..1 only. factor_ is not touched, so
// sampling some other point does not move a running tween.
void UITweener::Sample(float f, bool isFinished) { OnUpdate(Shape(method, Clamp01(f)), isFinished); }

void UITweener::Update() {
    // The clock and the frame time must come from the same time base, or the delay and the motion
    // would run at different speeds under a time scale.
    const double now = ignoreTimeScale ? engine::Time::unscaledTime() : engine::Time::time();
    const float delta = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    // With a delay of 0 the start time equals now, so the tween already moves in this first
    // Update.
    if (!started_) {
        started_ = true;
        startTime_ = now + delay;
    }
    if (now < startTime_) return;

    factor_ += amountPerDelta() * delta;
    switch (style) {
        case Style::Loop:
            // Keeps the overshoot so the speed stays even across the seam: 1.25 becomes 0.25, and
            // in reverse -0.25 becomes 0.75. Exactly 1 is kept and sampled as the end value.
            if (factor_ > 1) factor_ -= std::floor(factor_);
            if (factor_ < 0) factor_ -= std::floor(factor_);
            break;
        case Style::PingPong:
            if (factor_ > 1) {
                // Reflects the overshoot at the end: 1.25 becomes 0.75, now running backwards. At
                // the other end -0.25 becomes 0.25, running forwards.
                factor_ = 1 - (factor_ - std::floor(factor_));
                direction_ = -direction_;
            } else if (factor_ < 0) {
                factor_ = -factor_;
                factor_ -= std::floor(factor_);
                direction_ = -direction_;
            }
            break;
        case Style::Once:
            if (duration <= 0 || factor_ >= 1 || factor_ <= 0) {
                factor_ = Clamp01(factor_);
                // Only the end the tween is heading for finishes it. A forward tween still at 0,
                // for example after a frame of zero length, gets into this block too and must
                // carry on.
                if ((direction_ > 0 && factor_ >= 1) || (direction_ < 0 && factor_ <= 0) || duration <= 0) {
                    Finish();
                    // Finish has already sampled the last value; falling through would sample
                    // again with isFinished false, after the handlers have run.
                    return;
                }
            }
            break;
    }
    Sample(factor_, false);
}

void UITweener::Finish() {
    // The steep rate for a zero duration need not reach the end in one frame, so the factor is put
    // there directly.
    if (duration <= 0) factor_ = direction_ < 0 ? 0.0f : 1.0f;
    Sample(factor_, true);
    // Must come before the handlers: disabling afterwards would stop a tween that a handler has
    // just started again.
    set_enabled(false);
    UITweener* before = current;
    current = this;
    // A destructor puts the former value back even when a handler throws. Keeping that value, not
    // null, lets a tween finish inside another one's handler without the outer one losing current.
    struct Restore {
        UITweener* before;
        ~Restore() { UITweener::current = before; }
    } restore{before};
    onFinished();
}

void UITweener::Bind(engine::TypeBuilder<UITweener>& b) {
    b.Base<engine::Component>()
        .Property("method", &UITweener::method)
        .Property("style", &UITweener::style)
        .Property("ignoreTimeScale", &UITweener::ignoreTimeScale)
        .Property("delay", &UITweener::delay)
        .Property("duration", &UITweener::duration)
        .Property("tweenGroup", &UITweener::tweenGroup)
        .Property("tweenFactor", &UITweener::tweenFactor, &UITweener::set_tweenFactor)
        .ReadOnly("direction", &UITweener::direction)
        .ReadOnly("amountPerDelta", &UITweener::amountPerDelta)
        .Method("Play", &UITweener::Play)
        .Method("PlayForward", &UITweener::PlayForward)
        .Method("PlayReverse", &UITweener::PlayReverse)
        .Method("Toggle", &UITweener::Toggle)
        .Method("ResetToBeginning", &UITweener::ResetToBeginning)
        .Method("Sample", &UITweener::Sample)
        .Method("SetStartToCurrentValue", &UITweener::SetStartToCurrentValue)
        .Method("SetEndToCurrentValue", &UITweener::SetEndToCurrentValue)
        .StaticReadOnly("current", [] { return UITweener::current; })
        .Enum<Method>("Method", {{"Linear", Method::Linear},
                                 {"EaseIn", Method::EaseIn},
                                 {"EaseOut", Method::EaseOut},
                                 {"EaseInOut", Method::EaseInOut},
                                 {"BounceIn", Method::BounceIn},
                                 {"BounceOut", Method::BounceOut}})
        .Enum<Style>("Style", {{"Once", Style::Once}, {"Loop", Style::Loop}, {"PingPong", Style::PingPong}});
    BindDelegate(b, "onFinished", &UITweener::onFinished);
}

}  // namespace toolkit
