#pragma once
// What the content room's test program registers first, and so do the programs of the rooms above
// it: core's and the network room's, then the content room's types.
#include "content/RegisterTypes.h"
#include "net/ProgramSetup.h"

namespace contenttest {

inline void SetUpProgram() {
    nettest::SetUpProgram();
    Com::Vossa::Framework::Content::RegisterTypes();
}

}  // namespace contenttest
