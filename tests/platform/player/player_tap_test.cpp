// The player's --tap option presses a named object through the UI camera at a given frame.
#include <sstream>

#include "platform/player/Player.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

namespace {

class PlayerTap : public testsupport::EngineTest {};

TEST_F(PlayerTap, PressesTheNamedButtonAtItsFrame) {
    // The button's click sends "PlayOnClick"; a sound-less scene just proves the tap arrived.
    WriteAppFile("scene.json", R"([
      {"name": "UI", "children": [{"name": "Camera", "components": [{"type": "UICamera"}]},
                                  {"name": "Btn", "components": [{"type": "UIButton"}]}]}
    ])");
    struct Case {
        const char* tap;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"UI/Btn@3", 0, "player: tap UI/Btn at frame 3"},
        {"Nobody@2", 0, "player: tap Nobody at frame 2: no such active object"},
        {"UI/Btn@0", 2, "--tap needs NAME@FRAME"},
        {"UI/Btn", 2, "--tap needs NAME@FRAME"},
    };
    for (const Case& c : cases) {
        testsupport::ConsoleCapture console;
        std::ostringstream out, err;
        const int status = engine::RunPlayer({"run", appFolder_.string(), "--data", dataFolder_.string(), "--frames", "4", "--tap", c.tap}, out, err);
        EXPECT_EQ(status, c.status) << c.tap;
        EXPECT_TRUE(console.Contains(c.line) || err.str().find(c.line) != std::string::npos) << c.tap << ": " << err.str();
    }
    std::ostringstream out, err;
    engine::RunPlayer({"--help"}, out, err);
    EXPECT_NE(out.str().find("--tap NAME@FRAME"), std::string::npos);
}

}  // namespace
