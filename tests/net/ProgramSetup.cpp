// The network room's tests: see ProgramSetup.h; and the scripts' way to the network manager.
#include "support/ProgramSetup.h"

#include "net/NetTestSupport.h"
#include "net/ProgramSetup.h"
#include "platform/engine/TypeBuilder.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    nettest::SetUpProgram();
    engine::Register<nettest::ScriptLookup>("Com.Vossa.Framework.Utils.ioo");
});

}  // namespace
