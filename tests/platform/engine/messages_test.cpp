// Native messages and the main-thread dispatcher: other threads reach the main thread only here.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Messages.h"
#include "platform/engine/TypeBuilder.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;

namespace {

class Receiver : public Component {
public:
    std::vector<std::string> received;
    // Combined with "and" at each delivery, so a single one on another thread leaves it false for
    // good.
    bool allOnMainThread = true;
    // Registration happens on waking, which is at once when the component is added to an active
    // object. Tests can therefore send right after AddComponent.
    void Awake() override {
        RegisterMessage("OnReadFileBack", [this](const std::string& arg) {
            allOnMainThread = allOnMainThread && engine::IsMainThread();
            received.push_back(arg);
        });
    }
};

// Receives through a registered method instead of a registered handler.
class PayReceiver : public Component {
public:
    std::vector<std::string> payments;
    void OnPayBack(const std::string& json) { payments.push_back(json); }
    // The string given here is the name a message must carry to reach the method; this class
    // registers no handler itself.
    static void Bind(engine::TypeBuilder<PayReceiver>& b) {
        b.Base<Component>().AsComponent().Method("OnPayBack", &PayReceiver::OnPayBack);
    }
};

class Messages : public testsupport::EngineTest {
protected:
    // Runs before each test, but the type is registered once per process, and ahead of the base
    // set-up. MessageDrops inherits this.
    void SetUp() override {
        static std::once_flag once;
        std::call_once(once, [] { engine::Register<PayReceiver>("EngineTest.PayReceiver"); });
        EngineTest::SetUp();
    }
};

TEST_F(Messages, AlsoReachARegisteredMethodOfThatName) {
    PayReceiver* receiver = GameObject::Create("PlatformAdapter").AddComponent<PayReceiver>();
    engine::SendMessage("PlatformAdapter", "OnPayBack", R"({"ret":0})");
    Engine::Step();
    EXPECT_EQ(receiver->payments, std::vector<std::string>{R"({"ret":0})"});
}

TEST_F(Messages, FromEightThreadsArriveOnTheMainThreadInEachThreadsOrder) {
    Receiver* receiver = GameObject::Create("PlatformAdapter").AddComponent<Receiver>();
    constexpr int kThreads = 8, kEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, because the loop changes t while the threads
        // run.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                // The text is thread, colon, counter: "3:17" is the eighteenth message of thread
                // 3.
                engine::SendMessage("PlatformAdapter", "OnReadFileBack", std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    // Frames run while the threads send; nothing is delivered outside a frame.
    while (receiver->received.size() < static_cast<std::size_t>(kThreads * kEach)) {
        const std::size_t before = receiver->received.size();
        Engine::Step();
        EXPECT_GE(receiver->received.size(), before);
        // If the engine quit, the missing messages could not arrive and the loop would spin for
        // ever; the size check below then reports the failure.
        if (Engine::HasQuit()) break;
        std::this_thread::yield();
    }
    // Joined before the ASSERT, which returns from the test on failure: destroying a thread that
    // is still joinable ends the process.
    for (auto& th : threads) th.join();
    // One more frame, so that a message delivered twice would show up as a count above 3200.
    Engine::Step();
    ASSERT_EQ(receiver->received.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(receiver->allOnMainThread);
    // Holds the next counter expected from each thread. A thread not seen yet reads as 0, which is
    // its first counter. Messages of different threads may interleave freely.
    std::map<int, int> next;
    for (const std::string& m : receiver->received) {
        const int t = std::stoi(m.substr(0, m.find(':')));
        const int i = std::stoi(m.substr(m.find(':') + 1));
        EXPECT_EQ(i, next[t]) << "thread " << t << " out of order";
        // Resumes from the value received, so a single gap is reported once: after 0, 1, 3 the
        // next expected is 4.
        next[t] = i + 1;
    }
}

TEST_F(Messages, AreDeliveredAtTheStartOfTheNextFrame) {
    Receiver* receiver = GameObject::Create("PlatformAdapter").AddComponent<Receiver>();
    struct Probe : Component {
        Receiver* r = nullptr;
        std::size_t seenInUpdate = 0;
        void Update() override {
            // Counted before sending, so the number covers just what was delivered ahead of this
            // Update.
            seenInUpdate = r->received.size();
            engine::SendMessage("PlatformAdapter", "OnReadFileBack", "from update");
        }
    };
    Probe* probe = GameObject::Create("Probe").AddComponent<Probe>();
    // Must be set before the first step, as Update uses it unchecked.
    probe->r = receiver;
    engine::SendMessage("PlatformAdapter", "OnReadFileBack", "before");
    EXPECT_TRUE(receiver->received.empty());
    Engine::Step();
    EXPECT_EQ(probe->seenInUpdate, 1u) << "delivered before Update";
    EXPECT_EQ(receiver->received, std::vector<std::string>{"before"}) << "one sent during the frame waits for the next";
    Engine::Step();
    // "before" and the first "from update". The one sent during this second frame is still
    // waiting.
    EXPECT_EQ(receiver->received.size(), 2u);
}

TEST_F(Messages, ReachEveryReceiverOfTheObjectAndBinarySafeArguments) {
    GameObject& go = GameObject::Create("PlatformAdapter");
    Receiver* a = go.AddComponent<Receiver>();
    Receiver* b = go.AddComponent<Receiver>();
    // The length is given because construction from the bare literal would stop at the zero byte
    // and yield "a".
    const std::string bytes("a\0b", 3);
    engine::SendMessage("PlatformAdapter", "OnReadFileBack", bytes);
    Engine::Step();
    EXPECT_EQ(a->received, std::vector<std::string>{bytes});
    EXPECT_EQ(b->received, std::vector<std::string>{bytes});
}

// Address of a message that can't be delivered, and the text that the resulting warning must
// contain.
struct DropCase {
    const char* object;
    const char* method;
    const char* warning;
};

class MessageDrops : public Messages, public ::testing::WithParamInterface<DropCase> {};

TEST_P(MessageDrops, AreWarnedAndNeverShowTheArgument) {
    Receiver* receiver = GameObject::Create("PlatformAdapter").AddComponent<Receiver>();
    GameObject& hidden = GameObject::Create("Hidden");
    hidden.AddComponent<Receiver>();
    // This receiver woke and registered its handler before being switched off, so what makes the
    // message drop is the inactive object, not a missing handler.
    hidden.SetActive(false);
    testsupport::ConsoleCapture console;
    engine::SendMessage(GetParam().object, GetParam().method, "token=SECRET");
    Engine::Step();
    EXPECT_TRUE(receiver->received.empty());
    bool warned = false;
    for (const auto& line : console.Lines()) {
        // Checked on all captured lines whatever their type, while one matching warning is enough
        // for the test to pass.
        EXPECT_EQ(line.text.find("SECRET"), std::string::npos);
        warned = warned || (line.type == engine::LogType::Warning && line.text.find(GetParam().warning) != std::string::npos);
    }
    EXPECT_TRUE(warned);
}

INSTANTIATE_TEST_SUITE_P(Unknown, MessageDrops,
                         ::testing::Values(DropCase{"NoSuchObject", "OnReadFileBack", "NoSuchObject"},
                                           DropCase{"PlatformAdapter", "NoSuchMethod", "NoSuchMethod"},
                                           DropCase{"Hidden", "OnReadFileBack", "Hidden"}));

class Dispatcher : public testsupport::EngineTest {};

TEST_F(Dispatcher, RunsJobsFromAnyThreadInPostingOrderInALaterFrame) {
    std::vector<int> order;
    bool onMain = true;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            // The index is copied, the rest is taken by reference. The jobs run in the Step below,
            // while those locals still exist.
            engine::MainThreadDispatcher::Post([&, i] {
                onMain = onMain && engine::IsMainThread();
                order.push_back(i);
            });
        }
    });
    // Once the worker has finished, all 100 jobs are queued, so the pending count is exact and
    // nothing else touches the vector.
    worker.join();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(engine::MainThreadDispatcher::PendingJobs(), 100u);
    Engine::Step();
    // ASSERT rather than EXPECT, since the loop below indexes up to 99.
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(onMain);
}

TEST_F(Dispatcher, AJobPostedByAJobRunsInTheNextFrameAndAThrowingJobStopsNoOther) {
    testsupport::ConsoleCapture console;
    std::vector<std::string> ran;
    engine::MainThreadDispatcher::Post([&] {
        ran.push_back("first");
        engine::MainThreadDispatcher::Post([&] { ran.push_back("posted by first"); });
    });
    // Placed between two good jobs, so "third" shows that the queue goes on after the exception.
    // Its text must turn up on the console.
    engine::MainThreadDispatcher::Post([] { throw std::runtime_error("job failed"); });
    engine::MainThreadDispatcher::Post([&] { ran.push_back("third"); });
    Engine::Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
    Engine::Step();
    EXPECT_EQ(ran.back(), "posted by first");
    EXPECT_TRUE(console.Contains("job failed"));
}

}  // namespace
