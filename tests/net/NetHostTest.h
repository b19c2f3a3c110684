#pragma once
// The host tests whose messages reach the network events: CoreHostTest, and the network queues and
// the test receiver clean before and after.
#include <utility>
#include <vector>

#include "core/CoreHostTest.h"
#include "net/NetEvent.h"
#include "net/NetworkManager.h"

namespace hosttest {

class NetHostTest : public CoreHostTest {
protected:
    void SetUp() override {
        CoreHostTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        Fresh();
        CoreHostTest::TearDown();
    }
    static void Fresh() {
        Com::Vossa::Framework::Net::NetEventQueues::Clear();
        Com::Vossa::Framework::Net::NetworkManager::SetEventReceiver({});
    }

    // Every queued plain network event, oldest first (the queue is emptied).
    static std::vector<Com::Vossa::Framework::Net::NetEvent> TakeEvents() {
        std::vector<Com::Vossa::Framework::Net::NetEvent> out;
        while (auto e = Com::Vossa::Framework::Net::NetEventQueues::TakePlain()) out.push_back(std::move(*e));
        return out;
    }
};

}  // namespace hosttest
