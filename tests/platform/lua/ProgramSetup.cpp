// The script runtime's tests: the engine's types (the suites bind their own).
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    engine::RegisterTypes();
});

}  // namespace
