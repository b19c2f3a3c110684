// The in-house login road end to end: the scripts choose the guest login through the SDK manager,
// the headless account client creates and logs in a guest at the loopback account service over
// the host's HTTPS, and the login reaches the scripts after the account UI has heard it. Every
// token and password of the run carries the service's marker, which must appear in no console
// line and in no file of the data folder (the launch log, the preference store).
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "account/AccountServicePeer.h"
#include "account/AuthSystem.h"
#include "account/KeyChainForEngine.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "app/AppUiTest.h"
#include "app/PlatformAdapter.h"
#include "core/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/host/Activity.h"
#include "sdk/SDKManager.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
namespace core = Vossa::EngineSDK::Core;
using Com::Vossa::Framework::Manager::SDKManager;
using testsupport::ConsoleCapture;

constexpr const char* kMarker = "Zq7Canary";
constexpr const char* kClientId = "10077";
constexpr const char* kClientKey = "k3y+Mix&=%9Z";

class InHouseLogin : public apptest::AppUiTest {
protected:
    void SetUp() override {
        AppUiTest::SetUp();
        ASSERT_TRUE(accounttest::TestCerts::Get().ok);
        peer_ = std::make_unique<accounttest::AccountServicePeer>(kClientId, kClientKey, kMarker);
        ASSERT_TRUE(peer_->running());
        ASSERT_TRUE(peer_->ServeThroughTheHost());  // the host's road
        engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        Com::Vossa::Framework::Utils::Platform::Init();
        Boot();
        game_->forceLog = true;  // as the demo's scene: ordinary lines print too
        Debugger::SetFullLogging(true);
        Host().DoString(R"LUA(
GOT = {}
local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
function StartLogin(force)
  sdk.onLogin = function(r)
    print("login heard by the scripts")
    GOT[#GOT + 1] = table.concat({r.platformType, r.openId, r.openKey, r.displayName, r.vossaExtra}, "|")
  end
  sdk:chooseSDK(LoginPlatformType.VossaTourist, force)
end
)LUA");
    }
    void TearDown() override {
        core::VossaHTTP::WaitForWorkers();
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
        peer_.reset();
        host::Activity::Current().Reset();
        AppUiTest::TearDown();
    }
    void Boot() {
        uitest::UiTest::Boot();
        sdk_ = ui_->gameObject().AddComponent<SDKManager>();
        sdk_->Init();
    }
    std::vector<std::string> Got() {
        std::vector<std::string> out;
        if (auto values = Host().TableValues("GOT"))
            for (const auto& v : *values) out.push_back(v.ToText());
        return out;
    }

    std::unique_ptr<accounttest::AccountServicePeer> peer_;
    SDKManager* sdk_ = nullptr;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& fragment) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return i;
    return std::string::npos;
}

TEST_F(InHouseLogin, AGuestSignsInAndTheScriptsHearItAfterTheAccountUI) {
    ConsoleCapture console;
    Host().DoString("StartLogin(true)");
    ASSERT_TRUE(testsupport::StepUntil([&] { return Got().size() == 1; }, 20)) << testing::PrintToString(console.Texts());

    const std::vector<std::string> parts = [&] {
        std::vector<std::string> p;
        std::string s = Got()[0] + "|";
        for (size_t at; (at = s.find('|')) != std::string::npos; s.erase(0, at + 1)) p.push_back(s.substr(0, at));
        return p;
    }();
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], "0") << "an in-house login leaves the platform type 0";
    EXPECT_FALSE(parts[1].empty());
    EXPECT_EQ(parts[1], core::SDKCore::Instance()->authSystem()->cachedNid());
    EXPECT_TRUE(parts[2].starts_with(kMarker));
    EXPECT_EQ(parts[3] + parts[4], "");
    EXPECT_TRUE(sdk_->IsGuestLogin);
    EXPECT_TRUE(sdk_->IsGuestHaveBind());
    EXPECT_EQ(sdk_->CurrentLoginSDKType(), 1);
    EXPECT_FALSE(host::Activity::Current().CallsOf("httpRequest").empty()) << "through the host's HTTP";

    // The login's subscribers in order: the account UI hides, then the scripts hear of it.
    const auto lines = console.Texts();
    const size_t hide = IndexOf(lines, "SDK Hide");
    const size_t heard = IndexOf(lines, "LUA: login heard by the scripts");
    ASSERT_NE(hide, std::string::npos);
    ASSERT_NE(heard, std::string::npos);
    EXPECT_LT(hide, heard);

    // The next start resumes the guest from the key chain without creating another.
    const size_t guests = peer_->State()["guests"].size();
    Host().DoString("GOT = {}; StartLogin(false)");
    ASSERT_TRUE(testsupport::StepUntil([&] { return Got().size() == 1; }, 20)) << testing::PrintToString(console.Texts());
    EXPECT_EQ(Got()[0].substr(0, Got()[0].find('|', 2)), "0|" + parts[1]);
    EXPECT_EQ(peer_->State()["guests"].size(), guests);

    // The canary scan: no secret of the run in the console or in any file of the data folder.
    accounttest::ScanForTheMarker(console, kMarker);
}

}  // namespace
