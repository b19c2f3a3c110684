#pragma once
// What core's test program registers first, and so do the programs of the rooms above it: the types
// of the rooms core stands on and its own, in their order, and host.json read at every app start.
#include "core/RegisterTypes.h"
#include "platform/engine/RegisterTypes.h"
#include "platform/host/Activity.h"
#include "platform/toolkit/RegisterTypes.h"

namespace coretest {

inline void SetUpProgram() {
    engine::RegisterTypes();
    toolkit::RegisterTypes();
    Com::Vossa::Framework::Core::RegisterTypes();
    host::InstallAppStartHook();
}

}  // namespace coretest
