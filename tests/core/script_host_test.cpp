// The script host against the fixture app's real Lua files: boot, calls by dotted name, values,
// print, script errors and the crash reporter, the frame pump, the module loader and destruction.
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "ScriptHostFixture.h"
#include "core/Const.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/lua/State.h"

using engine::LogType;
using engine::Variant;

namespace {

// Reached by the fixture's scripts: records hits, keeps a callback, and destroys a host on demand.
struct ScriptHostProbe {
    static inline std::vector<std::string> hits;
    static inline std::function<void()> kept;
    static inline std::function<void()> destroyHost;

    static void Bind(engine::TypeBuilder<ScriptHostProbe>& b) {
        b.StaticMethod("Hit", [](std::string what) { hits.push_back(std::move(what)); })
            .StaticMethod("Keep", [](std::function<void()> cb) { kept = std::move(cb); })
            .StaticMethod("DestroyHost", [] {
                if (destroyHost) destroyHost();
            });
    }
};

class HostTest : public ScriptHostTest {
protected:
    void SetUp() override {
        // Before any host opens its state, which binds what is registered then.
        static std::once_flag once;
        std::call_once(once, [] { engine::Register<ScriptHostProbe>("ScriptHostProbe"); });
        ScriptHostTest::SetUp();
    }
    void TearDown() override {
        ScriptHostProbe::hits.clear();
        ScriptHostProbe::kept = nullptr;
        ScriptHostProbe::destroyHost = nullptr;
        ScriptHostTest::TearDown();
    }
};

std::vector<Variant> Values(std::initializer_list<Variant> values) { return values; }

TEST_F(HostTest, BootRunsBothScriptsAndLooksUpTheEntryFunctionsInOrder) {
    testsupport::ConsoleCapture console;
    auto host = Boot("7");
    EXPECT_EQ(host->name(), "7");
    const std::vector<std::string> expected = {
        "sys/Init.lua",  "Vector3.Get",   "Vector2.Get",   "Vector4.Get",    "Quaternion.Get", "Color.Get",
        "Ray.Get",       "Bounds.Get",    "Vector3.New",   "Vector2.New",    "Vector4.New",    "Quaternion.New",
        "Raycast.New",   "Color.New",     "Ray.New",       "Touch.New",      "Bounds.New",     "sys/Start",
        "?LateUpdate",   "?FixedUpdate",  "?OnLevelWasLoaded",
    };
    EXPECT_EQ(Trace(*host), expected);
    EXPECT_EQ(host->loadedFiles(), (std::set<std::string>{"sys/Init.lua", "sys/Start.lua"}));
    // The frame functions the scripts lack are named as GetFunction names them.
    EXPECT_TRUE(HasLine(console, LogType::Error, "Lua function LateUpdate not exists"));
    EXPECT_FALSE(HasLine(console, LogType::Error, "Lua function Update not exists"));
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(HostTest, CreationOpensTheModulesThatConstSwitchesOn) {
    using Com::Vossa::Framework::Utils::Const;
    const bool savedPbc = Const::UsePbc, savedLpeg = Const::UseLpeg;
    struct Case {
        bool usePbc, useLpeg;
    };
    for (const Case c : {Case{true, true}, Case{false, false}, Case{true, false}}) {
        SCOPED_TRACE(testing::Message() << "pbc " << c.usePbc << " lpeg " << c.useLpeg);
        Const::UsePbc = c.usePbc;
        Const::UseLpeg = c.useLpeg;
        ScriptHost host("1");
        testsupport::ConsoleCapture console;
        // A module that is not opened falls through to the script loader, which finds no file.
        auto protobuf = host.CallFunction("require", {"protobuf"});
        auto lpeg = host.CallFunction("require", {"lpeg"});
        EXPECT_EQ(protobuf->front().IsTable(), c.usePbc);
        EXPECT_EQ(lpeg->front().IsTable(), c.useLpeg);
        EXPECT_EQ(host.GetValue("lpeg.match").IsFunction(), c.useLpeg);
        EXPECT_EQ(HasLine(console, LogType::Error, "protobuf.lua"), !c.usePbc);
        // The standard libraries and the framework's classes are there either way.
        EXPECT_TRUE(host.GetValue("string.format").IsFunction());
        EXPECT_TRUE(host.GetValue("Com.Vossa.Framework.Utils.LuaHelper.GetComponent").IsFunction());
    }
    Const::UsePbc = savedPbc;
    Const::UseLpeg = savedLpeg;
}

TEST_F(HostTest, CallFunctionResolvesThroughNestedTablesAndAnswersNullForNothing) {
    auto host = Boot();
    struct Case {
        const char* name;
        std::vector<Variant> args;
        std::optional<std::vector<Variant>> expected;
    };
    const Case cases[] = {
        {"Deep.A.B.f", {2, 3}, Values({5, "two", Variant()})},  // every result, a trailing nil too
        {"Deep.A.B.none", {}, std::vector<Variant>{}},
        {"GameManager.Start", {}, std::vector<Variant>{}},
        {"Deep.A.B.missing", {}, std::nullopt},
        {"Nope.f", {}, std::nullopt},
        {"Deep.A.value", {}, std::nullopt},    // a value, not a function
        {"Deep.A.str.len", {}, std::nullopt},  // a text is no table: its string methods are not reached
        {"Deep.A.value.x", {}, std::nullopt},
        {"", {}, std::nullopt},
    };
    testsupport::ConsoleCapture console;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host->CallFunction(c.name, c.args), c.expected);
    }
    EXPECT_TRUE(console.Lines().empty()) << console.Texts().front();
    EXPECT_TRUE(CrashReports().empty());

    // Through the cached handle the answers are the same.
    for (const Case& c : cases) {
        if (!c.expected) continue;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host->GetFunction(c.name));
        EXPECT_EQ(host->CallFunction(c.name, c.args), c.expected);
    }
}

TEST_F(HostTest, GetFunctionCachesTheHandleAndLogsAMissingFunction) {
    auto host = Boot();
    engine::FunctionRef f = host->GetFunction("Deep.A.B.f");
    ASSERT_TRUE(f);
    EXPECT_EQ(host->GetFunction("Deep.A.B.f"), f);
    // CallFunction goes through the cached handle, so a later redefinition is not seen by it.
    host->DoString("function Deep.A.B.f() return 'redefined' end");
    EXPECT_EQ(host->CallFunction("Deep.A.B.f", {1, 1}), Values({2, "two", Variant()}));

    testsupport::ConsoleCapture console;
    EXPECT_FALSE(host->GetFunction("Deep.A.nothing"));
    EXPECT_TRUE(HasLine(console, LogType::Error, "Lua function Deep.A.nothing not exists"));
}

TEST_F(HostTest, ValuesReadAndWriteThroughNestedTables) {
    auto host = Boot();
    EXPECT_EQ(host->GetValue("Deep.A.value"), Variant(5));
    EXPECT_EQ(host->GetValue("Deep.A.str"), Variant("text"));
    for (const char* missing : {"Deep.A.missing", "Deep.none.x", "Deep.A.str.len", "nothing"}) {
        SCOPED_TRACE(missing);
        EXPECT_TRUE(host->GetValue(missing).IsNil());
    }

    host->SetValue("Deep.A.value", "changed");
    EXPECT_EQ(host->GetValue("Deep.A.value"), Variant("changed"));
    host->SetValue("Deep.A.value", Variant());
    EXPECT_TRUE(host->GetValue("Deep.A.value").IsNil());
    EXPECT_EQ(host->CallFunction("Deep.A.B.f", {1, 2})->front(), Variant(3));  // the table itself stays

    engine::Table top;
    top.Set("k", 9);
    host->SetValue("Top", Variant(top));
    EXPECT_EQ(host->GetValue("Top.k"), Variant(9));
    EXPECT_EQ(host->TableValues("Top"), Values({9}));
    EXPECT_FALSE(host->TableValues("Top.k"));
    EXPECT_FALSE(host->TableValues("Top.none"));

    EXPECT_TRUE(CrashReports().empty());
    EXPECT_THROW(host->SetValue("Deep.A.fresh.x", 1), ScriptError);  // "fresh" is no table
    ASSERT_EQ(CrashReports().size(), 1u);
    EXPECT_NE(CrashReports()[0].find("\nsource:Deep.A.fresh.x"), std::string::npos) << CrashReports()[0];
}

TEST_F(HostTest, PrintLogsTheTextsJoinedByOneBlankAsAnOrdinaryLine) {
    auto host = Boot();
    struct Case {
        const char* code;
        const char* line;
    };
    const Case cases[] = {
        {"print(1, nil, 'a')", "LUA: 1 nil a"},
        {"print(setmetatable({}, {__tostring = function() return 'own tostring' end}), 2.5)", "LUA: own tostring 2.5"},
        {"print('{0} stays {1}')", "LUA: {0} stays {1}"},
        {"print()", "LUA: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        testsupport::ConsoleCapture console;
        host->DoString(c.code);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].type, LogType::Log);
        const std::string text = console.Lines()[0].text;
        EXPECT_EQ(text.substr(text.find(" log ") + 5), c.line);
    }
    // Ordinary: once the game manager exists, only full logging prints it.
    Debugger::SetGameManagerExists(true);
    testsupport::ConsoleCapture console;
    host->DoString("print(1, nil, 'a')");
    EXPECT_TRUE(console.Lines().empty());
    Debugger::SetFullLogging(true);
    host->DoString("print(1, nil, 'a')");
    EXPECT_EQ(console.Lines().size(), 1u);
}

TEST_F(HostTest, ScriptErrorsReachTheCrashReporterAndThenTheCaller) {
    auto host = Boot();
    struct Case {
        const char* source;
        std::function<void()> run;
        const char* text;
    };
    const Case cases[] = {
        {"Deep.A.B.fail", [&] { host->CallFunction("Deep.A.B.fail"); }, "failing on purpose"},
        // A handle called by framework code outside the host's own calls.
        {"callback", [&] { host->GetFunction("Deep.A.B.fail")->Call({}); }, "failing on purpose"},
        {"DoString", [&] { host->DoString("local t = nil; return t.x"); }, "attempt to index"},
        {"DoString", [&] { host->DoString("return ("); }, "unexpected symbol"},
        {"bad/syntax.lua", [&] { host->DoFile("bad/syntax.lua"); }, "bad/syntax.lua:2:"},
        {"DoString", [&] { host->DoString("require 'bad.syntax'"); }, "error loading module 'bad.syntax' from file 'bad/syntax.lua'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host::Activity::Current().ClearCalls();
        std::string message;
        try {
            c.run();
            ADD_FAILURE() << "no script error";
        } catch (const engine::ScriptError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.text), std::string::npos) << message;
        ASSERT_EQ(CrashReports().size(), 1u);
        EXPECT_EQ(CrashReports()[0], "message:" + message + "\nsource:" + c.source);
    }

    // Runtime errors carry the scripts' own traceback; a CallFunction failure is a ScriptError
    // naming its function.
    try {
        host->CallFunction("Deep.A.B.fail");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("TRACEBACK: ", 0), 0u) << e.what();
        EXPECT_EQ(e.source(), "Deep.A.B.fail");
        EXPECT_EQ(CrashReports().back(), "message:" + std::string(e.what()) + "\nsource:Deep.A.B.fail");
    }
}

TEST_F(HostTest, AFailureOnTheFrameworksSideIsReportedAsAnInnerException) {
    // The script succeeds, but its result cannot become a framework value.
    auto host = Boot();
    host->DoString("function Cyclic() local t = {} t.t = t return t end");
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "by name");
        if (cached) {
            ASSERT_TRUE(host->GetFunction("Cyclic"));
        }
        host::Activity::Current().ClearCalls();
        try {
            host->CallFunction("Cyclic");
            FAIL();
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find("contains itself"), std::string::npos) << e.what();
            EXPECT_EQ(CrashReports(), std::vector<std::string>{"innerException:" + std::string(e.what()) + "\nsource:Cyclic"});
        }
    }
}

TEST_F(HostTest, AnErrorWithoutTextIsAnUnknownLuaError) {
    // Before the boot the default message handler leaves a non-text error as it is.
    ScriptHost host("1");
    try {
        host.DoString("error({})");
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "Unknown Lua Error");
    }
    ASSERT_EQ(CrashReports().size(), 1u);
    EXPECT_EQ(CrashReports()[0], "message:Unknown Lua Error\nsource:DoString");
}

TEST_F(HostTest, PumpFrameCallsUpdateWithTheFrameTimesAndSurvivesAFailingFrame) {
    auto host = Boot();
    engine::Time::set_timeScale(0.5f);
    engine::Engine::Step(0.1);
    host->PumpFrame();

    host->SetValue("failNextUpdate", true);
    testsupport::ConsoleCapture console;
    engine::Engine::Step(0.1);
    try {
        host->PumpFrame();
        FAIL() << "the failing Update did not raise";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.source(), "Update");
        EXPECT_NE(std::string(e.what()).find("update failed on purpose"), std::string::npos);
    }
    ASSERT_EQ(CrashReports().size(), 1u);
    EXPECT_EQ(CrashReports()[0].rfind("message:TRACEBACK: ", 0), 0u) << CrashReports()[0];
    EXPECT_NE(CrashReports()[0].find("update failed on purpose"), std::string::npos);
    EXPECT_TRUE(CrashReports()[0].ends_with("\nsource:Update")) << CrashReports()[0];
    EXPECT_TRUE(HasLine(console, LogType::Log, "lua pcall return error code = 2"));

    engine::Engine::Step(0.1);
    EXPECT_NO_THROW(host->PumpFrame());
    auto frames = host->TableValues("frames");
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u);
    for (const Variant& frame : *frames) {
        const auto times = frame.AsTable().Values();
        EXPECT_NEAR(times.at(0).ToNumber(), 0.05, 1e-6);
        EXPECT_NEAR(times.at(1).ToNumber(), 0.1, 1e-6);
    }
}

TEST_F(HostTest, ReferencesDroppedOnOtherThreadsAreReleasedByTheNextPump) {
    auto host = Boot();
    auto dropElsewhere = [&] {
        engine::FunctionRef fn = host->GetValue("Deep.A.B.f").AsFunction();
        std::thread([f = std::move(fn)]() mutable { f.reset(); }).join();
    };
    dropElsewhere();
    EXPECT_EQ(host->state()->PendingReleases(), 1u);
    host->PumpFrame();
    EXPECT_EQ(host->state()->PendingReleases(), 0u);

    // A failing frame releases them too, or a script failing every frame would pile them up.
    dropElsewhere();
    host->SetValue("failNextUpdate", true);
    EXPECT_THROW(host->PumpFrame(), ScriptError);
    EXPECT_EQ(host->state()->PendingReleases(), 0u);
}

TEST_F(HostTest, ModuleLoaderRecordsFileNamesAndDoFileSkipsExactlyThose) {
    auto host = Boot();
    auto runs = [&] { return host->GetValue("abRuns"); };

    EXPECT_EQ(host->CallFunction("require", {"a.b"}), Values({"a.b run 1"}));
    EXPECT_TRUE(host->loadedFiles().count("a/b.lua"));
    EXPECT_EQ(host->DoFile("a/b.lua"), std::nullopt);  // the loader's own name: not run again
    EXPECT_EQ(runs(), Variant(1));
    EXPECT_EQ(host->DoFile("a/b"), Values({"a.b run 2"}));  // another name: runs
    EXPECT_EQ(runs(), Variant(2));
    EXPECT_EQ(host->CallFunction("require", {"a.b"}), Values({"a.b run 1"}));  // package.loaded

    // dofile and loadfile read through the same loader.
    EXPECT_EQ(host->CallFunction("dofile", {"a.b"}), Values({"a.b run 3"}));
    EXPECT_EQ(host->CallFunction("dofile", {"a/b.LUA"}), Values({"a.b run 4"}));
    auto loaded = host->CallFunction("loadfile", {"a/b.lua"});
    ASSERT_TRUE(loaded && loaded->size() == 1u);
    EXPECT_TRUE(loaded->front().IsFunction());
    EXPECT_EQ(runs(), Variant(4));  // loaded, not run
    auto failed = host->CallFunction("loadfile", {"bad.syntax"});
    ASSERT_TRUE(failed && failed->size() == 2u);
    EXPECT_TRUE((*failed)[0].IsNil());
    EXPECT_NE((*failed)[1].AsString().find("error loading file 'bad.syntax' from file 'bad/syntax.lua'"), std::string::npos);
    EXPECT_THROW(host->CallFunction("dofile", {"bad.syntax"}), ScriptError);
}

TEST_F(HostTest, ModuleNamesBecomeFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.b", "a/b.lua"},           {"a/b.lua", "a/b.lua"},   {"a/b.LUA", "a/b.lua"},  {"sys/Start", "sys/Start.lua"},
        {"x.lua.lua", "x/lua.lua"},   {"lua", "lua.lua"},       {".lua", ".lua"},        {"a.b.Lua", "a/b.lua"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(ScriptHost::ModuleFileName(name), file) << name;
}

TEST_F(HostTest, AMissingScriptFileLogsItsNameAndRunsAsAnEmptyChunk) {
    auto host = Boot();
    struct Case {
        std::function<std::optional<std::vector<Variant>>()> run;
        std::optional<std::vector<Variant>> expected;
        const char* file;
    };
    const Case cases[] = {
        {[&] { return host->DoFile("nothere"); }, std::vector<Variant>{}, "nothere.lua"},
        {[&] { return host->CallFunction("require", {"no.such"}); }, Values({true}), "no/such.lua"},
        {[&] { return host->CallFunction("dofile", {"gone"}); }, std::vector<Variant>{}, "gone.lua"},
        // Names never leave the Lua folder: the file beside it is not found.
        {[&] { return host->DoFile("../secret"); }, std::vector<Variant>{}, "///secret.lua"},
        {[&] { return host->DoFile("/etc/hostname"); }, std::vector<Variant>{}, "/etc/hostname.lua"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_TRUE(HasLine(console, LogType::Error, c.file)) << (console.Lines().empty() ? "" : console.Texts().front());
    }
    EXPECT_TRUE(host->GetValue("escaped").IsNil());
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(HostTest, DestroyClosesTheStateAndItsCallbacksBecomeNoOps) {
    auto host = Boot();
    engine::FunctionRef handle = host->GetFunction("Deep.A.B.f");
    host->DoString("ScriptHostProbe.Keep(LuaHelper.Callback(function() ScriptHostProbe.Hit('late') end))");
    ASSERT_TRUE(ScriptHostProbe::kept);
    ScriptHostProbe::kept();
    EXPECT_EQ(ScriptHostProbe::hits, std::vector<std::string>{"late"});

    testsupport::ConsoleCapture console;
    host->Destroy();
    EXPECT_TRUE(host->destroyed());
    EXPECT_TRUE(HasLine(console, LogType::Log, "Lua module destroy"));

    ScriptHostProbe::kept();
    const Variant args[] = {1, 2};
    EXPECT_TRUE(handle->Call(args).empty());
    EXPECT_EQ(ScriptHostProbe::hits.size(), 1u);
    EXPECT_TRUE(HasLine(console, LogType::Warning, "after that state was destroyed"));

    EXPECT_EQ(host->CallFunction("Deep.A.B.f", {1, 2}), std::nullopt);
    EXPECT_NO_THROW(host->PumpFrame());
    console.Clear();
    host->Destroy();
    EXPECT_FALSE(HasLine(console, LogType::Log, "Lua module destroy"));
    EXPECT_TRUE(CrashReports().empty());
}

TEST_F(HostTest, AScriptMayDestroyItsOwnHost) {
    // As a script that reloads the scripts does: the host goes while its script still runs.
    struct Case {
        const char* entry;
        std::function<void(ScriptHost&)> run;
    };
    const Case cases[] = {
        {"CallFunction", [](ScriptHost& h) { EXPECT_EQ(h.CallFunction("ReloadFromScript"), Values({"still running"})); }},
        {"PumpFrame", [](ScriptHost& h) { h.PumpFrame(); }},
        {"DoString", [](ScriptHost& h) { h.DoString("ScriptHostProbe.DestroyHost(); require 'a.b'; ScriptHostProbe.Hit('on')"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        std::unique_ptr<ScriptHost> host = Boot();
        host->DoString(R"(
            function ReloadFromScript() ScriptHostProbe.DestroyHost(); ScriptHostProbe.Hit('on'); return 'still running' end
            onUpdate = function() onUpdate = nil; ReloadFromScript() end
        )");
        ScriptHostProbe::destroyHost = [&] {
            host->Destroy();
            host.reset();
        };
        ScriptHostProbe::hits.clear();
        testsupport::ConsoleCapture console;
        ScriptHost* raw = host.get();
        c.run(*raw);
        EXPECT_FALSE(host);
        EXPECT_EQ(ScriptHostProbe::hits, std::vector<std::string>{"on"});
        EXPECT_TRUE(HasLine(console, LogType::Log, "Lua module destroy"));
        engine::Engine::Step();  // the old state closes here
    }
}

}  // namespace
