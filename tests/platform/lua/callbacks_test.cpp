// Script functions as typed C++ callbacks and C++ callbacks as script functions.
#include <thread>

#include "LuaFixture.h"
#include "platform/engine/Conversions.h"
#include "support/ConsoleCapture.h"

using engine::Variant;
using bindtest::Hero;
using bindtest::World;

namespace {

// As each test needs an object to hold callbacks, ann is spawned and bound to a global of that
// name. The World keeps it beyond the state's end, so a test may destroy the state and still call
// what hero holds.
class CallbackTest : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        hero = World::Spawn("ann");
        Run("ann = BindingWorld.Get('ann')");
    }
    Hero* hero = nullptr;
};

// The function is stored in hero->onLevel as a typed C++ callable: calling it with 4 sets seen to
// 40, and FireLevel(2) sets it to 20.
TEST_F(CallbackTest, AScriptFunctionIsAcceptedWhereACallbackIsExpected) {
    Run("ann:OnLevel(function(n) seen = n * 10 end)");
    ASSERT_TRUE(hero->onLevel);
    hero->onLevel(4);
    EXPECT_EQ(state->GetValue("seen").ToInteger(), 40);
    Run("ann:FireLevel(2)");  // C++ calling back into the script from inside a script call
    EXPECT_EQ(state->GetValue("seen").ToInteger(), 20);
    // nil becomes an empty callable, so C++ code can test for it.
    Run("ann:OnLevel(nil)");
    EXPECT_FALSE(hero->onLevel);
}

// The callback is created inside a coroutine but must not depend on that coroutine running,
// because C++ may call it at any later time.
TEST_F(CallbackTest, CallbacksWorkFromInsideCoroutines) {
    Run(R"(
        co = coroutine.create(function()
            ann:OnLevel(function(n) seen = n; coroutine.running() end)
            ann:FireLevel(7)
            coroutine.yield(seen)
            ann:FireLevel(8)
            return seen
        end)
    )");
    // resume answers true and then the yielded value, here the 7 that FireLevel stored in seen.
    auto first = Run("return coroutine.resume(co)");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].AsBool());
    EXPECT_EQ(first[1].ToInteger(), 7);
    hero->onLevel(9);  // called from C++ while the coroutine is suspended
    EXPECT_EQ(state->GetValue("seen").ToInteger(), 9);
    // The coroutine goes on after its yield, where FireLevel(8) replaces the 9 set from C++ in
    // between.
    auto second = Run("return coroutine.resume(co)");
    EXPECT_EQ(second[1].ToInteger(), 8);
}

// Results a callback does not take are never converted: a table that holds itself is no error.
TEST_F(CallbackTest, ATypedCallbackTakesOnlyTheResultItsSignatureHas) {
    Run(R"(
        loop = {}
        loop.self = loop
        ann:OnLevel(function(n) seen = n return loop, 'more' end)
    )");
    hero->onLevel(6);
    EXPECT_EQ(state->GetValue("seen").ToInteger(), 6);
    // The first result, 4 * 2, is taken; the self-containing table behind it is dropped without
    // being looked at.
    EXPECT_EQ(Eval("return ann:Apply(function(x) return x * 2, loop end, 4)").ToInteger(), 8);
    // No result at all reads as nil, which is no integer.
    EXPECT_NE(ErrorOf("ann:Apply(function(x) end, 4)").find("expected integer, got nil"), std::string::npos);
}

// Adder(5) reaches Lua as an ordinary function, so the type name and 5 + 1 join to "function6".
// Passed on to Apply, Adder(3) turns 4 into 7. With nil there is nothing to call, and Apply
// answers -1.
TEST_F(CallbackTest, ACppCallbackCrossesAsAFunctionAndComesBackUnwrapped) {
    EXPECT_EQ(Eval("local add5 = ann:Adder(5) return type(add5) .. add5(1)").AsString(), "function6");
    EXPECT_EQ(Eval("return ann:Apply(ann:Adder(3), 4)").ToInteger(), 7);
    EXPECT_EQ(Eval("return ann:Apply(function(x) return x * x end, 5)").ToInteger(), 25);
    EXPECT_EQ(Eval("return ann:Apply(nil, 5)").ToInteger(), -1);
    // Arguments are converted when the script calls the function, so the wrong kind is an error at
    // that call.
    std::string err = ErrorOf("return ann:Adder(1)('nope')");
    EXPECT_NE(err.find("expected integer"), std::string::npos) << err;
}

// C++ code that wants to find a callback again needs equality to follow the Lua function itself,
// whatever name or read it came through.
TEST_F(CallbackTest, AFunctionHandedOverTwiceIsTheSameFunction) {
    Run("f = function() end; g = function() end; alias = f; native = ann:Adder(1)");
    // Declared before the cases, so it is destroyed after the references into it.
    lua::State other;
    other.DoString("f = function() end");
    struct Case {
        const char* name;
        engine::FunctionRef a, b;
        bool same;
    };
    const Case cases[] = {
        {"one global read twice", state->GetValue("f").AsFunction(), state->GetValue("f").AsFunction(), true},
        {"two names for one function", state->GetValue("f").AsFunction(), state->GetValue("alias").AsFunction(), true},
        {"two functions", state->GetValue("f").AsFunction(), state->GetValue("g").AsFunction(), false},
        {"a C++ function come back", state->GetValue("native").AsFunction(), state->GetValue("native").AsFunction(), true},
        {"a script function and a C++ one", state->GetValue("f").AsFunction(), state->GetValue("native").AsFunction(), false},
        {"the same name in another state", state->GetValue("f").AsFunction(), other.GetValue("f").AsFunction(), false},
    };
    // Both orders are tried because the comparison must be symmetric. The check for null comes
    // first, since comparing empty references would prove nothing.
    for (const Case& c : cases) {
        ASSERT_TRUE(c.a && c.b) << c.name;
        EXPECT_EQ(engine::SameFunction(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(engine::SameFunction(c.b, c.a), c.same) << c.name << " (reversed)";
    }
    EXPECT_FALSE(engine::SameFunction(state->GetValue("f").AsFunction(), nullptr));
}

// The error goes two ways at once: to the state's hook and, as an exception, to the C++ caller.
TEST_F(CallbackTest, AFailingScriptCallbackThrowsAScriptErrorWithTraceback) {
    std::vector<std::string> reported;
    state->SetErrorHook([&](const engine::ScriptError& e) { reported.push_back(e.what()); });
    Run("ann:OnLevel(function(n) error('level ' .. n .. ' refused') end)");
    try {
        hero->onLevel(3);
        FAIL() << "no ScriptError";
    } catch (const engine::ScriptError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("level 3 refused"), std::string::npos) << what;
        EXPECT_NE(what.find("stack traceback"), std::string::npos) << what;
    }
    // Counted before the pcall below, so this is the hook's one report for the direct call.
    ASSERT_EQ(reported.size(), 1u);
    // Through a script call, the error reaches the script that made it.
    auto r = Run("return pcall(ann.FireLevel, ann, 5)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_NE(r[1].AsString().find("level 5 refused"), std::string::npos);
}

// C++ objects can outlive the state, so a callback they keep must turn into a harmless call that
// leaves a trace in the log.
TEST_F(CallbackTest, ACallbackAfterItsStateIsDestroyedDoesNothingAndWarns) {
    Run("ann:OnLevel(function(n) seen = n end)");
    // print serves as a second callback with another signature, so the check is not tied to the
    // one int parameter.
    hero->onBytes = engine::Conv<std::function<void(std::vector<uint8_t>)>>::FromCallable(state->GetFunction("print"));
    // Read while the state exists, because the warning is expected to name it by this number after
    // it is gone.
    uint64_t generation = state->generation();
    state.reset();
    testsupport::ConsoleCapture console;
    ASSERT_TRUE(hero->onLevel);
    hero->onLevel(1);
    hero->onBytes({1, 2});
    auto lines = console.Lines();
    // One warning for each of the two calls; the capture began after the state was destroyed, so
    // nothing else is counted.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].type, engine::LogType::Warning);
    EXPECT_NE(lines[0].text.find("state " + std::to_string(generation)), std::string::npos) << lines[0].text;
    hero->onLevel = nullptr;  // dropping it after the state is gone touches nothing
    hero->onBytes = nullptr;
}

// The hero carries the callback over to a state that never created it. If the call ran there by
// mistake, it would set seen in the new state.
TEST_F(CallbackTest, ACallbackOfAnOldStateIsANoOpInTheNewOne) {
    Run("ann:OnLevel(function(n) seen = n end)");
    // The old state is kept until the new one exists, so the two live side by side and their
    // generations must differ.
    auto old = std::move(state);
    state = std::make_unique<lua::State>();
    EXPECT_NE(old->generation(), state->generation());
    old.reset();
    testsupport::ConsoleCapture console;
    // Handed to the new state, the dead callback stays dead there.
    Run("ann = BindingWorld.Get('ann'); ann:FireLevel(3)");
    EXPECT_TRUE(state->GetValue("seen").IsNil());
    EXPECT_TRUE(console.Contains("was destroyed"));
}

// The weak table lets the test see whether the function still exists without keeping it alive
// itself.
TEST_F(CallbackTest, ACallbackDroppedOnAnotherThreadIsReleasedAtThePump) {
    Run(R"(
        weak = setmetatable({}, {__mode = 'v'})
        local f = function(n) seen = n end
        weak[1] = f
        ann:OnLevel(f)
    )");
    std::function<void(int)> cb = std::move(hero->onLevel);
    // The lambda takes over the last copy and clears it on the other thread; it has to be mutable
    // to change its capture. The Lua state must not be touched from there, so the release is
    // queued and the count becomes 1.
    std::thread([moved = std::move(cb)]() mutable { moved = nullptr; }).join();
    EXPECT_EQ(state->PendingReleases(), 1u);
    EXPECT_TRUE(Eval("collectgarbage() return weak[1] ~= nil").AsBool());  // still referenced until the pump
    // Run on the script's thread, this drops the queued reference, after which the collector can
    // clear the weak entry.
    state->ReleasePending();
    EXPECT_EQ(state->PendingReleases(), 0u);
    EXPECT_TRUE(Eval("collectgarbage() collectgarbage() return weak[1] == nil").AsBool());
}

// The call returns without running the script and logs a message instead. The join comes before
// seen is read, so the two threads do not overlap.
TEST_F(CallbackTest, CallingAScriptFunctionOffItsThreadIsRefused) {
    Run("ann:OnLevel(function(n) seen = n end)");
    testsupport::ConsoleCapture console;
    std::thread([this] { hero->onLevel(5); }).join();
    EXPECT_TRUE(state->GetValue("seen").IsNil());
    EXPECT_TRUE(console.Contains("off the script thread"));
}

}  // namespace
