#pragma once
// The host tests of core and the rooms above it: a fresh host activity (HostTest), and the
// configuration and the user id at their defaults before and after.
#include "core/Const.h"
#include "core/GameConfig.h"
#include "platform/host/HostTest.h"

namespace hosttest {

class CoreHostTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        Fresh();
        HostTest::TearDown();
    }
    static void Fresh() {
        GameConfig::ResetToDefaults(false);
        Com::Vossa::Framework::Utils::Const::UserId.clear();
    }
};

}  // namespace hosttest
