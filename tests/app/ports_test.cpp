// The calls that go up from the rooms below, against the real UI manager installed by the app
// room: script HTTP raises the loading veil and its answer takes it down (both roads), a closed
// game-server connection gives input back, and the account client's failures reach the toasts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/AuthSystem.h"
#include "account/Localize.h"
#include "account/RequestForm.h"
#include "account/SDKCore.h"
#include "app/AppUiTest.h"
#include "app/PlatformAdapter.h"
#include "app/ioo.h"
#include "core/GameConfig.h"
#include "core/Platform.h"
#include "net/NetworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reachability.h"
#include "platform/host/Activity.h"
#include "platform/toolkit/UILabel.h"
#include "support/EngineFixture.h"
#include "support/HttpPeer.h"
#include "support/Peers.h"
#include "ui/MsgTips.h"

using Com::Vossa::Framework::Net::NetworkManager;
using testsupport::PeerProcess;

namespace {

// Each test boots the UI together with the app's manager chain, triggers work in the network
// manager or the account client, and then looks at the panels below the UI manager's message root.
// The scripts' side is observed through the Lua table HEARD.
class PortsTest : public apptest::AppUiTest {
protected:
    void SetUp() override {
        AppUiTest::SetUp();
        host::Activity::Current().Reset();
        Boot();
        // The app's own start-up: the adapter's first frame starts the chain that adds every manager.
        engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        // The managers appear over several frames, so the test waits for the network manager
        // before it takes pointers to them.
        ASSERT_TRUE(StepUntil([] { return Com::Vossa::Framework::Utils::ioo::networkManager() != nullptr; }));
        engine::Engine::Step();
        // From here on `ui_` is the manager that ioo hands out, so Child() looks at the panels of
        // that one.
        ui_ = Com::Vossa::Framework::Utils::ioo::uiManager();
        network_ = Com::Vossa::Framework::Utils::ioo::networkManager();
        ASSERT_NE(ui_, nullptr);
        // Each event becomes one "key|payload" entry, so key 7 with the payload "hi" is heard as
        // "7|hi".
        Host().DoString("HEARD = {} function OnGeneralMsgCallBack(key, payload) HEARD[#HEARD + 1] = key .. '|' .. payload end");
        // Child() follows this root without a check of its own, so the set-up stops here if it is
        // null.
        ASSERT_NE(ui_->MsgRoot(), nullptr);
    }
    void TearDown() override {
        // HTTP workers have to finish before the fixture is torn down beneath them.
        NetworkManager::WaitForHttpWorkers();
        // The toast test switches this global state to unreachable; without the reset, later tests
        // would start offline.
        engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        host::Activity::Current().Reset();
        AppUiTest::TearDown();
    }

    // The name must be that of an existing panel, as the result of the search is dereferenced
    // directly.
    engine::GameObject& Child(const char* name) { return *ui_->MsgRoot()->gameObject().FindChild(name); }
    std::vector<std::string> Heard() {
        std::vector<std::string> out;
        for (const auto& v : Host().TableValues("HEARD").value_or(std::vector<engine::Variant>{})) out.push_back(v.ToText());
        return out;
    }
    static bool StepUntil(const std::function<bool()>& cond) { return testsupport::StepUntil(cond); }

    NetworkManager* network_ = nullptr;
};

TEST_F(PortsTest, ScriptHttpRaisesTheVeilAndItsAnswerTakesItDown) {
    testsupport::HttpPeer peer;
    const int port = peer.port();
    ASSERT_GT(port, 0);
    struct Case {
        const char* name;
        bool hostRoad;
        std::string url;
        std::string heard;
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    // The managed failure goes to a loopback port where nothing is expected to listen, so no HTTP
    // status exists and the scripts hear -1. On the host road the peer does answer, and its status
    // 500 becomes the payload.
    const Case cases[] = {
        {"managed road, an answer", false, base + "/answer?sleep=0.2&text=hi", "7|hi"},
        {"managed road, a failure", false, "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/x", "7|-1"},
        {"host road, an answer", true, base + "/answer?sleep=0.2&text=hi", "7|hi"},
        {"host road, a failure", true, base + "/answer?status=500", "7|500"},
    };
    engine::GameObject& veil = Child("LoadingPanel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This switch selects the road, so it is set before the request is made.
        GameConfig::androidNativeHttp = c.hostRoad;
        // With the old entries gone, the wait below can end only on this case's answer.
        Host().DoString("HEARD = {}");
        network_->HttpRequest(7, c.url, "");
        // No frame has passed yet: the veil must go up inside the request call itself.
        EXPECT_TRUE(veil.activeSelf()) << "the veil goes up with the request";
        // Only the URLs with a delay of 0.2 seconds are sure to be pending after one frame; a
        // failure may already have been answered by then.
        if (c.url.find("sleep=") != std::string::npos) {
            // The answer takes a while: a frame later the request is still running.
            engine::Engine::Step();
            EXPECT_TRUE(veil.activeSelf()) << "and stays while the request runs";
        }
        ASSERT_TRUE(StepUntil([&] { return !Heard().empty(); }));
        EXPECT_EQ(Heard(), std::vector<std::string>{c.heard});
        // Checked without another step, so the veil must be down by the time the scripts have
        // heard the answer.
        EXPECT_FALSE(veil.activeSelf()) << "the answer takes it down";
    }
}

TEST_F(PortsTest, AGameServerConnectionThatClosesGivesInputBack) {
    PeerProcess peer({testsupport::Python(), testsupport::PeerScript("game_peer.py")});
    const int port = peer.ReadPort();
    ASSERT_GT(port, 0);
    engine::GameObject& blocker = Child("DisablePanel");

    struct Case {
        const char* name;
        bool byPeer;  // else the scripts close it
    };
    // Both rounds use the same peer process and network manager, so the second also shows that a
    // new connection works after a close.
    for (const Case c : {Case{"the server closes", true}, Case{"the client closes", false}}) {
        SCOPED_TRACE(c.name);
        Host().DoString("HEARD = {}");
        network_->SendConnect("127.0.0.1", port, "");
        // Both ends must know of the connection before input is locked: the scripts have heard an
        // event and the peer has reported the accept. Otherwise the close could be confused with
        // the connecting phase.
        ASSERT_TRUE(StepUntil([&] { return !Heard().empty(); }));
        ASSERT_TRUE(peer.WaitFor("accepted"));
        ui_->DisableControl();
        ASSERT_TRUE(blocker.activeSelf());
        if (c.byPeer) {
            peer.Send("close");
        } else {
            network_->CloseSocket();
        }
        // The close may come from another process and take some frames to arrive, hence the wait.
        EXPECT_TRUE(StepUntil([&] { return !blocker.activeSelf(); })) << "input stays locked";
    }
}

TEST_F(PortsTest, TheAccountClientsFailureToastsReachTheScreen) {
    Vossa::EngineSDK::Core::SDKCore* client = Vossa::EngineSDK::Core::SDKCore::Initialize();
    ASSERT_NE(client, nullptr);
    // With the network reported as unreachable, the bind request fails with a known text, which is
    // compared at the end.
    engine::Reachability::set_internetReachability(engine::NetworkReachability::NotReachable);
    client->authSystem()->bindEmailPlatformPro(Vossa::EngineSDK::Core::RequestForm{{"accounttype", "2"}}, "1", "t", [] {});
    auto* tips = Child("MsgPanel").GetComponent<Com::Vossa::Framework::UI::MsgTips>();
    ASSERT_TRUE(StepUntil([&] { return !tips->activeTips.empty(); }));
    // The newest tip is the last element.
    engine::GameObject& tip = tips->activeTips.back()->gameObject();
    ASSERT_TRUE(tip.FindChild("type1")->activeSelf()) << "the account client's toasts are type 1";
    EXPECT_EQ(tip.FindChild("type1/lblMsg")->GetComponent<toolkit::UILabel>()->text(),
              Localize::network_not_reachable());
}

}  // namespace
