// Core's tests: see ProgramSetup.h.
#include "support/ProgramSetup.h"

#include "core/ProgramSetup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup(coretest::SetUpProgram);

}  // namespace
