// The state's services for the script host: calls by dotted name, values by path, chunks,
// errors, modules, generations.
#include "LuaFixture.h"
#include "platform/lua/LuaApi.h"
#include "support/ConsoleCapture.h"

using engine::Table;
using engine::Variant;

namespace {

using StateTest = LuaTest;

TEST_F(StateTest, CallFunctionResolvesDottedNamesThroughNestedTables) {
    Run(R"(
        GameManager = { Sub = {} }
        function GameManager.Start(a, b) return a + b, a .. b, nil end
        function GameManager.Sub.Echo(...) return ... end
        -- inherited through a metatable, as script class systems do
        Derived = setmetatable({}, { __index = GameManager })
        notAFunction = { x = 1 }
    )");
    // Start(2, 3) returns 5, "23" and nil. The trailing nil counts as a result, so the size is 3
    // and not 2.
    auto r = state->CallFunction("GameManager.Start", std::vector<Variant>{Variant(2), Variant(3)});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ(r->at(0).ToNumber(), 5);
    EXPECT_EQ(r->at(0).kind(), Variant::Kind::Number);  // scripts hand numbers back as double
    EXPECT_EQ(r->at(1).AsString(), "23");
    EXPECT_TRUE(r->at(2).IsNil());
    // Derived has no Start of its own. The lookup has to honour __index, since a raw table access
    // would find nothing.
    EXPECT_EQ(state->CallFunction("Derived.Start", std::vector<Variant>{Variant(1), Variant(1)})->at(0).ToInteger(), 2);

    Table t;
    t.Set(Variant("k"), Variant(true));
    t.Append(Variant("first"));
    // The nil in the middle must not cut the argument list short: three values go in and three
    // come back.
    auto echo = state->CallFunction("GameManager.Sub.Echo", std::vector<Variant>{Variant(t), Variant(), Variant(1.5)});
    ASSERT_EQ(echo->size(), 3u);
    // The table made the trip into Lua and back with both its named key and its appended element,
    // which sits at index 1 as in Lua.
    EXPECT_EQ(echo->at(0).AsTable().Get(Variant("k")), Variant(true));
    EXPECT_EQ(echo->at(0).AsTable().Get(Variant(1)).AsString(), "first");
}

TEST_F(StateTest, NamesThatResolveToNoFunctionAnswerNothingAndLogNothing) {
    Run("notAFunction = { x = 1 }; aNumber = 3");
    // Created after Run, so it captures just what the lookups print.
    testsupport::ConsoleCapture console;
    // The names cover an absent global, a path through nil, a table and a number in place of a
    // function, indexing a number, and paths with no usable name. A host can therefore probe for
    // an optional script function without catching errors.
    for (const char* name : {"missing", "missing.deeper.still", "notAFunction", "notAFunction.x", "aNumber.x", "", "."}) {
        EXPECT_FALSE(state->CallFunction(name)) << name;
        EXPECT_EQ(state->GetFunction(name), nullptr) << name;
    }
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(StateTest, ScriptErrorsCarryTextAndTracebackAndReachTheHook) {
    std::vector<std::string> reported;
    // The hook sees the error in addition to the exception thrown to the caller. The text is
    // copied into a string because what() points into the exception object.
    state->SetErrorHook([&](const engine::ScriptError& e) { reported.push_back(e.what()); });
    Run("function Fails() local t = nil; return t.field end; function Raw() error() end; function Num() error(42) end");
    // The calls are stored as lambdas and run later in the loop, so building the table raises
    // nothing. Raw raises nil, which has no text of its own, hence the fallback wording; Num
    // raises a number, which is turned into text.
    struct Case {
        std::function<void()> call;
        const char* fragment;
    } cases[] = {
        {[&] { state->CallFunction("Fails"); }, "attempt to index"},
        {[&] { state->CallFunction("Raw"); }, "Unknown Lua Error"},
        {[&] { state->CallFunction("Num"); }, "42"},
        {[&] { state->DoString("this is not lua", "=chunk"); }, "chunk:1:"},
        {[&] { state->DoString("error('from chunk')"); }, "from chunk"},
        {[&] { state->SetValue("aNumber.x.y", Variant(1)); }, "is not a table"},
    };
    // Gives the last case a number to walk through: aNumber.x cannot be indexed, so SetValue has
    // no table to store into.
    state->DoString("aNumber = 3");
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error, expected " << c.fragment;
        } catch (const engine::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // Six cases and six reports: each failure reaches the hook once, and the successful DoString
    // before the loop adds none.
    EXPECT_EQ(reported.size(), std::size(cases));
    EXPECT_NE(reported[0].find("stack traceback"), std::string::npos) << reported[0];
    // The failed calls left the stack balanced.
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(StateTest, TheScriptsOwnTracebackCanDecorateErrors) {
    Run("function traceback(msg) return 'TRACED: ' .. tostring(msg) end; function Boom() error('bang', 0) end");
    // The handler receives the raised value and its result becomes the error text. Boom raises
    // with level 0, so Lua adds no position and the whole text can be compared exactly.
    state->SetMessageHandler(state->GetFunction("traceback"));
    try {
        state->CallFunction("Boom");
        FAIL();
    } catch (const engine::ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "TRACED: bang");
    }
}

TEST_F(StateTest, ValuesByDottedPath) {
    Run("GlobalString = { exit_game = 'Quit?', nested = { n = 2 } }");
    EXPECT_EQ(state->GetValue("GlobalString.exit_game").AsString(), "Quit?");
    EXPECT_EQ(state->GetValue("GlobalString.nested.n").ToInteger(), 2);
    // Reading past a missing key gives nil, while writing through something that is not a table
    // throws, as the error cases above show.
    EXPECT_TRUE(state->GetValue("GlobalString.none.deeper").IsNil());
    // A write may change the type of a value, add a key to an existing table or create a global;
    // the three calls cover one each.
    state->SetValue("GlobalString.nested.n", Variant("two"));
    state->SetValue("GlobalString.added", Variant(5));
    state->SetValue("newGlobal", Variant(true));
    // The chain ends in newGlobal because "and" yields its last operand, so AsBool receives a real
    // boolean.
    EXPECT_TRUE(Eval("return GlobalString.nested.n == 'two' and GlobalString.added == 5 and newGlobal").AsBool());
    // Storing nil removes the key, as an assignment in Lua does.
    state->SetValue("GlobalString.exit_game", Variant());
    EXPECT_TRUE(Eval("return GlobalString.exit_game == nil").AsBool());
    // Class tables are reachable by path too.
    EXPECT_EQ(state->GetValue("Test.Binding.Hero.Lang.English").ToInteger(), 1);
}

TEST_F(StateTest, TablesConvertInOrderAndRefuseCycles) {
    // Keys 1 to 3 form the array part and 10 lies beyond the gap at 4, so ArrayLength is 3 while
    // size counts all five entries. Values lists the array elements first.
    Variant v = Eval("return { 'a', 'b', 'c', n = 1, [10] = 'x' }");
    const Table& t = v.AsTable();
    EXPECT_EQ(t.ArrayLength(), 3u);
    EXPECT_EQ(t.size(), 5u);
    std::vector<Variant> values = t.Values();
    EXPECT_EQ(values[0].AsString(), "a");
    EXPECT_EQ(values[2].AsString(), "c");
    EXPECT_EQ(t.Get(Variant(10)).AsString(), "x");

    Run("cyclic = {}; cyclic.self = cyclic");
    // Tables are converted by value, so following a cycle would never end; the conversion has to
    // stop with an error and still clean up the Lua stack.
    EXPECT_THROW(state->GetValue("cyclic"), std::runtime_error);
    EXPECT_EQ(lua_gettop(state->L()), 0);
    // Deep but acyclic is fine up to the limit.
    Run("deep = {} local t = deep for i = 1, 40 do t.next = {} t = t.next end");
    EXPECT_TRUE(state->GetValue("deep").IsTable());
}

TEST_F(StateTest, LpegFromDebiansLibraryWorksInEveryState) {
    // Long inputs take LPeg's buffer path (luaL_Buffer) past its first block.
    Run(R"(
        local lpeg = require "lpeg"
        word = lpeg.C(lpeg.R("az")^1)
        subst = lpeg.Cs((lpeg.P("a") / "bb" + 1)^0)
        list = lpeg.Ct((lpeg.C(lpeg.R("09")^1) * lpeg.P(",")^-1)^0)
    )");
    EXPECT_EQ(Eval("return word:match('hello world')").AsString(), "hello");
    // Each "a" is replaced by "bb", so 20000 characters become 40000.
    EXPECT_EQ(Eval("return #subst:match(string.rep('a', 20000))").ToInteger(), 40000);
    // The comma is optional in the pattern, so the last number matches without one after it.
    EXPECT_EQ(Eval("return table.concat(list:match('1,22,333'), '|')").AsString(), "1|22|333");
    EXPECT_TRUE(Eval("return lpeg == require('lpeg')").AsBool());
    lua::State other;
    // This state uses the global lpeg with no require of its own. A match without captures returns
    // the position after it, so two x's give 3.
    EXPECT_EQ(other.DoString("return lpeg.match(lpeg.P('x')^1, 'xxy')").front().ToInteger(), 3);
}

TEST_F(StateTest, HostsCanChooseWhatToOpen) {
    // With the three options off, the standard libraries, lpeg and the bound types are all absent;
    // the calls below then add what is needed by hand.
    lua::State bare(lua::Options{false, false, false});
    EXPECT_TRUE(bare.DoString("return string == nil and lpeg == nil and Test == nil").front().AsBool());
    bare.OpenLibraries();
    // The loader's single result is what require("answer") returns. The require function itself
    // comes from the libraries opened just before.
    bare.Preload("answer", [](lua_State* L) {
        lua_pushnumber(L, 42);
        return 1;
    });
    bare.RegisterTypes();
    EXPECT_EQ(bare.DoString("return require('answer')").front().ToInteger(), 42);
    EXPECT_EQ(bare.DoString("return Test.Binding.Hero.Twice(2)").front().ToInteger(), 4);
    EXPECT_EQ(lua::State::From(bare.L()), &bare);
}

TEST_F(StateTest, ANativeFunctionCanBeSetByPath) {
    int calls = 0;
    EXPECT_THROW(state->SetValue("Host.add", Variant(1)), engine::ScriptError);  // Host does not exist
    Run("Host = {}");
    // The lambda refers to the local counter, so the function must not be called after this test
    // ends. An exception thrown in it reaches the script as a Lua error carrying its text.
    state->SetValue("Host.add", Variant(engine::MakeNativeFunction([&](std::span<const Variant> args) {
                        ++calls;
                        if (args.size() < 2) throw std::invalid_argument("two numbers please");
                        return std::vector<Variant>{Variant(args[0].ToNumber() + args[1].ToNumber())};
                    })));
    EXPECT_EQ(Eval("return Host.add(2, 3)").ToInteger(), 5);
    EXPECT_NE(ErrorOf("Host.add(1)").find("two numbers please"), std::string::npos);
    // The count goes up before the argument check, so the good call and the refused one both
    // count. The SetValue that threw never ran the function.
    EXPECT_EQ(calls, 2);
}

// A host's own C function: throws instead of raising, like every registered function.
int HostCheck(lua_State* L) {
    // A local with a destructor, there to show that the stack is unwound when the function throws.
    // A plain lua_error may jump past destructors.
    bindtest::Tracked guard;
    if (!lua_isstring(L, 1)) throw std::invalid_argument("HostCheck wants a string");
    lua_pushvalue(L, 1);
    return 1;
}

TEST_F(StateTest, HostFunctionsThrowThroughGuarded) {
    // The function is a template argument, so the wrapper is itself a plain C function that Lua
    // can take without an upvalue.
    lua_pushcfunction(state->L(), lua::Guarded<HostCheck>);
    lua_setglobal(state->L(), "HostCheck");
    EXPECT_EQ(Eval("return HostCheck('ok')").AsString(), "ok");
    // Reset here because the successful call above also destroyed a guard; the count of 1 below
    // then belongs to the failing call alone.
    bindtest::Tracked::destroyed = 0;
    auto r = Run("return pcall(HostCheck, {})");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsString().find("HostCheck wants a string"), std::string::npos);
    EXPECT_EQ(bindtest::Tracked::destroyed, 1);
}

TEST_F(StateTest, AStateCannotBeClosedFromInsideItsOwnCall) {
    // Closing now would free the Lua state while it is still running this function. Close must
    // refuse with an error, and the state must stay usable afterwards.
    state->SetValue("closeNow", Variant(engine::MakeNativeFunction([this](std::span<const Variant>) {
                        state->Close();
                        return std::vector<Variant>{};
                    })));
    EXPECT_NE(ErrorOf("closeNow()").find("cannot be closed from inside"), std::string::npos);
    EXPECT_FALSE(state->closed());
    EXPECT_EQ(Eval("return 1 + 1").ToInteger(), 2);
}

TEST_F(StateTest, EveryStateHasItsOwnGeneration) {
    // Together with the fixture's state, three are alive at once, so the numbers compared below
    // belong to different live states.
    lua::State a;
    lua::State b;
    EXPECT_GT(a.generation(), 0u);
    EXPECT_NE(a.generation(), b.generation());
    EXPECT_NE(a.generation(), state->generation());
    a.Close();
    EXPECT_TRUE(a.closed());
    a.Close();  // idempotent
}

}  // namespace
