/*
 * Counts pointer releases while the component is enabled and, once both the tap and the time limit
 * are met, carries out the configured way out. OnEnable starts a fresh count and subscribes to the
 * UI camera's press event, OnDisable unsubscribes, and OnPointerReleased makes the decision.
 */
#include "ui/StuckChecker.h"

#include "core/Debugger.h"
#include "core/ScriptHost.h"
#include "core/GameHost.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"

namespace Com::Vossa::Framework::Utils {

namespace {
const char* HandleName(StuckChecker::StuckHandle h) {
    switch (h) {
        case StuckChecker::StuckHandle::Disable: return "Disable";
        case StuckChecker::StuckHandle::Destroy: return "Destroy";
        case StuckChecker::StuckHandle::EndGuide: return "EndGuide";
    }
    return "Disable";
}
}  // namespace

void StuckChecker::OnEnable() {
    tapTimes = 0;
    startTime = static_cast<float>(engine::Time::realtimeSinceStartup());
    engine::Ref<StuckChecker> self = this;
    // Every release of the touch, wherever it is: the player is tapping on the blocking screen.
    releaseToken_ = toolkit::UICamera::onPress.Add([self](engine::GameObject*, bool pressed) {
        // The press event reports both edges; counting only the release makes one tap count once.
        if (self && !pressed && self->isActiveAndEnabled()) self->OnPointerReleased();
    });
}

void StuckChecker::OnDisable() {
    toolkit::UICamera::onPress.Remove(releaseToken_);
    // The token is kept only for the length of one subscription; the next OnEnable stores a new
    // one.
    releaseToken_ = 0;
}

void StuckChecker::OnPointerReleased() {
    ++tapTimes;
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    // Both limits must be met. With 5 taps and 5 seconds, a fifth tap after 3 seconds does nothing
    // and a sixth after 5.2 seconds acts. The count isn't reset afterwards, so a further release
    // acts again if the component is still enabled.
    if (tapTimes < limitTaps || now - startTime < limitTime) return;
    Debugger::LogWarning("StuckChecker Object:{0}, Handle:{1}", gameObject().name(), std::string(HandleName(stuckHandle)));
    switch (stuckHandle) {
        case StuckHandle::EndGuide:
            if (Manager::ScriptHost* host = GameHost::Get().Scripts()) {
                try {
                    // A script error is logged here rather than thrown through the UI camera's
                    // press event.
                    host->CallFunction("GuideSystem.ForceEndGuide");
                } catch (const std::exception& e) {
                    Debugger::LogError(e.what());
                }
            }
            break;
        case StuckHandle::Destroy:
            engine::Destroy(gameObject());
            break;
        case StuckHandle::Disable:
            gameObject().SetActive(false);
            break;
    }
}

void StuckChecker::Bind(engine::TypeBuilder<StuckChecker>& b) {
    b.Hidden()
        .Base<engine::Component>()
        .AsComponent()
        .Property("limitTime", &StuckChecker::limitTime)
        .Property("limitTaps", &StuckChecker::limitTaps)
        .Property("stuckHandle", &StuckChecker::stuckHandle);
}

}  // namespace Com::Vossa::Framework::Utils
