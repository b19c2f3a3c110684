// The SDK room's tests: the UI room's set-up (the scripts reach the UI manager through the lookup
// registered under ioo's name), then the account client's and the SDK room's types.
#include "support/ProgramSetup.h"

#include "account/RegisterTypes.h"
#include "sdk/RegisterTypes.h"
#include "ui/ProgramSetup.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    uitest::SetUpProgram();
    ::Vossa::EngineSDK::RegisterTypes();
    Com::Vossa::Framework::Sdk::RegisterTypes();
});

}  // namespace
