#pragma once
// What the network room's test program registers first, and so do the programs of the rooms above
// it: core's, then the network room's types.
#include "core/ProgramSetup.h"
#include "net/RegisterTypes.h"

namespace nettest {

inline void SetUpProgram() {
    coretest::SetUpProgram();
    Com::Vossa::Framework::Net::RegisterTypes();
}

}  // namespace nettest
