// Compiled into every test program (see tests/CMakeLists.txt): the program's one-time set-up runs
// before the first test, as a program's main runs it.
#include <gtest/gtest.h>

#include "app/Setup.h"

namespace {

class ProgramSetup : public ::testing::Environment {
public:
    void SetUp() override { Com::Vossa::Framework::App::Setup(); }
};

// gtest's main owns the program; a global environment is how a test program adds to its start.
::testing::Environment* const kProgramSetup = ::testing::AddGlobalTestEnvironment(new ProgramSetup);

}  // namespace
