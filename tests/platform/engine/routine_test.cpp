// Routines on the virtual clock: each kind of wait, stopping, and what ends a routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;
using engine::Time;

namespace {

// Starts coroutines on a Host component and moves the engine by fixed frames of 0.1 s, so each
// wait ends in a frame that can be worked out beforehand. Host and the routines write to this
// shared journal, which shows their order within a frame; counters passed by reference show how
// often a routine resumed. The fixture clears the journal and makes a new host for each test.
std::vector<std::string> journal;

class Host : public Component {
public:
    void Update() override { journal.push_back("Update"); }
    void LateUpdate() override { journal.push_back("LateUpdate"); }
};

constexpr double kDt = 0.1;

// Frames on the virtual clock until the routine is done (at most `limit`); the frame it ended in.
int FramesUntilDone(const RoutineHandle& h, int limit = 100) {
    // The limit keeps a routine that never ends from hanging the run. The return value is the same
    // frame count in that case, so callers must check done() themselves.
    for (int i = 0; i < limit && !h.done(); ++i) Engine::Step(kDt);
    return Time::frameCount();
}

Routine Mark(std::string what) {
    journal.push_back(what);
    // There is nothing to wait for, but co_return is what makes this function a coroutine and so
    // gives it a Routine to return.
    co_return;
}

// Counts the frames it has resumed in. (Coroutine lambdas must not capture: their captures die with
// the temporary lambda, so state goes in as parameters.)
Routine Ticker(int& ticks) {
    // Never ends by itself, so done() on its handle means that something stopped it. The count
    // goes up after the wait: starting it adds nothing and n frames give n. The int has to outlive
    // the last resume.
    for (;;) {
        co_await engine::NextFrame{};
        ++ticks;
    }
}

struct WaitCase {
    const char* name;
    // Makes the routine on demand, because it needs the test's host and flag, which do not exist
    // when the table is built.
    std::function<Routine(Host&, bool& flag)> routine;
    float timeScale;
    int setFlagAtFrame;     // -1: never
    // Counted from the frame in which the routine was started, so 0 means it finished inside
    // StartRoutine.
    int expectedEndFrame;   // the frame in which the routine finishes
};

class RoutineTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
        // Needs the engine that the base SetUp prepares, so it comes after that call.
        host_ = GameObject::Create("Host").AddComponent<Host>();
    }
    Host* host_ = nullptr;
};

class RoutineWaits : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

const WaitCase kWaits[] = {
    {"next frame", [](Host&, bool&) -> Routine { co_await engine::NextFrame{}; }, 1.0f, -1, 1},
    {"two next frames", [](Host&, bool&) -> Routine {
         co_await engine::NextFrame{};
         co_await engine::NextFrame{};
     }, 1.0f, -1, 2},
    // 1 s of scaled time at half speed is 2 s of frames of 0.1 s.
    {"scaled seconds", [](Host&, bool&) -> Routine { co_await engine::WaitForSeconds{1.0}; }, 0.5f, -1, 20},
    {"real seconds ignore the time scale", [](Host&, bool&) -> Routine { co_await engine::WaitForSecondsRealtime{1.0}; },
     0.0f, -1, 10},
    {"until a condition, checked from the next frame on",
     [](Host&, bool& flag) -> Routine { co_await engine::WaitUntil{[&flag] { return flag; }}; }, 1.0f, 4, 4},
    {"another routine", [](Host& h, bool&) -> Routine {
         // The inner wait of 0.5 s takes 5 frames, and the outer routine must go on in the same
         // frame the inner one ends, not in the sixth.
         RoutineHandle inner = h.StartRoutine([]() -> Routine { co_await engine::WaitForSeconds{0.5}; }());
         co_await inner;
     }, 1.0f, -1, 5},
    {"a sub-routine awaited directly", [](Host&, bool&) -> Routine {
         // Awaited without being started on a component. Its three waits end in frame 3, and
         // returning to the caller costs no further frame.
         co_await []() -> Routine {
             co_await engine::NextFrame{};
             co_await engine::NextFrame{};
             co_await engine::NextFrame{};
         }();
     }, 1.0f, -1, 3},
    {"a finished routine goes on at once", [](Host& h, bool&) -> Routine {
         // Mark has no wait, so it is done before StartRoutine returns, and awaiting its handle
         // does not suspend.
         RoutineHandle done = h.StartRoutine(Mark("x"));
         co_await done;
     }, 1.0f, -1, 0},
};

TEST_P(RoutineWaits, EndInTheExpectedFrame) {
    const WaitCase& c = GetParam();
    Time::set_timeScale(c.timeScale);
    bool flag = false;
    Engine::Step(kDt);  // frame 1 begins the clock; the routine starts after it
    const int startFrame = Time::frameCount();
    RoutineHandle h = host_->StartRoutine(c.routine(*host_, flag));
    // The handle is valid even for a routine that has already finished, as in the last case of the
    // table.
    ASSERT_TRUE(h);
    for (int i = 0; i < 100 && !h.done(); ++i) {
        // Sets the flag just before the wanted frame: for 4 it is set once 3 frames have passed,
        // so frame 4 is the first to see it. For -1 the comparison is with -2, which the
        // difference never reaches.
        if (Time::frameCount() - startFrame == c.setFlagAtFrame - 1) flag = true;
        Engine::Step(kDt);
    }
    EXPECT_TRUE(h.done());
    EXPECT_EQ(Time::frameCount() - startFrame, c.expectedEndFrame);
}

INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaits, ::testing::ValuesIn(kWaits), [](const auto& info) {
    std::string name;
    // Test names may hold only letters, digits and underscores, so "next frame" becomes
    // "next_frame". The cast is needed because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWaitThenAfterUpdateAndBeforeLateUpdate) {
    // The lambda is called on the spot and the Routine it returns is started, so "begin" is in the
    // journal before the first Step.
    host_->StartRoutine([]() -> Routine {
        journal.push_back("begin");
        co_await engine::NextFrame{};
        journal.push_back("resumed");
        co_await engine::WaitForEndOfFrame{};
        journal.push_back("end of frame");
    }());
    Engine::Step(kDt);
    EXPECT_EQ(journal, (std::vector<std::string>{"begin", "Update", "resumed", "LateUpdate", "end of frame"}));
}

TEST_F(RoutineTest, RealSecondsFollowTheVirtualClock) {
    RoutineHandle h = host_->StartRoutine([]() -> Routine { co_await engine::WaitForSecondsRealtime{2.0}; }());
    const double before = Time::realtimeSinceStartup();
    FramesUntilDone(h);
    EXPECT_TRUE(h.done());
    // 2 s is 20 frames, well under the limit. The tolerance is there because adding 0.1 repeatedly
    // is not exact in binary.
    EXPECT_NEAR(Time::realtimeSinceStartup() - before, 2.0, 1e-6);
}

TEST_F(RoutineTest, StopAllFromInsideOneEndsEveryRoutineOfTheComponent) {
    int afterStop = 0;
    // Started before the stopper, so in frame 1 it may resume first and count once. Every routine
    // here shares the one counter, so any resume after the stop would push it above 1.
    RoutineHandle other = host_->StartRoutine(Ticker(afterStop));
    RoutineHandle stopper = host_->StartRoutine([](Host* host, int& count) -> Routine {
        co_await engine::NextFrame{};
        // Started from inside, then stopped with the rest.
        host->StartRoutine(Ticker(count));
        // This marks the running routine as well but does not cut it short: the next line still
        // runs, and the routine ends at its following wait, so the ++count after it is never
        // reached.
        host->StopAllRoutines();
        journal.push_back("still running until the next wait");
        co_await engine::NextFrame{};
        ++count;
    }(host_, afterStop));
    for (int i = 0; i < 5; ++i) Engine::Step(kDt);
    EXPECT_TRUE(other.done());
    EXPECT_TRUE(stopper.done());
    EXPECT_LE(afterStop, 1) << "the other routine may have resumed once before the stop, never after";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "still running until the next wait"), 1);
}

TEST_F(RoutineTest, StopOneLeavesTheOthers) {
    int a = 0, b = 0;
    auto counter = [](int& n) -> Routine {
        for (;;) {
            // Counts before it waits, so starting already gives 1. Routine a gets one more in the
            // first frame and is stopped at 2; b runs through all three frames and reaches 4.
            ++n;
            co_await engine::NextFrame{};
        }
    };
    RoutineHandle ha = host_->StartRoutine(counter(a));
    RoutineHandle hb = host_->StartRoutine(counter(b));
    Engine::Step(kDt);
    host_->StopRoutine(ha);
    Engine::Step(kDt);
    Engine::Step(kDt);
    EXPECT_TRUE(ha.done());
    EXPECT_FALSE(hb.done());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 4);
}

TEST_F(RoutineTest, APausedRoutineHoldsItsPlaceAndItsWaitGoesOnCounting) {
    int ticks = 0;
    RoutineHandle ticker = host_->StartRoutine(Ticker(ticks));
    // Due after 3 frames. One passes before the pause and five during it, so the wait runs out
    // while the routine is paused.
    RoutineHandle sleeper = host_->StartRoutine([]() -> Routine { co_await engine::WaitForSeconds{0.3}; }());
    Engine::Step(kDt);
    ticker.SetPaused(true);
    sleeper.SetPaused(true);
    for (int i = 0; i < 5; ++i) Engine::Step(kDt);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(sleeper.done()) << "its wait ran out while it was paused";
    EXPECT_TRUE(ticker.paused());
    ticker.SetPaused(false);
    sleeper.SetPaused(false);
    Engine::Step(kDt);
    // One resume after the pause, not six: the frames missed while paused are not made up.
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(sleeper.done()) << "ends in the first frame after it is unpaused";
}

TEST_F(RoutineTest, AWaiterOfAStoppedRoutineGoesOn) {
    // 100 s would take 1000 frames, so within this test only Stop can end it.
    RoutineHandle inner = host_->StartRoutine([]() -> Routine { co_await engine::WaitForSeconds{100}; }());
    bool resumed = false;
    GameObject& other = GameObject::Create("Other");
    Host* otherHost = other.AddComponent<Host>();
    // Runs on another object, so stopping the inner routine does not stop this one. The waiter
    // resumes as if the inner one had finished and is not told the difference.
    otherHost->StartRoutine([](RoutineHandle wait, bool& done) -> Routine {
        co_await wait;
        done = true;
    }(inner, resumed));
    Engine::Step(kDt);
    inner.Stop();
    Engine::Step(kDt);
    EXPECT_TRUE(resumed);
}

struct EndingCase {
    const char* name;
    std::function<void(Host&)> end;
    int ticks;  // a destroy takes effect at the end of the next frame, so the routine runs once more
};

class RoutineEndings : public RoutineTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(RoutineEndings, StopTheRoutine) {
    int ticks = 0;
    RoutineHandle h = host_->StartRoutine(Ticker(ticks));
    Engine::Step(kDt);
    ASSERT_EQ(ticks, 1);
    // One tick has been counted by now. A deferred destroy lets the next frame run the routine
    // once more and gives 2; an immediate destroy or a deactivation leaves it at 1.
    GetParam().end(*host_);
    for (int i = 0; i < 3; ++i) Engine::Step(kDt);
    EXPECT_TRUE(h.done());
    EXPECT_EQ(ticks, GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Endings, RoutineEndings,
                         ::testing::Values(EndingCase{"ObjectDestroyed", [](Host& h) { engine::Destroy(h.gameObject()); }, 2},
                                           EndingCase{"ComponentDestroyed", [](Host& h) { engine::Destroy(h); }, 2},
                                           EndingCase{"DestroyedAtOnce", [](Host& h) { engine::DestroyImmediate(h); }, 1},
                                           EndingCase{"ObjectDeactivated", [](Host& h) { h.gameObject().SetActive(false); }, 1},
                                           EndingCase{"ParentDeactivated",
                                                      [](Host& h) {
                                                          GameObject& p = GameObject::Create("P");
                                                          h.gameObject().SetParent(&p);
                                                          // The host's own active flag is not touched; being
                                                          // inactive through a parent is enough to end its
                                                          // routines.
                                                          p.SetActive(false);
                                                      },
                                                      1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ADisabledComponentKeepsItsRoutines) {
    int ticks = 0;
    host_->StartRoutine(Ticker(ticks));
    // Disabling the component differs from deactivating its object: the routine goes on and ticks
    // in all 3 frames.
    host_->set_enabled(false);
    for (int i = 0; i < 3; ++i) Engine::Step(kDt);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoutineTest, DoesNotStartOnAnInactiveObject) {
    testsupport::ConsoleCapture console;
    host_->gameObject().SetActive(false);
    bool ran = false;
    RoutineHandle h = host_->StartRoutine([](bool& flag) -> Routine {
        flag = true;
        co_return;
    }(ran));
    // The handle is empty, yet done() is true, so a loop that waits for done() ends at once. The
    // body has not run even up to its first wait.
    EXPECT_FALSE(h);
    EXPECT_TRUE(h.done());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(console.Contains("inactive"));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    testsupport::ConsoleCapture console;
    int survivor = 0;
    host_->StartRoutine(Ticker(survivor));
    RoutineHandle thrower = host_->StartRoutine([]() -> Routine {
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    }());
    RoutineHandle badCondition = host_->StartRoutine([]() -> Routine {
        // Here the exception comes from the condition, not from the routine's own body, and must
        // end the routine in the same way. The return type is spelled out because a lambda that
        // only throws would be deduced as void.
        co_await engine::WaitUntil{[]() -> bool { throw std::runtime_error("bad condition"); }};
    }());
    Engine::Step(kDt);
    Engine::Step(kDt);
    EXPECT_TRUE(thrower.done());
    EXPECT_TRUE(badCondition.done());
    // The ticker counts in both frames, so neither exception cut a frame short or stopped its
    // neighbour.
    EXPECT_EQ(survivor, 2);
    EXPECT_TRUE(console.Contains("boom"));
    EXPECT_TRUE(console.Contains("bad condition"));
}

}  // namespace
