#pragma once
// A fresh engine and a fresh host activity per test, and a probe component that records the
// native messages it receives.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/Const.h"
#include "core/GameConfig.h"
#include "net/NetEvent.h"
#include "net/NetworkManager.h"
#include "platform/engine/GameObject.h"
#include "platform/host/Activity.h"
#include "support/EngineFixture.h"

namespace hosttest {

// Records (method, argument) of every message sent to the methods it listens to.
class MessageProbe : public engine::Component {
public:
    void Listen(const std::string& method) {
        RegisterMessage(method, [this, method](const std::string& arg) { received.emplace_back(method, arg); });
    }
    std::vector<std::pair<std::string, std::string>> received;
};

class HostTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Fresh();
    }
    void TearDown() override {
        Fresh();
        EngineTest::TearDown();
    }
    static void Fresh() {
        host::Activity::Current().Reset();
        Com::Vossa::Framework::Net::NetEventQueues::Clear();
        Com::Vossa::Framework::Net::NetworkManager::SetEventReceiver({});
        GameConfig::ResetToDefaults(false);
        Com::Vossa::Framework::Utils::Const::UserId.clear();
    }
    static host::Activity& activity() { return host::Activity::Current(); }

    // A scene object with a probe listening to the given methods.
    static MessageProbe& Probe(const std::string& objectName, const std::vector<std::string>& methods) {
        auto& probe = *engine::GameObject::Create(objectName).AddComponent<MessageProbe>();
        for (const auto& m : methods) probe.Listen(m);
        return probe;
    }

    // Every queued plain network event, oldest first (the queue is emptied).
    static std::vector<Com::Vossa::Framework::Net::NetEvent> TakeEvents() {
        std::vector<Com::Vossa::Framework::Net::NetEvent> out;
        while (auto e = Com::Vossa::Framework::Net::NetEventQueues::TakePlain()) out.push_back(std::move(*e));
        return out;
    }
};

}  // namespace hosttest
