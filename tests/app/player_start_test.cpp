// The player's app start with the host: host.json is read as the app starts, and a bad one refuses the app.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/host/HostTest.h"
#include "platform/player/Player.h"

namespace {

class PlayerStartTest : public hosttest::HostTest {};

TEST_F(PlayerStartTest, ThePlayerRefusesAnAppWithABadHostJson) {
    WriteAppFile("scene.json", "[]");
    WriteAppFile("host.json", R"({"debuggable": "yes"})");
    std::ostringstream out, err;
    const int status = engine::RunPlayer({"run", appFolder_.string(), "--data", dataFolder_.string(), "--frames", "1"}, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("host.json"), std::string::npos) << err.str();

    WriteAppFile("host.json", R"({"debuggable": true})");
    std::ostringstream out2, err2;
    EXPECT_EQ(engine::RunPlayer({"run", appFolder_.string(), "--data", dataFolder_.string(), "--frames", "1"}, out2, err2), 0)
        << err2.str();
    EXPECT_EQ(activity().CallBool("isApkDebugable"), true) << "the player's app start read host.json";
}

}  // namespace
