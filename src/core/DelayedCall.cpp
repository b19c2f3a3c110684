#include "core/DelayedCall.h"

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace Com::Vossa::Framework {

namespace {

// The callback lives in the routine's frame, never in a lambda built inside a co_await.
engine::Routine Delayed(std::function<void()> func, float delay) {
    if (delay <= 0) {
        co_await engine::NextFrame{};
    } else {
        co_await engine::WaitForSeconds{delay};
    }
    func();
}

}  // namespace

void StartDelayedCall(engine::Component& on, std::function<void()> func, float delay) {
    if (!func || !on.gameObject().activeInHierarchy()) return;
    on.StartRoutine(Delayed(std::move(func), delay));
}

}  // namespace Com::Vossa::Framework
