/*
 * Translates a push type into its preference key through KeyOf, which both accessors share, and
 * registers them with the type builder.
 */
#include "sdk/Global_Data.h"

#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/TypeBuilder.h"
#include "sdk/SDKTypes.h"

namespace Com::Vossa::Framework::Manager {

namespace {

// Null marks an unknown type; both callers test for it before touching the store.
const char* KeyOf(int32_t pType) {
    switch (pType) {
        case PushStoreState::DayPushStateKey: return Global_Data::kDayKey;
        case PushStoreState::NightPushStateKey: return Global_Data::kNightKey;
        default: return nullptr;
    }
}

}  // namespace

void Global_Data::setPushState(int32_t pType, int32_t pOpenState) {
    // Reducing 5 or -1 to 1 keeps stored states apart from the -1 that getPushState returns for a
    // key never written.
    if (const char* key = KeyOf(pType)) engine::PlayerPrefs::SetInt(key, pOpenState != 0 ? 1 : 0);
}

int32_t Global_Data::getPushState(int32_t pType) {
    const char* key = KeyOf(pType);
    return key ? engine::PlayerPrefs::GetInt(key, -1) : 0;
}

void Global_Data::Bind(engine::TypeBuilder<Global_Data>& b) {
    b.StaticMethod("setPushState", &Global_Data::setPushState).StaticMethod("getPushState", &Global_Data::getPushState);
}

}  // namespace Com::Vossa::Framework::Manager
