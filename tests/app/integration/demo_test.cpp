// The README's main command, run as a user runs it on the built tree: its exit status, its closing
// summary line, and that it leaves no file and no process behind, after a good run and a failed one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

struct DemoRun {
    int status = -1;
    std::string output;
};

DemoRun RunDemo(const fs::path& tmp, const std::string& env, const std::string& args) {
    const std::string command = "cd '" + std::string(VOSSA_SOURCE_DIR) + "' && TMPDIR='" + tmp.string() + "' " + env +
                                " bash scripts/demo.sh " + args + " 2>&1";
    DemoRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) run.output.append(buf, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    const auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// Processes whose command line names the folder: the demo's servers and the player.
int ProcessesNaming(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline.find(folder.string()) != std::string::npos) ++n;
    }
    return n;
}

TEST(DemoCommand, ExitsWithItsSummaryAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string env, args;
        int status;
        std::string summary;
    };
    const Case cases[] = {
        {"packed", "", "", 0, "demo: ok: boot reached, game-server echo heard, 8 update files applied"},
        {"editor", "", "--editor", 0, "demo: ok: boot reached, game-server echo heard, 0 update files applied (up to date)"},
        // Too short a run to hear the server: a failed run says what it missed.
        {"too short", "DEMO_SECONDS=0.01", "", 1,
         "demo: FAILED: player exit status 0, 0 error line(s), missing: game-server echo guest sign-in first-run pack hot update"},
        {"bad option", "", "--frames abc", 1,
         "demo: FAILED: player exit status 2, 0 error line(s), missing: boot game-server echo guest sign-in first-run pack hot update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char pattern[] = "/tmp/vossa-demo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const fs::path tmp = pattern;
        const DemoRun run = RunDemo(tmp, c.env, c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(LastLine(run.output), c.summary);
        if (c.status == 0) {
            EXPECT_NE(run.output.find("LUA: demo: signed in as a guest, account id "), std::string::npos) << run.output;
        }
        EXPECT_TRUE(fs::is_empty(tmp)) << "the demo left files in " << tmp;
        EXPECT_EQ(ProcessesNaming(tmp), 0) << "the demo left processes behind";
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
}

}  // namespace
