// The demo app run by the player binary against its loopback peers, in packed and editor mode: the
// run must log no error or warning line, and the scripts must reach the game server, hear its echo,
// sign in as a guest of the account service and apply the hot update (packed) or find the content
// current (editor). A demo whose script is
// broken is caught by the same check.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/LogLines.h"
#include "support/Peers.h"

namespace {

namespace fs = std::filesystem;

// Runs the built player as a shell command and judges it by its exit status and log. SetUp starts
// a game server, a content server and an account service; Play puts their port and URLs into the
// player's environment, and the tests search the captured output. Texts that go into a shell
// command pass through Quote, which wraps them in single quotes and closes, escapes and reopens
// them around an inner one: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The peers are started anew for each test. They are separate processes, so what the player did
// can only be seen in its log.
class DemoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.ok());
        // The peer is given no port; it reports the one it uses, which ReadPort fetches, and
        // anything not above 0 ends the set-up.
        game_ = std::make_unique<testsupport::PeerProcess>(
            std::vector<std::string>{"/usr/bin/python3", testsupport::PeerScript("game_peer.py"), "--echo"});
        gamePort_ = game_->ReadPort();
        ASSERT_GT(gamePort_, 0);
        // The demo's own content server: its update built with the bundle tool, served by nginx.
        updateDir_ = scratch_.path() / "update-server";
        // The server ends with this process should the test die before TearDown.
        const std::string start = "VOSSA_UPDATE_SERVER_OWNER=" + std::to_string(getpid()) + " VOSSA_BUNDLETOOL=" + Quote(std::string(VOSSA_BINARY_DIR) + "/bin/bundletool") + " bash " +
                                  Quote(std::string(VOSSA_SOURCE_DIR) + "/examples/demo/update_server.sh") + " start " +
                                  Quote(updateDir_.string());
        // The start script has to succeed before the url file in its folder is read. Line ends are
        // then cut from the text, or they would become part of the address handed to the player.
        ASSERT_EQ(std::system(start.c_str()), 0);
        updateUrl_ = testsupport::Slurp(updateDir_ / "url");
        while (!updateUrl_.empty() && updateUrl_.back() == '\n') updateUrl_.pop_back();
        // The demo's account service, where it signs in as a guest.
        accountDir_ = scratch_.path() / "account-service";
        // Works like the content server, with a folder and a url file of its own; the player also
        // needs the ca.pem from this folder.
        const std::string account = "VOSSA_ACCOUNT_SERVICE_OWNER=" + std::to_string(getpid()) + " bash " +
                                    Quote(std::string(VOSSA_SOURCE_DIR) + "/examples/demo/account_service.sh") + " start " +
                                    Quote(accountDir_.string());
        ASSERT_EQ(std::system(account.c_str()), 0);
        accountUrl_ = testsupport::Slurp(accountDir_ / "url");
        while (!accountUrl_.empty() && accountUrl_.back() == '\n') accountUrl_.pop_back();
    }
    // gtest runs this even when SetUp broke off half way, so the results of the stop commands are
    // not checked.
    void TearDown() override {
        const std::string stop = "bash " + Quote(std::string(VOSSA_SOURCE_DIR) + "/examples/demo/update_server.sh") + " stop " +
                                 Quote(updateDir_.string());
        std::system(stop.c_str());
        const std::string stopAccount = "bash " + Quote(std::string(VOSSA_SOURCE_DIR) + "/examples/demo/account_service.sh") +
                                        " stop " + Quote(accountDir_.string());
        std::system(stopAccount.c_str());
        game_.reset();
    }

    // A status of -1 means that the player did not end by itself, for example because a signal
    // killed it. The log holds standard output and standard error together.
    struct PlayRun {
        int status = -1;
        std::string log;
    };
    // Appends the caller's arguments to a fixed command. A run that sets neither --seconds nor
    // --frames is ended after 4 seconds; without that a plain run would have no limit.
    PlayRun Play(const fs::path& app, const std::vector<std::string>& extra) {
        const fs::path out = scratch_.path() / "player.log";
        // Assignments in front of a command hold for that command alone, so the test's own
        // environment stays as it is.
        std::string cmd = "VOSSA_DEMO_ACCOUNT_URL=" + Quote(accountUrl_) + " VOSSA_DEMO_ACCOUNT_CA=" +
                          Quote((accountDir_ / "ca.pem").string()) + " VOSSA_DEMO_GAME_PORT=" + std::to_string(gamePort_) + " VOSSA_DEMO_UPDATE_URL=" + Quote(updateUrl_) + " " +
                          Quote(std::string(VOSSA_BINARY_DIR) + "/bin/player") + " run " + Quote(app.string()) + " --packed " +
                          Quote(std::string(VOSSA_BINARY_DIR) + "/examples/demo/StreamingAssets") + " --data " +
                          Quote((scratch_.path() / ("data" + std::to_string(++runs_))).string());
        // Taps name frames, so a run that taps counts frames: a slow build still reaches its taps.
        if (std::find(extra.begin(), extra.end(), "--seconds") == extra.end() &&
            std::find(extra.begin(), extra.end(), "--frames") == extra.end())
            cmd += " --seconds 4";
        // The quotes are needed: object paths such as SDKLoginPage(Clone) contain parentheses,
        // which the shell would take as syntax.
        for (const auto& a : extra) cmd += " " + Quote(a);
        // The file is replaced on each run. Standard error is joined after the redirection, so it
        // lands in the file too.
        cmd += " >" + Quote(out.string()) + " 2>&1";
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status and not the exit code: a player that exits with 3
        // gives 768, from which WEXITSTATUS takes the 3.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::Slurp(out)};
    }

    // Declared before the peer's handle and so destroyed after it, which keeps the folder in place
    // until the peer is gone.
    testsupport::TempFolder scratch_{"demo-player"};
    std::unique_ptr<testsupport::PeerProcess> game_;
    int gamePort_ = 0;
    fs::path updateDir_;
    std::string updateUrl_;
    fs::path accountDir_;
    std::string accountUrl_;
    // Numbers the data folders: the first run of a test uses data1, the next data2, so content
    // that one run downloaded cannot make the next find itself up to date.
    int runs_ = 0;
};

TEST_F(DemoPlayerTest, BothModesRunCleanAndReachTheirPeers) {
    const fs::path demo = fs::path(VOSSA_SOURCE_DIR) / "examples/demo";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> lines;  // each logged at least once
    };
    // Expected in both modes, since the network part of the demo does not depend on where the
    // scripts come from.
    const std::vector<std::string> network = {
        "LUA: demo: connected, sending message 1000",
        "LUA: demo: game server replied to 1000 with message 1001: echo: hello from the demo",
        "LUA: demo: payload of 28 bytes ciphered to 32 and back: 7 123456 2.5 hello payload",
        "LUA: demo: game server port open: true",
        "LUA: demo: on-demand download complete, exists: true",
        "LUA: demo: timer manager ticks every 1 s",
    };
    // Puts the common lines in front of those of one mode. The order has no effect here, as each
    // line is searched from the start of the log. The sign-in line stops before the account id,
    // which is not fixed.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), network.begin(), network.end());
        more.insert(more.begin(), "GameManager.InitLua finished!");
        more.insert(more.begin(), "LUA: demo: signed in as a guest, account id ");
        return more;
    };
    const Case cases[] = {
        {"packed", {}, with({"LUA: demo: update check: 8 file(s)", "LUA: demo: update finished",
                             "LUA: demo: News from the content server: this text arrived with the hot update."})},
        {"editor", {"--editor"}, with({"LUA: demo: the content is up to date"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlayRun run = Play(demo, c.args);
        EXPECT_EQ(run.status, 0) << run.log;
        // Compared with an empty list instead of asking for empty(), so that a failure prints the
        // offending lines.
        EXPECT_EQ(testsupport::ErrorAndWarningLines(run.log), std::vector<std::string>{}) << run.log;
        for (const auto& line : c.lines) EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
    }
}

TEST_F(DemoPlayerTest, ATapOnTheModelPlaysItsMotionAndReportsItsEventsInOrder) {
    // The tap is given as name@frame. Falling on frame 40 of 120, it leaves 80 frames for the
    // motion to play out and report its end.
    const PlayRun run = Play(fs::path(VOSSA_SOURCE_DIR) / "examples/demo", {"--frames", "120", "--tap", "HaruTouch@40"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(testsupport::ErrorAndWarningLines(run.log), std::vector<std::string>{}) << run.log;
    // Marks where the next search starts. Moving it past each hit enforces the order: a line that
    // occurs only before its predecessor is not found.
    std::size_t at = 0;
    for (const char* line : {"LUA: demo: model layer opened DemoModelLayer", "player: tap HaruTouch at frame 40", "LUA: demo: model tapped on its body",
                             "Start motion : mtn/tap_body.mtn  voice : live2d/haru_tap.wav.bytes", "LUA: demo: model motion started tap_body 0",
                             "LUA: demo: model tap motion begins", "LUA: demo: model expression started smile", "LUA: demo: model tap motion done",
                             "LUA: demo: model motion ended tap_body"}) {
        const std::size_t found = run.log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (in this order)\n" << run.log;
        at = found + 1;
    }
}

TEST_F(DemoPlayerTest, TapsRegisterAndLogInThroughTheAccountPages) {
    // The common start of the page's paths, with the slash at its end, so that the names of the
    // controls can be added directly.
    const std::string page = "SDKMain/MountPoint/SDKRegisterPageByEmail(Clone)/";
    // A typed text is given as path=text@frame. The mail address has an @ of its own, so the frame
    // is what follows the last one. The frames rise in the order a player would act: the fields
    // are filled before the submit at 74, and the gap up to 110 leaves time for the registration
    // to be answered before the login page is opened.
    const std::vector<std::string> taps = {
        "--frames", "180",
        "--tap", "SDKMain/main/btnRegister@60",
        "--type", page + "inputEmail=demo@example.com@62",
        "--type", page + "inputPassword=demo-pass-1@64",
        "--type", page + "inputPasswordConfim=demo-pass-1@66",
        "--type", page + "realNamePanel/inputRealname=Demo Player@68",
        "--type", page + "realNamePanel/inputIDCardNumber=11010519491231002X@70",
        "--tap", page + "toggleAgreement@72",
        "--tap", page + "btnSubmit@74",
        "--tap", "SDKMain/main/btnVossaLogin@110",
        "--tap", "SDKMain/MountPoint/SDKLoginPage(Clone)/btnLogin@115",
    };
    const PlayRun run = Play(fs::path(VOSSA_SOURCE_DIR) / "examples/demo", taps);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(testsupport::ErrorAndWarningLines(run.log), std::vector<std::string>{}) << run.log;
    const std::string paged = "LUA: demo: signed in through the account page, account id ";
    // The first sign-in line belongs to the registration. The later search starts one character
    // behind it, or it would find the same line again and pass without a login.
    const size_t registered = run.log.find(paged);
    ASSERT_NE(registered, std::string::npos) << run.log;
    // Shows that the login button was really tapped, which ties the second sign-in to that page.
    EXPECT_NE(run.log.find("player: tap SDKMain/MountPoint/SDKLoginPage(Clone)/btnLogin at frame 115"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(paged, registered + 1), std::string::npos) << "the login page's own login\n" << run.log;
    EXPECT_EQ(run.log.find("demo-pass-1"), std::string::npos) << "a typed password is never printed";
}

TEST_F(DemoPlayerTest, ABrokenMainScriptIsAnErrorLine) {
    // The demo with a syntax error appended to its main script, run from its scripts (editor mode).
    const fs::path app = scratch_.path() / "demo";
    // Works on a copy in the scratch folder, so the demo in the source tree keeps its working
    // script.
    fs::copy(fs::path(VOSSA_SOURCE_DIR) / "examples/demo", app, fs::copy_options::recursive);
    // The old text is read in full before Put writes the file. The line break in front keeps the
    // broken text off the script's last line.
    testsupport::Put(app / "Lua/game/Main.lua", testsupport::Slurp(app / "Lua/game/Main.lua") + "\nthis is not lua\n");
    const PlayRun run = Play(app, {"--editor"});
    EXPECT_EQ(run.status, 0) << "the player itself runs on";
    // Also guards the other tests here: their demand for no error lines is only worth something if
    // a broken script does produce one.
    EXPECT_FALSE(testsupport::ErrorAndWarningLines(run.log).empty()) << run.log;
}

}  // namespace
