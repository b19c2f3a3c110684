// The toolkit's tests: the engine's types and its own.
#include "support/ProgramSetup.h"

#include "platform/engine/RegisterTypes.h"
#include "platform/toolkit/RegisterTypes.h"

namespace {

::testing::Environment* const kSetup = testsupport::AddProgramSetup([] {
    engine::RegisterTypes();
    toolkit::RegisterTypes();
});

}  // namespace
