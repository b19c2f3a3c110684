// The model runtime's tests: the engine's types.
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] { engine::RegisterTypes(); });

}  // namespace
