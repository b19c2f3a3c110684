// The bundle tool's tests read what it writes back through the framework, set up as the player sets it up.
#include "support/ProgramSetup.h"

#include "app/Setup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    Com::Vossa::Framework::App::Setup();
});

}  // namespace
