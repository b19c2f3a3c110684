// The account client's tests: the network room's set-up, then the account client's types.
#include "support/ProgramSetup.h"

#include "account/RegisterTypes.h"
#include "net/ProgramSetup.h"
#include "platform/uikit/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    nettest::SetUpProgram();
    uikit::RegisterTypes();
    ::Vossa::EngineSDK::RegisterTypes();
});

}  // namespace
