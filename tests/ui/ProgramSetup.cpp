// The UI room's tests: see ProgramSetup.h.
#include "support/ProgramSetup.h"

#include "ui/ProgramSetup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] { uitest::SetUpProgram(); });

}  // namespace
