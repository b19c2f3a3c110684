// The player executable run as a child process, and its run function in-process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/player/Player.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/LogLines.h"

namespace fs = std::filesystem;
using testsupport::Slurp;

namespace {

struct PlayerRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the shell. A quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs build/bin/player with the arguments; `env` is prefixed to the command (VAR=value ...).
PlayerRun RunPlayerBinary(const std::vector<std::string>& args, const fs::path& scratch, const std::string& env = "") {
    // std::system reports only a status, so the output goes through files. A second run with the
    // same scratch folder overwrites them.
    const fs::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    // env goes in unquoted so that the shell reads it as an assignment; the caller has to quote
    // the value itself.
    std::string cmd = env + " " + Quote(std::string(VOSSA_BINARY_DIR) + "/bin/player");
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >" + Quote(outFile.string()) + " 2>" + Quote(errFile.string());
    const int raw = std::system(cmd.c_str());
    PlayerRun r;
    // system returns a wait status and not the exit code, so it has to be unpacked. Anything but a
    // normal exit gives -1, which no test here expects.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(outFile);
    r.err = Slurp(errFile);
    return r;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

const std::string kDemo = std::string(VOSSA_SOURCE_DIR) + "/examples/demo";
// The packed assets are made by the build, so they lie in the binary tree while the demo itself is
// read from the source tree.
const std::string kDemoPacked = std::string(VOSSA_BINARY_DIR) + "/examples/demo/StreamingAssets";

class PlayerBinary : public testsupport::EngineTest {};

TEST_F(PlayerBinary, RunsTheDemoForThirtyFrames) {
    const fs::path data = root_ / "demo-data";
    const PlayerRun r = RunPlayerBinary({"run", kDemo, "--packed", kDemoPacked, "--frames", "30", "--data", data.string()}, root_);
    EXPECT_EQ(r.status, 0) << r.err;
    // Exit status 0 alone would miss problems that are only logged. Comparing with an empty list
    // makes a failure print the offending lines.
    EXPECT_EQ(testsupport::ErrorAndWarningLines(r.out + r.err), std::vector<std::string>{}) << r.out << r.err;
    EXPECT_TRUE(fs::is_directory(data));
}

TEST_F(PlayerBinary, RunsForSecondsAndInEditorMode) {
    const PlayerRun r = RunPlayerBinary({"run", kDemo, "--packed", kDemoPacked, "--seconds", "0.2", "--editor", "--data", (root_ / "d").string()}, root_);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testsupport::ErrorAndWarningLines(r.out + r.err), std::vector<std::string>{}) << r.out << r.err;
}

TEST_F(PlayerBinary, DefaultsItsDataFolderUnderTheUsersDataHome) {
    const fs::path xdg = root_ / "xdg";
    // There is no --data here, because the default is what is being tested. Pointing XDG_DATA_HOME
    // into the test's folder keeps the run out of the real home folder.
    const PlayerRun r = RunPlayerBinary({"run", kDemo, "--packed", kDemoPacked, "--frames", "1"}, root_, "XDG_DATA_HOME=" + Quote(xdg.string()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(xdg / "vossa" / "demo"));
    // The last part of the default folder is the app folder's name, so a trailing slash must not
    // change it; std::filesystem sees an empty file name after one.
    EXPECT_EQ(engine::DefaultDataFolder(kDemo + "/"), engine::DefaultDataFolder(kDemo));
}

TEST_F(PlayerBinary, HelpDocumentsTheOptions) {
    const PlayerRun r = RunPlayerBinary({"--help"}, root_);
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"run APP", "--data", "--frames", "--seconds", "--editor"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

// The name becomes part of the test's name, so it must be unique and made of characters GoogleTest
// allows there. The args may hold the placeholders BADAPP and NOSCENE.
struct BadRun {
    const char* name;
    std::vector<std::string> args;
    const char* fragment;  // expected in the error line
};

class PlayerErrors : public PlayerBinary, public ::testing::WithParamInterface<BadRun> {};

TEST_P(PlayerErrors, ExitWithStatusTwo) {
    // The second object has a number for a name, which gives "object 1: name" when counted from
    // zero. The other BADAPP cases expect an option error instead, so the options must be checked
    // before the scene.
    WriteAppFile("scene.json", "[{\"name\": \"A\"}, {\"name\": 7}]");
    std::vector<std::string> args;
    // The fixture's folders are not known when the parameter list is built, so the placeholders
    // are replaced here. NOSCENE becomes root_, which has no scene.json directly in it.
    for (std::string a : GetParam().args) {
        if (a == "BADAPP") a = appFolder_.string();
        if (a == "NOSCENE") a = root_.string();
        args.push_back(a);
    }
    // Appended after the case's own arguments, so MissingValue really runs "--frames --data
    // <folder>": an option name must not be taken as the missing value. Likewise NoApp must not
    // take "--data" for the app folder.
    args.push_back("--data");
    args.push_back((root_ / "d").string());
    const PlayerRun r = RunPlayerBinary(args, root_);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().fragment), std::string::npos) << r.err;
}

TEST_F(PlayerBinary, AMissingAppFolderIsOneErrorLine) {
    const PlayerRun r = RunPlayerBinary({"run", "/no/such/app"}, root_);
    EXPECT_EQ(r.status, 2);
    // A user's mistake should give a single line, without a second report of the same failure.
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("/no/such/app"), std::string::npos);
}

TEST_F(PlayerBinary, AMalformedSceneIsOneErrorLine) {
    WriteAppFile("scene.json", "{ not json");
    const PlayerRun r = RunPlayerBinary({"run", appFolder_.string(), "--data", (root_ / "d").string()}, root_);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("not valid JSON"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerErrors,
    ::testing::Values(BadRun{"NoCommand", {}, "usage"}, BadRun{"UnknownCommand", {"play", "x"}, "unknown command"},
                      BadRun{"NoApp", {"run"}, "no app folder"}, BadRun{"UnknownOption", {"run", "BADAPP", "--fast"}, "--fast"},
                      BadRun{"FramesAndSeconds", {"run", "BADAPP", "--frames", "2", "--seconds", "1"}, "exclude"},
                      BadRun{"ZeroFrames", {"run", "BADAPP", "--frames", "0"}, "--frames"},
                      BadRun{"FramesNotANumber", {"run", "BADAPP", "--frames", "2x"}, "--frames"},
                      BadRun{"NegativeSeconds", {"run", "BADAPP", "--seconds", "-1"}, "--seconds"},
                      BadRun{"MissingValue", {"run", "BADAPP", "--frames"}, "needs a value"},
                      BadRun{"AppIsAFile", {"run", VOSSA_SOURCE_DIR "/CMakeLists.txt"}, "not a folder"},
                      BadRun{"NoSceneFile", {"run", "NOSCENE"}, "no scene.json"},
                      BadRun{"BadObjectInScene", {"run", "BADAPP"}, "object 1: name"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- in-process: the engine's way of quitting at the last frame ----

std::vector<std::string> journal;

// Writes its lifecycle calls to the global journal, which outlives the component. Update only
// counts, so the journal stays short and the total appears when the quit arrives.
class QuitProbe : public engine::Component {
public:
    void Start() override { journal.push_back("Start"); }
    void Update() override { ++updates; }
    void OnApplicationQuit() override { journal.push_back("Quit after " + std::to_string(updates) + " updates"); }
    void OnDestroy() override { journal.push_back("OnDestroy"); }
    // AsComponent, together with the registered name, lets a scene file create this class by
    // writing "PlayerTest.QuitProbe" as a component type.
    static void Bind(engine::TypeBuilder<QuitProbe>& b) { b.Base<engine::Component>().AsComponent(); }

private:
    int updates = 0;
};

void RegisterQuitProbe() {
    // The registry belongs to the process, so the type must be registered once even if the test is
    // repeated in the same run.
    static std::once_flag once;
    std::call_once(once, [] { engine::Register<QuitProbe>("PlayerTest.QuitProbe"); });
}

TEST_F(PlayerBinary, AFailingStartHookStopsTheStartWithItsMessage) {
    // Hooks stay registered for the process: this one only acts on apps that ask for it.
    static const bool added = [] {
        // A hook returns true to let the start go on, or fills in *error and returns false to stop
        // it. The static initializer around this call keeps the hook from being added twice.
        engine::Engine::AddAppStartHook([](const engine::AppSettings& s, std::string* error) {
            // The marker file is written by this test alone, so the hook lets the other in-process
            // runs through.
            if (!fs::exists(s.appFolder / "fail-start")) return true;
            *error = "host.json: bad device";
            return false;
        });
        return true;
    }();
    ASSERT_TRUE(added);
    // An empty scene is valid, which leaves the hook as the reason for the failed start.
    WriteAppFile("scene.json", "[]");
    WriteAppFile("fail-start", "");
    std::ostringstream out, err;
    EXPECT_EQ(engine::RunPlayer({"run", appFolder_.string(), "--frames", "1", "--data", dataFolder_.string()}, out, err), 2);
    // Compared in full: the hook's text appears unchanged after the player's prefix, on one line.
    EXPECT_EQ(err.str(), "player: error: host.json: bad device\n");
}

TEST_F(PlayerBinary, QuitsTheEnginesWayAtTheLastFrame) {
    RegisterQuitProbe();
    // The unknown second component must not stop the run; the status below is still 0 and the
    // probe beside it works.
    WriteAppFile("scene.json", R"([{"name": "GameManager", "components": [
        {"type": "PlayerTest.QuitProbe"}, {"type": "No.Such.Type"}]}])");
    journal.clear();
    std::ostringstream out, err;
    const int status = engine::RunPlayer({"run", appFolder_.string(), "--frames", "3", "--data", dataFolder_.string()}, out, err);
    EXPECT_EQ(status, 0) << err.str();
    // Three frames give three updates, and the quit message reaches the component before it is
    // destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"Start", "Quit after 3 updates", "OnDestroy"}));
    // Both are static and are read after RunPlayer has returned, so the final frame count and the
    // quit flag must survive the shutdown.
    EXPECT_EQ(engine::Time::frameCount(), 3);
    EXPECT_TRUE(engine::Engine::HasQuit());
}

}  // namespace
