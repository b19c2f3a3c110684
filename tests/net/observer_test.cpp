// The reachability observer over the engine's reachability value, polled once a second.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "net/NetworkObserver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reachability.h"

using Com::Vossa::Framework::Net::NetReachability;
using Com::Vossa::Framework::Net::NetworkObserver;
using engine::NetworkReachability;
using engine::Reachability;

namespace {

// Sets the engine's reachability value, advances the virtual clock far enough for a poll, and
// compares what the registered callbacks recorded. The value is reached through static calls and
// outlives a test, so the fixture puts it back to the local area network on both sides of each
// one. Native callbacks append to heard_, script callbacks to a global table named HEARD, and both
// receive numbers, 1 for the carrier network and 2 for the local area network. A call is expected
// only when the value differs from the one polled before, so the order of the changes matters
// within a test.
class ObserverTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The tests take this as the state the observer first sees; a first step that sets the
        // same value must therefore be heard by nobody.
        Reachability::set_internetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    void TearDown() override {
        Reachability::set_internetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        NetTest::TearDown();
    }
    // An observer whose callback records what it hears.
    NetworkObserver::CallbackNetStatus Recorder() {
        // The lambda captures the fixture, so the callback may be called only while the test
        // object lives. The enum is stored as an int so that expectations can be written as plain
        // lists such as {1, 2}.
        return NetworkObserver::CallbackNetStatus([this](NetReachability r) { heard_.push_back(static_cast<int>(r)); });
    }
    // A tenth of a second more than the polling interval, so a poll falls inside each call. If two
    // fall inside one call, the second finds the value unchanged and adds nothing.
    static void Poll() { engine::Engine::Advance(1.1); }
    std::vector<int> heard_;
};

TEST_F(ObserverTest, GainingANetworkCallsTheObserversLosingItCallsNobody) {
    NetworkObserver* observer = NetworkObserver::Instance();
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->gameObject().name(), "NetworkObserver");
    EXPECT_EQ(observer->reachability(), NetReachability::ViaLocalArea);
    observer->RegisterStatusObserver(Recorder());
    // Each step: the device's state, then what the observers heard during that second.
    struct Step {
        NetworkReachability device;
        std::vector<int> heard;
    } steps[] = {
        {NetworkReachability::ReachableViaLocalAreaNetwork, {}},
        {NetworkReachability::NotReachable, {}},
        {NetworkReachability::ReachableViaLocalAreaNetwork, {2}},
        {NetworkReachability::ReachableViaCarrierDataNetwork, {1}},
        {NetworkReachability::ReachableViaCarrierDataNetwork, {}},
        {NetworkReachability::ReachableViaLocalAreaNetwork, {2}},
    };
    // The steps build on one another through a single observer: the third hears 2 only because the
    // second took the network away, and the fifth hears nothing because the fourth already set the
    // carrier network.
    for (const auto& s : steps) {
        // Without this, the calls of earlier steps would be counted again in this one.
        heard_.clear();
        Reachability::set_internetReachability(s.device);
        Poll();
        EXPECT_EQ(heard_, s.heard) << static_cast<int>(s.device);
    }
}

TEST_F(ObserverTest, ACallbackIsKeptOnceAndMayChangeTheSetWhileCalled) {
    NetworkObserver* observer = NetworkObserver::Instance();
    auto cb = Recorder();
    observer->RegisterStatusObserver(cb);
    observer->RegisterStatusObserver(cb);
    EXPECT_EQ(observer->ObserverCount(), 1u);
    // A second observer removes itself and the first when called.
    NetworkObserver::CallbackNetStatus remover;
    // The variable is declared first and assigned here because the lambda has to name itself. It
    // captures by reference, so when it runs it sees the assigned callback, not the empty one.
    remover = NetworkObserver::CallbackNetStatus([&](NetReachability) {
        observer->UnRegisterStatusObserver(cb);
        observer->UnRegisterStatusObserver(remover);
    });
    observer->RegisterStatusObserver(remover);
    Reachability::set_internetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Poll();
    EXPECT_EQ(observer->ObserverCount(), 0u);
    // Taking the first callback out empties the set at once, but the round of calls already under
    // way still includes it.
    EXPECT_EQ(heard_, std::vector<int>{1}) << "the snapshot still reached the first";
}

TEST_F(ObserverTest, AFailingCallbackDoesNotStopThePolling) {
    NetworkObserver* observer = NetworkObserver::Instance();
    observer->RegisterStatusObserver(NetworkObserver::CallbackNetStatus([](NetReachability) { throw std::runtime_error("observer broke"); }));
    observer->RegisterStatusObserver(Recorder());
    Reachability::set_internetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Poll();
    Reachability::set_internetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Poll();
    // The 2 can only come from a poll that ran after the one in which the other callback threw.
    EXPECT_EQ(heard_, (std::vector<int>{1, 2}));
}

TEST_F(ObserverTest, ADestroyedObserverIsMadeAfreshWithAnEmptySet) {
    NetworkObserver* first = NetworkObserver::Instance();
    first->RegisterStatusObserver(Recorder());
    engine::Destroy(first->gameObject());
    // The frame lets the destruction be carried out before Instance is asked again.
    engine::Engine::Step();
    // The result is judged by its empty set and not compared with the first pointer, which may no
    // longer point at a live object and whose address could be used again.
    NetworkObserver* second = NetworkObserver::Instance();
    EXPECT_EQ(second->ObserverCount(), 0u);
    EXPECT_EQ(NetworkObserver::Instance(), second);
}

TEST_F(ObserverTest, ScriptsRegisterAndHearNumbers) {
    MakeScene();
    Scripts().DoString(R"(
      HEARD = {}
      local obs = Com.Vossa.Framework.Net.NetworkObserver.Instance
      obs:RegisterStatusObserver(function(state) HEARD[#HEARD + 1] = state end))");
    Reachability::set_internetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    Poll();
    auto heard = Scripts().TableValues("HEARD").value();
    // Stops the test here when nothing was heard, since the next line reads the first element.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].ToInteger(), 1);
}

TEST_F(ObserverTest, AScriptFunctionIsOneObserverHoweverOftenItIsHandedOver) {
    MakeScene();
    // The global functions are the same value each time they are handed over, while make() is
    // called anew for each registration and its two results count as two observers. The functions
    // look HEARD up by name when called, so they write to the table the current case has just
    // created.
    Scripts().DoString(R"(
      function heard(state) HEARD[#HEARD + 1] = state end
      function other(state) end
      function make() return function(state) HEARD[#HEARD + 1] = state end end)");
    struct Case {
        const char* script;
        size_t observers;
        size_t calls;  // how often the scripts hear one change
    };
    const Case cases[] = {
        {"obs:RegisterStatusObserver(heard) obs:RegisterStatusObserver(heard)", 1, 1},
        {"obs:RegisterStatusObserver(heard) obs:UnRegisterStatusObserver(heard)", 0, 0},
        {"obs:RegisterStatusObserver(heard) obs:UnRegisterStatusObserver(other)", 1, 1},
        {"obs:RegisterStatusObserver(make()) obs:RegisterStatusObserver(make())", 2, 2},
    };
    // Flipped once per case, so the cases run carrier, local, carrier, local. Setting the same
    // value twice would give the new observer no change to report, and the call counts would stay
    // at zero.
    bool carrier = false;
    for (const Case& c : cases) {
        // A fresh observer for each case.
        engine::Destroy(NetworkObserver::Instance()->gameObject());
        engine::Engine::Step();
        Scripts().DoString("HEARD = {} obs = Com.Vossa.Framework.Net.NetworkObserver.Instance " + std::string(c.script));
        EXPECT_EQ(NetworkObserver::Instance()->ObserverCount(), c.observers) << c.script;
        carrier = !carrier;
        Reachability::set_internetReachability(carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                                                       : NetworkReachability::ReachableViaLocalAreaNetwork);
        Poll();
        EXPECT_EQ(Scripts().TableValues("HEARD").value().size(), c.calls) << c.script;
    }
}

TEST_F(ObserverTest, HostJsonSetsTheDevicesReachability) {
    struct Case {
        const char* json;
        NetworkReachability expected;
        bool ok;
    } cases[] = {
        {R"({"reachability": "carrierData"})", NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {R"({"reachability": "none"})", NetworkReachability::NotReachable, true},
        {R"({})", NetworkReachability::ReachableViaLocalAreaNetwork, true},
        {R"({"reachability": "satellite"})", NetworkReachability::ReachableViaLocalAreaNetwork, false},
    };
    for (const auto& c : cases) {
        // Starting from a known value shows that an absent key and an unknown word both leave it
        // untouched; they differ only in whether the hooks report success.
        Reachability::set_internetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        WriteAppFile("host.json", c.json);
        std::string error;
        EXPECT_EQ(engine::Engine::RunAppStartHooks(&error), c.ok) << c.json << " " << error;
        EXPECT_EQ(Reachability::internetReachability(), c.expected) << c.json;
    }
}

}  // namespace
