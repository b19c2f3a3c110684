#pragma once
// Put on screens that could trap the player: enough taps over long enough remove the screen, hide
// it or end the running guide. Real time throughout. Not visible to the scripts.
#include <cstdint>

#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Utils {

class StuckChecker : public engine::Component {
public:
    enum class StuckHandle { Disable = 0, Destroy = 1, EndGuide = 2 };

    float limitTime = 5;
    int32_t limitTaps = 5;
    StuckHandle stuckHandle = StuckHandle::Disable;
    float startTime = -1;
    int32_t tapTimes = 0;

    // One release of the primary pointer (the UI camera's release, or a test).
    void OnPointerReleased();

    void OnEnable() override;
    void OnDisable() override;

    static void Bind(engine::TypeBuilder<StuckChecker>& b);

private:
    std::uint64_t releaseToken_ = 0;
};

}  // namespace Com::Vossa::Framework::Utils
