#pragma once
// The one delayed call of the framework: runs a callback on a component's routines after a delay in
// scaled seconds, the next frame for 0 (or less). Nothing runs when the callback is empty or the
// component's object is inactive, and stopping the component's routines cancels it. Main thread.
#include <functional>

namespace engine {
class Component;
}

namespace Com::Vossa::Framework {

void StartDelayedCall(engine::Component& on, std::function<void()> func, float delay);

}  // namespace Com::Vossa::Framework
