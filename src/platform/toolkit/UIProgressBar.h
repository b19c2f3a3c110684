#pragma once
// A progress bar's value (0..1) with its change notification; the slider is a progress bar the
// player drags. The value is clamped; a change runs onChange with `current` set to the bar.
#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIProgressBar : public engine::Component {
public:
    EventDelegate onChange;
    // The bar whose change handlers are running.
    static UIProgressBar* current;

    float value() const { return value_; }
    void set_value(float v);

    static void Bind(engine::TypeBuilder<UIProgressBar>& b);

private:
    float value_ = 1;
};

class UISlider : public UIProgressBar {
public:
    static void Bind(engine::TypeBuilder<UISlider>& b);
};

}  // namespace toolkit
