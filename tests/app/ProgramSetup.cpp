// The app's tests set up as the apps do.
#include "support/ProgramSetup.h"

#include "app/Setup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    Com::Vossa::Framework::App::Setup();
});

}  // namespace
