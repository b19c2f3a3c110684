// The network event queues: events added from any thread, delivered once per frame on the main
// thread in order, plain events before sequence-number ones.
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetHostTest.h"
#include "net/NetworkManager.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Engine.h"

using Com::Vossa::Framework::Net::LuaBytes;
using Com::Vossa::Framework::Net::NetEvent;
using Com::Vossa::Framework::Net::NetEventQueues;
using Com::Vossa::Framework::Net::NetworkManager;

namespace {

// Records each delivered event as one string, "key:payload" or "key:payload:sn", so a test can
// check content and order with a single vector comparison.
class NetworkEventsTest : public hosttest::NetHostTest {
protected:
    void SetUp() override {
        NetHostTest::SetUp();
        manager_ = engine::GameObject::Create("GameManager").AddComponent<NetworkManager>();
        NetworkManager::SetEventReceiver([this](const NetEvent& e) {
            std::string text = std::to_string(e.key) + ":" + e.payload.bytes();
            if (e.sn) text += ":" + std::to_string(*e.sn);
            delivered_.push_back(text);
            // Runs after the event is recorded, so an event whose hook throws still shows in
            // delivered_.
            if (onEvent_) onEvent_(e);
        });
    }
    NetworkManager* manager_ = nullptr;
    std::vector<std::string> delivered_;
    std::function<void(const NetEvent&)> onEvent_;
};

TEST_F(NetworkEventsTest, PlainEventsFirstAndSequenceEventsOnlyInThatMode) {
    // Added before the plain event and with the mode still off, so the first step must leave it
    // queued rather than drop it.
    NetworkManager::AddEvent(5, 1, LuaBytes::FromText("sn-a"));
    NetworkManager::AddEvent(7, LuaBytes::FromText("plain"));
    engine::Engine::Step();
    EXPECT_EQ(delivered_, std::vector<std::string>{"7:plain"});
    EXPECT_EQ(NetEventQueues::WithSNCount(), 1u) << "waits for the mode";

    delivered_.clear();
    manager_->SetTcpWithMsgSN(true);
    NetworkManager::AddEvent(6, 2, LuaBytes::FromText("sn-b"));
    NetworkManager::AddEvent(101, LuaBytes::FromText("connect"));
    engine::Engine::Step();
    // 101 was added last but comes first as a plain event; 5, held over from the earlier step,
    // keeps its place ahead of 6.
    EXPECT_EQ(delivered_, (std::vector<std::string>{"101:connect", "5:sn-a:1", "6:sn-b:2"}));
}

TEST_F(NetworkEventsTest, EventsAddedWhileDeliveringArriveInTheSameFrame) {
    onEvent_ = [](const NetEvent& e) {
        // The key check matters: events added here go out in the same step, so adding one for
        // every event would keep that step from ending.
        if (e.key == 1) NetworkManager::AddEvent(9, LuaBytes::FromText("again"));
    };
    NetworkManager::AddEvent(1, LuaBytes::FromText("first"));
    engine::Engine::Step();
    EXPECT_EQ(delivered_, (std::vector<std::string>{"1:first", "9:again"}));
}

TEST_F(NetworkEventsTest, AFailingReceiverEndsThatFramesDelivery) {
    onEvent_ = [](const NetEvent& e) {
        if (e.key == 2) throw std::runtime_error("script error");
    };
    for (int k = 1; k <= 4; ++k) NetworkManager::AddEvent(k, LuaBytes::FromText("x"));
    engine::Engine::Step();
    // The throw does not escape Step. Event 2 is used up and not retried, while 3 and 4 stay
    // queued for the next step.
    EXPECT_EQ(delivered_, (std::vector<std::string>{"1:x", "2:x"}));
    engine::Engine::Step();
    EXPECT_EQ(delivered_, (std::vector<std::string>{"1:x", "2:x", "3:x", "4:x"}));
}

TEST_F(NetworkEventsTest, WithoutAReceiverEventsAreDiscarded) {
    NetworkManager::SetEventReceiver({});
    NetworkManager::AddEvent(7, LuaBytes::FromText("lost"));
    engine::Engine::Step();
    // The step empties the queue even with nobody to hear it, so nothing is kept for a later
    // receiver.
    EXPECT_EQ(NetEventQueues::PlainCount(), 0u);
}

TEST_F(NetworkEventsTest, EveryThreadsEventsArriveIntactAndInOrder) {
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) NetworkManager::AddEvent(t, LuaBytes::FromText(std::to_string(i)));
        });
    }
    // All 4000 adds must be finished before the single step that has to deliver them.
    for (auto& th : threads) th.join();
    engine::Engine::Step();
    ASSERT_EQ(delivered_.size(), static_cast<size_t>(kThreads * kEach));
    // Threads may interleave freely, so order is checked per key: "3:17" passes only if 3:0 to
    // 3:16 came before it, once each.
    std::vector<int> next(kThreads, 0);
    for (const std::string& d : delivered_) {
        const int key = std::stoi(d.substr(0, d.find(':')));
        EXPECT_EQ(d.substr(d.find(':') + 1), std::to_string(next[key]++));
    }
}

TEST(LuaBytes, KeepsEveryByte) {
    // The explicit length (3 bytes, the bar and 12 characters) is needed because a plain literal
    // would end at the leading zero byte and give an empty string.
    const std::string raw("\0\x01\xff|HttpExtData:", 16);
    EXPECT_EQ(LuaBytes::FromBytes(raw).bytes(), raw);
    EXPECT_EQ(LuaBytes::FromBytes(raw.data(), raw.size()).size(), 16u);
    EXPECT_EQ(LuaBytes::FromBytes(raw).ToVariant().AsString(), raw);
    EXPECT_TRUE(LuaBytes().empty());
}

}  // namespace
