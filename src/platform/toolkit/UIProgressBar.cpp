/*
 * Clamps and stores a bar's value, then runs its change handlers while the shared current pointer
 * names that bar.
 */
#include "platform/toolkit/UIProgressBar.h"

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Geometry.h"

namespace toolkit {

UIProgressBar* UIProgressBar::current = nullptr;

void UIProgressBar::set_value(float v) {
    v = Clamp01(v);
    // A handler setting the same value again ends here instead of recursing.
    if (v == value_) return;
    value_ = v;
    UIProgressBar* previous = current;
    current = this;
    // Restores on scope exit, even by exception. If bar A's handler changes bar B, current is B
    // meanwhile, then A again.
    struct Restore {
        UIProgressBar* previous;
        ~Restore() { UIProgressBar::current = previous; }
    } restore{previous};
    onChange();
}

void UIProgressBar::Bind(engine::TypeBuilder<UIProgressBar>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("value", &UIProgressBar::value, &UIProgressBar::set_value)
        .StaticReadOnly("current", [] { return UIProgressBar::current; });
    BindDelegate(b, "onChange", &UIProgressBar::onChange);
}

void UISlider::Bind(engine::TypeBuilder<UISlider>& b) { b.Base<UIProgressBar>().AsComponent(); }

}  // namespace toolkit
