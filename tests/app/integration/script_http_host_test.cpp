// The scripts' HTTP requests on the native road: the simulated host activity makes the request,
// and its answer comes back through the app's PlatformAdapter as a network event the scripts hear.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameManager.h"
#include "app/PlatformAdapter.h"
#include "core/Platform.h"
#include "net/NetworkManager.h"
#include "net/integration/ScriptHttpTest.h"
#include "platform/engine/Engine.h"
#include "platform/host/Activity.h"

using Com::Vossa::Framework::Net::NetworkManager;
using nettest::Hex;

namespace {

// With the real game manager and the app's sides of the ports.
class ScriptHttpTest : public nettest::ScriptHttpTest {
protected:
    void AddGameManager(engine::GameObject& go) override { go.AddComponent<Com::Vossa::Framework::Manager::GameManager>(); }
    bool OnTestSides() const override { return false; }
};

TEST_F(ScriptHttpTest, OnAndroidWithTheSwitchOnTheHostDoesTheRequest) {
    // The host answers through "PlatformAdapter", which queues the event.
    engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
    MakeScene();
    Com::Vossa::Framework::Utils::Platform::Init();
    engine::Engine::Step();
    host::Activity::Current().ClearCalls();

    const auto heard = Request({{42, Url("/answer?text=a%2Bb")}}, "q=1");
    const auto calls = host::Activity::Current().CallsOf("httpRequest");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args.at(1).AsString(), "q=1");
    EXPECT_EQ(calls[0].args.at(2).AsString(), "42");
    EXPECT_EQ(NetworkManager::RunningHttpWorkers(), 0) << "no managed worker";
    // The host delivers its body as it is: no URL-decoding on this road.
    EXPECT_EQ(heard, std::vector<std::string>{"42|" + Hex("a+b")});
}

}  // namespace
