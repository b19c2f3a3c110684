#pragma once
// A fresh engine and a fresh host activity per test, and a probe component that records the
// native messages it receives.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
    static void Fresh() { host::Activity::Current().Reset(); }
    static host::Activity& activity() { return host::Activity::Current(); }

    // A scene object with a probe listening to the given methods.
    static MessageProbe& Probe(const std::string& objectName, const std::vector<std::string>& methods) {
        auto& probe = *engine::GameObject::Create(objectName).AddComponent<MessageProbe>();
        for (const auto& m : methods) probe.Listen(m);
        return probe;
    }
};

}  // namespace hosttest
