// The program's set-up: every room's types registered once, however often it is called.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "app/RegisterTypes.h"
#include "app/Setup.h"
#include "platform/engine/TypeRegistry.h"

namespace {

namespace App = Com::Vossa::Framework::App;

TEST(ProgramSetup, LaterCallsChangeNothing) {
    const auto& registry = engine::TypeRegistry::Global();
    const std::vector<const engine::TypeInfo*> types = registry.Types();
    const std::size_t enums = registry.Enums().size();
    // The test program's environment has run it already.
    ASSERT_NE(registry.Find("Com.Vossa.Framework.Manager.GameManager"), nullptr);
    EXPECT_NO_THROW(App::Setup());
    EXPECT_NO_THROW(App::RegisterAllTypes());
    EXPECT_NO_THROW(App::RegisterTypes());
    EXPECT_EQ(registry.Types(), types);
    EXPECT_EQ(registry.Enums().size(), enums);
}

}  // namespace
