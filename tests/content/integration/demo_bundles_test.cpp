// The demo app as the build leaves it: outside editor mode its scripts boot from the enciphered
// script bundles the build packs (build/examples/demo/StreamingAssets), with the Lua/ sources out of reach.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;

class DemoBundles : public testsupport::EngineTest {};

TEST_F(DemoBundles, PlayerBootsTheDemoFromItsBundles) {
    const fs::path demo = fs::path(VOSSA_SOURCE_DIR) / "examples/demo";
    const fs::path packed = fs::path(VOSSA_BINARY_DIR) / "examples/demo/StreamingAssets";
    ASSERT_TRUE(fs::exists(packed / "lua/sys/init.lua.bytes")) << "the build makes the demo's bundles (target demo_bundles)";
    // A copy without its script sources: whatever runs came from the bundles.
    const fs::path app = root_ / "demo";
    fs::copy(demo, app, fs::copy_options::recursive);
    fs::remove_all(app / "Lua");
    const fs::path log = root_ / "player.log";
    const std::string command = std::string(VOSSA_BINARY_DIR) + "/bin/player run " + app.string() + " --packed " + packed.string() + " --frames 5 --data " +
                                (root_ / "data").string() + " > " + log.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = testsupport::Slurp(log);
    EXPECT_NE(text.find("LUA: demo: scripts are running, config demo"), std::string::npos) << text;
    EXPECT_NE(text.find("LUA: demo: quit after"), std::string::npos) << text;
    EXPECT_EQ(text.find(" error "), std::string::npos) << text;
}

}  // namespace
