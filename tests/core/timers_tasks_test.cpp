// Interval timers and routine tasks on the engine's virtual clock, and the small containers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Global.h"
#include "core/Singleton.h"
#include "core/SortList.h"
#include "core/Task.h"
#include "core/TimerManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"

using Com::Vossa::Framework::Manager::Task;
using Com::Vossa::Framework::Manager::TaskManager;
using Com::Vossa::Framework::Manager::TimerBehaviour;
using Com::Vossa::Framework::Manager::TimerInfo;
using Com::Vossa::Framework::Manager::TimerManager;
using Com::Vossa::Framework::Utils::Global;
using Com::Vossa::Framework::Utils::Singleton;
using Com::Vossa::Framework::Utils::SortList;
using engine::Engine;
using engine::GameObject;

namespace {

// A client that notes the game time of each call and may act on the manager from inside it.
class Client : public engine::Component, public TimerBehaviour {
public:
    void TimerUpdate() override {
        times.push_back(engine::Time::time());
        if (onTick) onTick();
    }
    std::vector<double> times;
    std::function<void()> onTick;
};

class TimerTest : public testsupport::EngineTest {
protected:
    // The returned info is the very one handed to the manager, so a test can read its tick count
    // or pass it to the stop, resume and remove calls.
    std::shared_ptr<TimerInfo> AddClient(TimerManager& timers, const std::string& name, Client** client) {
        GameObject& object = GameObject::Create(name);
        *client = object.AddComponent<Client>();
        auto info = std::make_shared<TimerInfo>(name, &object);
        timers.AddTimerEvent(info);
        return info;
    }
    // Each call creates another "Timers" object, so a test calls this once per engine reset and
    // keeps the reference.
    TimerManager& Manager() { return *GameObject::Create("Timers").AddComponent<TimerManager>(); }
};

TEST_F(TimerTest, TicksFallOnWholeIntervalsOfGameTime) {
    struct Case {
        double dt;
        float interval;  // 0: the component's own start, Const::TimerInterval
        double seconds;
        std::vector<double> times;
    } cases[] = {
        {0.25, 0, 3.1, {0.0, 1.0, 2.0, 3.0}},
        // StartTimer runs at once too, beside the component's own first tick.
        {0.25, 0.5, 1.6, {0.0, 0.0, 0.5, 1.0, 1.5}},
        // Frames that do not divide the interval: each tick in the first frame at or past its time,
        // and late frames do not push the later ticks back.
        {0.3, 0, 3.1, {0.0, 1.2, 2.1, 3.0}},
    };
    for (const Case& c : cases) {
        ResetEngine();
        TimerManager& timers = Manager();
        Client* client = nullptr;
        auto info = AddClient(timers, "client", &client);
        Engine::Step(c.dt);  // Start: the first tick at once
        // Taken after the first step, so that the opening tick reads 0.0.
        const double start = engine::Time::time();
        // Restarting replaces the one-second series: with 0.5 the expected list holds a single
        // 1.0, where two series side by side would give two.
        if (c.interval > 0) timers.StartTimer(c.interval);
        Engine::Advance(c.seconds, c.dt);
        std::string seen;
        for (double t : client->times) seen += std::to_string(t - start) + " ";
        // Fatal, because the loop below indexes both lists up to the expected size. With dt 0.3
        // the tick due at 1.0 comes in the frame at 1.2, and the one due at 2.0 in the frame at
        // 2.1; counting the second from 1.2 would put it at 2.4 instead.
        ASSERT_EQ(client->times.size(), c.times.size()) << "dt " << c.dt << ": " << seen;
        for (size_t i = 0; i < c.times.size(); ++i) EXPECT_NEAR(client->times[i] - start, c.times[i], 1e-6) << "dt " << c.dt << " tick " << i;
        EXPECT_EQ(info->tick, static_cast<std::int64_t>(c.times.size()));
        EXPECT_FLOAT_EQ(timers.Interval(), c.interval > 0 ? c.interval : 1.f);
    }
}

TEST_F(TimerTest, IntervalChangesWaitForTheNextStartAndStopEndsTheTicks) {
    TimerManager& timers = Manager();
    Client* client = nullptr;
    AddClient(timers, "client", &client);
    Engine::Step(0.25);
    // The running series keeps its one second: the ticks at 0 and 1.0 are the two expected after
    // 1.1 seconds. At 0.25 there would be more by then.
    timers.SetInterval(0.25f);
    Engine::Advance(1.1, 0.25);
    EXPECT_EQ(client->times.size(), 2u) << "still every second";
    timers.StopTimer();
    Engine::Advance(3, 0.25);
    EXPECT_EQ(client->times.size(), 2u);
}

TEST_F(TimerTest, StoppedClientsAreSkippedAndResumedOnesRunAgain) {
    TimerManager& timers = Manager();
    Client* a = nullptr;
    Client* b = nullptr;
    auto infoA = AddClient(timers, "a", &a);
    auto infoB = AddClient(timers, "b", &b);
    timers.AddTimerEvent(infoA);  // listed once
    EXPECT_EQ(timers.objects().size(), 2u);
    // The counts from here, with one tick per second: both clients have 1 after this step; a stays
    // at 1 while b reaches 3; after the resume a has 2 and b has 4; the last second takes b to 5.
    Engine::Step(0.5);
    timers.StopTimerEvent(infoA);
    Engine::Advance(2, 0.5);
    EXPECT_EQ(a->times.size(), 1u);
    EXPECT_EQ(infoA->tick, 1);
    EXPECT_EQ(b->times.size(), 3u);
    timers.ResumeTimerEvent(infoA);
    Engine::Advance(1, 0.5);
    EXPECT_EQ(a->times.size(), 2u);
    EXPECT_EQ(infoA->tick, 2);
    // A removal taken back before the next tick keeps the client.
    timers.RemoveTimerEvent(infoB);
    timers.ResumeTimerEvent(infoB);
    Engine::Advance(1, 0.5);
    EXPECT_EQ(b->times.size(), 5u);
}

TEST_F(TimerTest, ClientsAddedOrRemovedDuringATickAreSafe) {
    TimerManager& timers = Manager();
    Client* first = nullptr;
    Client* second = nullptr;
    Client* late = nullptr;
    auto infoFirst = AddClient(timers, "first", &first);
    auto infoSecond = AddClient(timers, "second", &second);
    std::shared_ptr<TimerInfo> infoLate;
    // The first client removes the second and itself and adds a third, all from its own tick.
    bool done = false;
    first->onTick = [&] {
        // Acts on the first call only, so a second call, should the removal fail, shows up in the
        // counts without adding another 65 entries.
        if (std::exchange(done, true)) return;
        timers.RemoveTimerEvent(infoSecond);
        timers.RemoveTimerEvent(infoFirst);
        GameObject& object = GameObject::Create("late");
        late = object.AddComponent<Client>();
        infoLate = std::make_shared<TimerInfo>("late", &object);
        // Each filler is a separate TimerInfo with the same name and object, and all of them are
        // listed: a duplicate is judged by the info itself, not by its name or target. So many
        // additions also make the list grow far beyond its two entries while the manager is still
        // in the middle of a tick.
        for (int i = 0; i < 64; ++i) timers.AddTimerEvent(std::make_shared<TimerInfo>("filler", &object));
        timers.AddTimerEvent(infoLate);
    };
    Engine::Step(0.5);
    EXPECT_EQ(first->times.size(), 1u);
    EXPECT_EQ(second->times.size(), 0u) << "marked before its turn in the same tick";
    EXPECT_EQ(late->times.size(), 0u) << "added during the tick: first called on the next";
    // Two at the start, both removed by the end of the tick, then 64 fillers and the late client:
    // 2 - 2 + 65.
    EXPECT_EQ(timers.objects().size(), 65u);
    Engine::Advance(1, 0.5);
    EXPECT_EQ(first->times.size(), 1u);
    EXPECT_EQ(late->times.size(), 65u) << "the late client and its 64 fillers, all on one object";
    EXPECT_EQ(infoLate->tick, 1);
}

TEST_F(TimerTest, AClientWhoseObjectIsGoneStillCountsItsTicks) {
    TimerManager& timers = Manager();
    Client* client = nullptr;
    auto info = AddClient(timers, "gone", &client);
    Engine::Step(0.5);
    // Only the info is looked at from here on. Its target turns false, yet the manager goes on
    // serving the entry, and the tick one second later raises the count from 1 to 2.
    engine::Destroy(client->gameObject());
    Engine::Advance(1, 0.5);
    EXPECT_FALSE(info->target);
    EXPECT_EQ(info->tick, 2);
}

// ---- tasks ----

engine::Routine Counting(int* steps, int count) {
    // A step is counted before the wait, so a count of 3 is reached on the third run of the body
    // and the routine ends when it is resumed once more. The parameters are copied into the
    // coroutine frame, but the int that steps points at has to outlive it.
    for (int i = 0; i < count; ++i) {
        ++*steps;
        co_await engine::NextFrame{};
    }
}

class TaskTest : public testsupport::EngineTest {};

TEST_F(TaskTest, FinishedSaysWhetherStopEndedIt) {
    struct Case {
        const char* what;
        bool autoStart;
        bool stop;
        int frames;
        // What each call of Finished passed, in order; empty means it was not called.
        std::vector<bool> finished;
    } cases[] = {
        {"ends by itself", true, false, 10, {false}},
        {"stopped", false, true, 10, {true}},
        {"never started", false, false, 10, {}},
    };
    for (const Case& c : cases) {
        ResetEngine();
        int steps = 0;
        std::vector<bool> finished;
        Task task(Counting(&steps, 3), c.autoStart);
        // Setting this after construction is early enough even with autoStart, since the routine
        // first runs in a later frame.
        task.Finished = [&](bool manual) { finished.push_back(manual); };
        ASSERT_TRUE(GameObject::Find("TaskManager")) << c.what;
        EXPECT_EQ(steps, 0) << c.what << ": the routine begins a frame later";
        if (!c.autoStart && c.stop) {
            // Two frames are more than the one-frame delay of an automatic start, so steps still
            // being 0 shows that the task really waits for Start.
            Engine::Step();
            Engine::Step();
            EXPECT_EQ(steps, 0) << c.what << ": waits for Start";
            task.Start();
            Engine::Step();
            EXPECT_EQ(steps, 1) << c.what;
            task.Stop();
        }
        for (int i = 0; i < c.frames; ++i) Engine::Step();
        EXPECT_EQ(finished, c.finished) << c.what;
        EXPECT_FALSE(task.Running()) << c.what;
        EXPECT_EQ(steps, c.stop ? 1 : c.autoStart ? 3 : 0) << c.what;
    }
}

TEST_F(TaskTest, PausedTasksHoldTheirRoutine) {
    int steps = 0;
    Task task(Counting(&steps, 5));
    Engine::Step();
    Engine::Step();
    Engine::Step();
    const int before = steps;
    // The pause proves something only if the routine has begun, and five steps leave it unfinished
    // after three frames.
    ASSERT_GT(before, 0);
    task.Pause();
    EXPECT_TRUE(task.Paused());
    for (int i = 0; i < 5; ++i) Engine::Step();
    EXPECT_EQ(steps, before);
    EXPECT_TRUE(task.Running());
    task.Unpause();
    for (int i = 0; i < 10; ++i) Engine::Step();
    EXPECT_EQ(steps, 5);
    EXPECT_FALSE(task.Running());
}

TEST_F(TaskTest, ATaskStartedTwiceRunsOnce) {
    int steps = 0;
    int finishedCount = 0;
    Task task(Counting(&steps, 2), false);
    task.Finished = [&](bool) { ++finishedCount; };
    task.Start();
    task.Start();
    for (int i = 0; i < 10; ++i) Engine::Step();
    // The second Start came before the routine ran and this one comes after it ended; neither runs
    // it or reports Finished again.
    task.Start();
    for (int i = 0; i < 10; ++i) Engine::Step();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(TaskTest, TasksShareOneTaskManagerObject) {
    int a = 0, b = 0;
    Task first(Counting(&a, 1));
    Task second(Counting(&b, 1));
    TaskManager* host = TaskManager::Instance();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->gameObject().name(), "TaskManager");
    EXPECT_EQ(host->gameObject().GetComponents<TaskManager>().size(), 1u);
}

// ---- small containers ----

TEST(SortList, KeepsComparerOrderWithEqualItemsAfterTheOneMet) {
    SortList<int> ints([](const int& a, const int& b) { return a < b ? -1 : a > b ? 1 : 0; });
    for (int v : {5, 1, 3, 3}) ints.Add(v);
    EXPECT_EQ(ints.Items(), (std::vector<int>{1, 3, 3, 5}));

    // Items compared by key only: the label shows where each equal one went.
    using Item = std::pair<int, char>;
    // Equal items are placed by where the search meets them, not by age, so callers cannot count
    // on insertion order among them.
    SortList<Item> items([](const Item& a, const Item& b) { return a.first - b.first; });
    for (Item v : {Item{2, 'a'}, Item{1, 'b'}, Item{2, 'c'}, Item{3, 'd'}, Item{2, 'e'}}) items.Add(v);
    std::string order;
    for (const Item& v : items.Items()) order += v.second;
    // Adding e to [b a c d]: the first middle is c, equal, so e goes right after c.
    EXPECT_EQ(order, "baced");
}

struct Counter {
    Counter() { ++made; }
    static inline int made = 0;
};

TEST(Singleton, MakesOneInstanceOnFirstUse) {
    // The count belongs to the whole program, so the check is on its rise. That is 1 only while no
    // earlier code has used Singleton<Counter>, because the first use makes the instance.
    const int before = Counter::made;
    Counter& a = Singleton<Counter>::Instance();
    Counter& b = Singleton<Counter>::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counter::made, before + 1);
}

TEST(Global, SharedTextsByName) {
    // The texts outlive a single test, so a "server" left over from elsewhere would make the first
    // AddValue return false.
    Global::ClearShareVars();
    EXPECT_TRUE(Global::AddValue("server", "eu"));
    EXPECT_FALSE(Global::AddValue("server", "us")) << "a name that exists";
    EXPECT_EQ(Global::GetValue("server"), "eu");
    EXPECT_EQ(Global::GetValue("other"), std::nullopt);
    Global::RemoveValue("server");
    EXPECT_EQ(Global::GetValue("server"), std::nullopt);
    Global::AddValue("a", "1");
    Global::ClearShareVars();
    EXPECT_EQ(Global::GetValue("a"), std::nullopt);
}

}  // namespace
