// The content room's tests: see ProgramSetup.h.
#include "support/ProgramSetup.h"

#include "content/ProgramSetup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup(contenttest::SetUpProgram);

}  // namespace
