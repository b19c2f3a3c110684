// The player's tests: the types of the engine and the toolkit.
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"
#include "platform/toolkit/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    engine::RegisterTypes();
    toolkit::RegisterTypes();
});

}  // namespace
