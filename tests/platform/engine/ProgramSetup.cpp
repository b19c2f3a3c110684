// The engine's tests: its types.
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    engine::RegisterTypes();
});

}  // namespace
