#pragma once
// What the content room's test program registers first, and so do the programs of the rooms above
// it: core's, then the content room's types.
#include "content/RegisterTypes.h"
#include "core/ProgramSetup.h"

namespace contenttest {

inline void SetUpProgram() {
    coretest::SetUpProgram();
    Com::Vossa::Framework::Content::RegisterTypes();
}

}  // namespace contenttest
