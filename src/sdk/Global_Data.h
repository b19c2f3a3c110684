#pragma once
// The player's two push-notification settings, kept in the engine's preference store under
// "DayPushState" and "NightPushState" (no application prefix). Types and states: PushStoreState.
#include <cstdint>

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class Global_Data {
public:
    static constexpr const char* kDayKey = "DayPushState";
    static constexpr const char* kNightKey = "NightPushState";

    // Stores 1 for a non-zero pOpenState, 0 otherwise; a type other than the two is ignored.
    static void setPushState(int32_t pType, int32_t pOpenState);
    // The stored value, -1 when never written; 0 for a type other than the two.
    static int32_t getPushState(int32_t pType);

    static void Bind(engine::TypeBuilder<Global_Data>& b);
};

}  // namespace Com::Vossa::Framework::Manager
