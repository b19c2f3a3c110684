#pragma once
// The value tweens: alpha, position, scale and colour, each lerping from `from` to `to` by the
// shaped factor (UITweener.h).
//
// - TweenAlpha: the alpha of the widget or panel on its object (a widget first).
// - TweenPosition: the object's local position.
// - TweenScale: the object's local scale.
// - TweenColor: the colour of the widget on its object; without one, of a component on the object
//   that takes colours (ColorTarget, e.g. a renderer group); with neither the value reads black
//   and writing it does nothing.
// Each Begin(go, duration, to) starts the tween of that type on go from the current value to `to`
// (forward, once, from factor 0); with a duration of 0 or less the end value is applied at once
// and the tween stays disabled.
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/UITweener.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIProgressBar;
class UIRect;

// Something that is not a widget but can be coloured by a colour tween.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color tweenColor() const = 0;
    virtual void set_tweenColor(Color c) = 0;
};

class TweenAlpha : public UITweener {
public:
    float from = 1;
    float to = 1;
    float value() const;
    void set_value(float v);
    static TweenAlpha* Begin(engine::GameObject& go, float duration, float alpha);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static void Bind(engine::TypeBuilder<TweenAlpha>& b);

protected:
    void OnUpdate(float factor, bool isFinished) override { set_value(Lerp(from, to, factor)); }

private:
    UIRect* target() const;
};

class TweenPosition : public UITweener {
public:
    Vector3 from;
    Vector3 to;
    Vector3 value() const;
    void set_value(Vector3 v);
    static TweenPosition* Begin(engine::GameObject& go, float duration, Vector3 pos);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static void Bind(engine::TypeBuilder<TweenPosition>& b);

protected:
    void OnUpdate(float factor, bool isFinished) override { set_value(Lerp(from, to, factor)); }
};

class TweenScale : public UITweener {
public:
    Vector3 from{1, 1, 1};
    Vector3 to{1, 1, 1};
    Vector3 value() const;
    void set_value(Vector3 v);
    static TweenScale* Begin(engine::GameObject& go, float duration, Vector3 scale);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static void Bind(engine::TypeBuilder<TweenScale>& b);

protected:
    void OnUpdate(float factor, bool isFinished) override { set_value(Lerp(from, to, factor)); }
};

class TweenColor : public UITweener {
public:
    Color from = Color::White();
    Color to = Color::White();
    Color value() const;
    void set_value(Color c);
    static TweenColor* Begin(engine::GameObject& go, float duration, Color color);
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }
    static void Bind(engine::TypeBuilder<TweenColor>& b);

protected:
    void OnUpdate(float factor, bool isFinished) override { set_value(Lerp(from, to, factor)); }
};

// Drives the progress bar on its object: the bar shows the fractional part of the value, so a
// tween from 0.5 to 2.5 fills the bar from the middle to full twice (1.0 and 2.0 show empty).
class TweenSlider : public UITweener {
public:
    float from = 0;
    float to = 0;
    // Found on first use; without one an error is logged and the tween disables itself.
    UIProgressBar* slider();
    float value() const { return m_value; }
    void set_value(float v);
    static TweenSlider* Begin(engine::GameObject& go, float duration, float from, float to);
    void SetStartToCurrentValue() override { from = m_value; }
    void SetEndToCurrentValue() override { to = m_value; }
    static void Bind(engine::TypeBuilder<TweenSlider>& b);

protected:
    void OnUpdate(float factor, bool isFinished) override { set_value(from + (to - from) * factor); }

private:
    engine::Ref<UIProgressBar> mSlider;
    float m_value = 0;
};

}  // namespace toolkit
