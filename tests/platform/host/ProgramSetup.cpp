// The host's tests: the engine's types, and host.json read at every app start.
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"
#include "platform/host/Activity.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    engine::RegisterTypes();
    host::InstallAppStartHook();
});

}  // namespace
