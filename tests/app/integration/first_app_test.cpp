// The first app of the README (examples/hello) as a game team makes it: packed with the bundle
// tool and run by the player in packed and editor mode with --strict; and the player's answers to
// the mistakes such a team makes first, each one line and a documented status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/LogLines.h"

namespace {

namespace fs = std::filesystem;

// The example in the source tree is read and packed but never written to; a test that has to
// change the app works on a copy under its own scratch folder.
const fs::path kHello = fs::path(VOSSA_SOURCE_DIR) / "examples/hello";

// Makes one shell word of any text. A single quote cannot be escaped inside single quotes, so each
// one closes the string, adds an escaped quote and opens a new string: it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// "missing app folder" becomes "missing-app-folder". The mistakes test also uses this to work out
// a case's path before the copy exists, so both uses must go through this function.
std::string CaseFolder(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

// A status of -1 means that the tool did not exit by itself, for example because a signal ended
// it; a documented status can't be confused with it.
struct ToolRun {
    int status = -1;
    std::string out;  // standard output and error together
};

class FirstApp : public ::testing::Test {
protected:
    // Runs a built tool through the shell and waits for it. Each run overwrites the same log,
    // which is read back before returning, so a ToolRun holds the output of its own run alone.
    ToolRun Tool(const std::string& tool, const std::vector<std::string>& args) {
        const fs::path log = scratch_ / "run.log";
        std::string cmd = Quote(std::string(VOSSA_BINARY_DIR) + "/bin/" + tool);
        for (const auto& a : args) cmd += " " + Quote(a);
        cmd += " >" + Quote(log.string()) + " 2>&1";
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::Slurp(log)};
    }
    // Gives a new path on each call (data1, data2 and so on), so what one run saves in its data
    // folder can't change the next run. The folder is not created here.
    std::string Data() { return (scratch_ / ("data" + std::to_string(++runs_))).string(); }
    // A copy of the hello app to break.
    fs::path Copy(const std::string& name) {
        // The name must be new within a test: without an overwrite option, fs::copy throws when a
        // file is already there.
        const fs::path app = scratch_ / name;
        fs::copy(kHello, app, fs::copy_options::recursive);
        return app;
    }

    testsupport::TempFolder scratch_{"first-app"};
    int runs_ = 0;
};

TEST_F(FirstApp, TheReadmesStepsPackAndRunTheExampleStrictlyInBothModes) {
    const std::string packed = (scratch_ / "packed").string();
    const ToolRun pack = Tool("bundletool", {"app", kHello.string(), "--out", packed});
    // Fatal, because the checks and runs below all need the packed folder.
    ASSERT_EQ(pack.status, 0) << pack.out;
    for (const char* bundle : {"lua/sys/init.lua.bytes", "lua/game/hellolayer.lua.bytes", "i6/prefabs/layers/hellolayer.prefab",
                               "StreamingAssets", "filelist", "filesign"})
        EXPECT_TRUE(fs::exists(fs::path(packed) / bundle)) << bundle;
    EXPECT_FALSE(fs::exists(kHello / "StreamingAssets")) << "packing writes only where --out says";

    // Both modes get the same packed folder; editor mode differs by its one extra option.
    struct Mode {
        const char* name;
        std::vector<std::string> extra;
    } modes[] = {{"packed", {}}, {"editor", {"--editor"}}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        std::vector<std::string> args = {"run", kHello.string(), "--packed", packed, "--data", Data(), "--frames", "30", "--strict"};
        args.insert(args.end(), m.extra.begin(), m.extra.end());
        const ToolRun r = Tool("player", args);
        EXPECT_EQ(r.status, 0) << r.out;
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the offending lines.
        EXPECT_EQ(testsupport::ErrorAndWarningLines(r.out), std::vector<std::string>{}) << r.out;
        // The newlines around the summary make it match as a whole line, while the script messages
        // may stand anywhere within one.
        for (const char* line : {"LUA: hello: scripts are running", "LUA: hello: layer opened: HelloLayer",
                                 "LUA: hello: the label says Hello", "\nplayer: 30 frames, 0 errors, 0 warnings; --strict passed\n"})
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    }
}

TEST_F(FirstApp, AnUpdateTreeHoldsTheAppAndItsUpdateFolder) {
    const fs::path app = Copy("hello");
    // The update folder's own name is dropped from the result and .bytes is added:
    // Update/common/hello/news.txt has to come out as common/hello/news.txt.bytes beside the app's
    // scripts.
    testsupport::Put(app / "Update/common/hello/news.txt", "news");
    const fs::path tree = scratch_ / "update";
    const ToolRun r = Tool("bundletool", {"update", app.string(), tree.string()});
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* file : {"common/hello/news.txt.bytes", "lua/sys/start.lua.bytes", "filelist", "filesign"})
        EXPECT_TRUE(fs::exists(tree / file)) << file;
}

TEST_F(FirstApp, MistakesAreOneLineWithADocumentedStatus) {
    // The returned function keeps its own copy of the text, as it runs long after put has
    // returned. It holds the file name as a bare pointer, so that must be a string literal.
    auto put = [](const char* file, std::string text) {
        return [file, text](const fs::path& app) { testsupport::Put(app / file, text); };
    };
    const std::vector<std::string> strict = {"run", "APP", "--packed", "PACKED", "--data", "DATA", "--frames", "10", "--strict"};
    // Puts the shared arguments first, so "run" and the app folder keep their places and the extra
    // options come last.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), strict.begin(), strict.end());
        return more;
    };
    struct Case {
        const char* name;
        // An empty function leaves the copy as it is; the mistake is then in the arguments.
        std::function<void(const fs::path& app)> breakIt;
        std::vector<std::string> args;  // APP, PACKED and DATA stand for the folders
        int status;
        std::string line;  // what the one line says
        bool logged;       // one line of a run's log (else the player's own line, with at most the summary after it)
    };
    const std::string scene = testsupport::Slurp(kHello / "scene.json");
    std::string unknownComponent = scene;
    // Must match the example's scene.json character for character. The check below stops the test
    // if that text changes, since replacing at npos would throw.
    const std::string sceneRoot = "{\"name\": \"SceneRoot\", \"components\": []}";
    ASSERT_NE(unknownComponent.find(sceneRoot), std::string::npos);
    unknownComponent.replace(unknownComponent.find(sceneRoot), sceneRoot.size(),
                             "{\"name\": \"SceneRoot\", \"components\": [{\"type\": \"NoSuchType\"}]}");
    // The expected line quotes the full path of the broken scene, so the folder is worked out here
    // from the same case name that the loop later passes to Copy. Renaming the case means changing
    // both strings.
    const std::string app0 = (scratch_ / CaseFolder("component type that does not exist")).string();
    // Positions count from 1. In the second line of the broken scene, two spaces, the quoted name,
    // the colon and a space fill columns 1 to 11, so the stray brace is at column 12. In the
    // broken config the same count puts the h of hello at column 13. The unknown component is the
    // one case that still expects status 0, even under --strict.
    const Case cases[] = {
        {"missing app folder", [](const fs::path& app) { fs::remove_all(app); }, strict, 2, "' does not exist", false},
        {"frames not a number", nullptr, {"run", "APP", "--frames", "abc"}, 2, "--frames needs a whole number", false},
        {"missing packed folder", nullptr, {"run", "APP", "--packed", "/no/such/packed"}, 2,
         "packed folder '/no/such/packed' does not exist", false},
        {"scene that does not parse", put("scene.json", "[\n  {\"name\": }\n]"), strict, 2, "is not valid JSON: line 2, column 12", false},
        {"scene without its objects", put("scene.json", "[]"), strict, 1, "has no \"GameManager\" object", false},
        {"missing boot script", [](const fs::path& app) { fs::remove(app / "Lua/sys/Init.lua"); }, with({"--editor"}), 1,
         "Lua boot script sys/Init.lua not found", true},
        {"syntax error in a script", put("Lua/game/HelloLayer.lua", "HelloLayer = {\n"), with({"--editor"}), 1, "HelloLayer.lua", true},
        {"component type that does not exist", put("scene.json", unknownComponent), strict, 0,
         "Component 'NoSuchType' on 'SceneRoot' skipped: no type of that name (" + app0 + "/scene.json, line 5, column 49)", true},
        {"config that does not parse", put("config.cfg", "{\n  \"Master\": hello\n}"), with({"--editor"}), 1,
         "LoadCallback pobjConfig null (config.cfg, line 2, column 13", true},
    };
    // Packed once, from the unbroken example, and shared by the cases. A broken script in a copy
    // is therefore not in this folder, which is why the script cases add --editor.
    const std::string packed = (scratch_ / "packed").string();
    ASSERT_EQ(Tool("bundletool", {"app", kHello.string(), "--out", packed}).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path app = Copy(CaseFolder(c.name));
        if (c.breakIt) c.breakIt(app);
        std::vector<std::string> args = c.args;
        // Whole arguments are compared, so "--data" stays as it is while "DATA" becomes a new
        // folder.
        for (auto& a : args) a = a == "APP" ? app.string() : a == "PACKED" ? packed : a == "DATA" ? Data() : a;
        const ToolRun r = Tool("player", args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        if (c.logged) {
            std::istringstream in(r.out);
            int saying = 0;
            // Adds 1 for each line that holds the text, however often it occurs in that line.
            for (std::string l; std::getline(in, l);) saying += l.find(c.line) != std::string::npos;
            EXPECT_EQ(saying, 1) << "one line of the run's log says it\n" << r.out;
        } else {
            const auto lines = std::count(r.out.begin(), r.out.end(), '\n');
            // The search text begins with the newline that ends the player's own line, and its 10
            // is the frame count in the shared arguments. With a summary the output has two
            // newlines, without one it has one.
            const bool summary = r.out.find("\nplayer: 10 frames, ") != std::string::npos;
            EXPECT_EQ(lines, summary ? 2 : 1) << r.out;
        }
    }
}

}  // namespace
