/*
 * Checks console logging from the call to the printed line and on to the launch log file. Most
 * tests hold a ConsoleCapture while they log, then take the captured lines apart or rebuild the
 * expected file from them. The logging switches are process-wide, so the fixture puts them back
 * after each of its tests. The time zone is shared in the same way, and the tests that change it
 * call tzset() so that the change takes effect.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/CompositeFormat.h"
#include "core/Debugger.h"
#include "core/LaunchLog.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "support/Peers.h"

using Com::Vossa::Framework::Manager::LaunchLog;
using Com::Vossa::Framework::Utils::TryCompositeFormat;
using testsupport::ConsoleCapture;

using testsupport::RunCommand;

namespace {

// The message part of a console line: after "yyyy-MM-dd HH:mm:ss <word> ".
std::string MessageOf(const std::string& line, const std::string& word) {
    // The time stamp is 19 characters long, so in a "log" line the marker takes 5 more and the
    // message starts at 24. A line of another shape is returned whole inside the error text, so a
    // failed comparison shows it.
    const std::string marker = " " + word + " ";
    if (line.size() < 19 + marker.size() || line.compare(19, marker.size(), marker) != 0) return "<bad line: " + line + ">";
    return line.substr(19 + marker.size());
}

// Leaves the state of a process without a game manager, in which ordinary lines print, for
// whichever test runs next.
class DebuggerTest : public ::testing::Test {
protected:
    void TearDown() override {
        Debugger::SetGameManagerExists(false);
        Debugger::SetFullLogging(false);
    }
};

}  // namespace

TEST_F(DebuggerTest, GateFollowsGameManagerAndSwitches) {
    struct Case {
        bool gameManager, forceLog, logAnyway, prints;
    };
    // An ordinary line is held back in just one situation: the game manager exists and neither
    // forceLog nor logAnyway is set.
    const Case cases[] = {
        {false, false, false, true},  // before the game manager exists every line prints
        {true, false, false, false}, {true, false, true, true}, {true, true, false, true}, {false, true, true, true},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the counts below cover this case's lines alone.
        ConsoleCapture capture;
        Debugger::SetGameManagerExists(c.gameManager);
        Debugger::SetFullLogging(c.forceLog);
        Debugger::Log("gate", c.logAnyway);
        Debugger::LogWarning("always warning");
        Debugger::LogError("always error");
        auto lines = capture.Lines();
        // Warnings and errors ignore the gate, so two lines are certain and the ordinary one makes
        // three. That is why the later checks index from the end.
        ASSERT_EQ(lines.size(), c.prints ? 3u : 2u) << c.gameManager << c.forceLog << c.logAnyway;
        if (c.prints) {
            EXPECT_EQ(MessageOf(lines[0].text, "log"), "gate");
            EXPECT_EQ(lines[0].type, engine::LogType::Log);
        }
        EXPECT_EQ(MessageOf(lines[lines.size() - 2].text, "warning"), "always warning");
        EXPECT_EQ(lines[lines.size() - 2].type, engine::LogType::Warning);
        EXPECT_EQ(MessageOf(lines.back().text, "error"), "always error");
        EXPECT_EQ(lines.back().type, engine::LogType::Error);
    }
}

TEST_F(DebuggerTest, CompositeFormatting) {
    ConsoleCapture capture;
    Debugger::LogError("a {0} b", 5);
    Debugger::LogError("a {0} b");                    // no values: printed unchanged
    Debugger::LogWarning("{0}{1} {0}", "x", 2.5);
    Debugger::LogWarning("{{literal}} {0}", true);
    Debugger::LogWarning("json {\"k\": {0}}", 1);     // braces that are no format: raw text and values
    Debugger::LogWarning("bad index {3}", "v");
    // The bool before the values is the logAnyway switch, not a value, so {0} is 99.0, printed as
    // "99".
    Debugger::Log("double {0}", true, 99.0);
    auto t = capture.Texts();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(MessageOf(t[0], "error"), "a 5 b");
    EXPECT_EQ(MessageOf(t[1], "error"), "a {0} b");
    EXPECT_EQ(MessageOf(t[2], "warning"), "x2.5 x");
    // Doubled braces shrink to single ones, and a bool prints with a capital letter.
    EXPECT_EQ(MessageOf(t[3], "warning"), "{literal} True");
    EXPECT_EQ(MessageOf(t[4], "warning"), "json {\"k\": {0}} 1");
    EXPECT_EQ(MessageOf(t[5], "warning"), "bad index {3} v");
    EXPECT_EQ(MessageOf(t[6], "log"), "double 99");
}

TEST(CompositeFormat, RejectsWhatIsNoFormat) {
    const std::array<std::string, 2> args{"A", "B"};
    struct Case {
        const char* format;
        const char* expected;  // nullptr: not a format
    };
    // The number after the comma is a width: {1,3} pads "B" on the left to 3 characters, {0,-3}
    // pads "A" on the right. A format such as D2 has no effect on text. An index past the two
    // arguments, a lone brace or a name instead of a number rejects the whole string.
    const Case cases[] = {
        {"{0}-{1}", "A-B"}, {"{1,3}|{0,-3}|", "  B|A  |"}, {"{0:D2}", "A"}, {"}}{{", "}{"},
        {"{2}", nullptr},   {"{", nullptr},              {"}", nullptr},   {"{x}", nullptr}, {"{-1}", nullptr},
        {"{0", nullptr},
    };
    for (const auto& c : cases) {
        auto out = TryCompositeFormat(c.format, args);
        if (c.expected) {
            // Stops the test here, because reading an empty optional on the next line would be
            // undefined.
            ASSERT_TRUE(out.has_value()) << c.format;
            EXPECT_EQ(*out, c.expected) << c.format;
        } else {
            EXPECT_FALSE(out.has_value()) << c.format;
        }
    }
}

TEST_F(DebuggerTest, ConsoleLineMatchesIndependentFormatterUnderFixedZone) {
    const char* zone = "Asia/Kathmandu";  // +05:45: a wrong offset shows in the minutes
    const char* old = std::getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TZ", zone, 1);
    tzset();
    ConsoleCapture capture;
    // The clock may tick while the line is logged, so the times on both sides are kept and either
    // one may match.
    std::time_t before = std::time(nullptr);
    Debugger::LogWarning("WriteMessage failed because not connected.");
    std::time_t after = std::time(nullptr);
    // The zone is restored before the checks, so a failing assertion cannot leave it changed for
    // later tests.
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    auto t = capture.Texts();
    ASSERT_EQ(t.size(), 1u);
    std::string expectedBefore = RunCommand("TZ=" + std::string(zone) + " date -d @" + std::to_string(before) + " '+%Y-%m-%d %H:%M:%S'");
    std::string expectedAfter = RunCommand("TZ=" + std::string(zone) + " date -d @" + std::to_string(after) + " '+%Y-%m-%d %H:%M:%S'");
    const std::string suffix = " warning WriteMessage failed because not connected.";
    EXPECT_TRUE(t[0] == expectedBefore + suffix || t[0] == expectedAfter + suffix) << t[0] << " vs " << expectedBefore;
}

TEST_F(DebuggerTest, LaunchLogKeepsMainThreadLinesWithBom) {
    const testsupport::TempFolder folder("launchlog");
    const std::filesystem::path dir = folder.path();
    ConsoleCapture capture;

    std::string path = LaunchLog::Open(dir.string(), false);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), dir / "log");
    EXPECT_EQ(path, LaunchLog::Path());
    Debugger::LogWarning("main {0}", "héllo ✓");
    std::thread worker([] { Debugger::LogWarning("from a worker"); });
    // Joined before the next line is logged, so the order of the captured lines is fixed.
    worker.join();
    Debugger::LogError("last");
    LaunchLog::Close();
    Debugger::LogError("after close");

    EXPECT_TRUE(capture.Contains("from a worker"));  // the console hears every thread

    std::string content = testsupport::Slurp(path);
    ASSERT_GE(content.size(), 3u);
    EXPECT_EQ(content.substr(0, 3), "\xEF\xBB\xBF");
    // The expected file is built from the console's own lines, which spares the test from guessing
    // their time stamps.
    auto lines = capture.Texts();
    // Records: type name, ": ", the console line, two line ends.
    std::string expected = "\xEF\xBB\xBF";
    for (const auto& l : lines) {
        // The path line is logged before the file is subscribed; worker lines never reach it.
        if (l.find("game log path:") != std::string::npos || l.find("from a worker") != std::string::npos ||
            l.find("after close") != std::string::npos)
            continue;
        // The word after the 19-character stamp gives the record's type name.
        std::string type = l.find(" warning ") == 19 ? "Warning" : l.find(" error ") == 19 ? "Error" : "Log";
        expected += type + ": " + l + "\n\n";
    }
    EXPECT_EQ(content, expected);
    EXPECT_NE(content.find("héllo ✓"), std::string::npos);

    // A second launch in the same second appends to the same file, without a second mark.
    if (LaunchLog::FileNameFor(std::time(nullptr)) == std::filesystem::path(path).filename().string()) {
        // Checked only if the clock still shows the same second, since the file name is made from
        // it. A last mark at position 0 proves that there is just one.
        LaunchLog::Open(dir.string(), false);
        Debugger::LogError("second launch");
        LaunchLog::Close();
        std::string all = testsupport::Slurp(path);
        EXPECT_EQ(all.rfind("\xEF\xBB\xBF"), 0u);
        EXPECT_NE(all.find("second launch"), std::string::npos);
    }
}

TEST_F(DebuggerTest, DistributionBuildWritesNoLaunchLog) {
    const testsupport::TempFolder dir("launchlog-dist");
    // For a distribution build Open returns an empty path and does not create the log folder.
    EXPECT_EQ(LaunchLog::Open(dir.path().string(), true), "");
    Debugger::LogError("not in a file");
    EXPECT_FALSE(std::filesystem::exists(dir / "log"));
}

TEST(LaunchLogName, FormatsLocalLaunchTime) {
    // The name uses local time, so the zone is pinned: 1714555805 is 2024-05-01 09:30:05 in UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(LaunchLog::FileNameFor(1714555805), "log_20240501_093005.kph");
    unsetenv("TZ");
    tzset();
}
