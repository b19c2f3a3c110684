// The outside providers' guest binds end to end: a guest signs in at the loopback account service,
// then binds each provider's account (the SDK stand-ins answer as scripted); the service checks
// every bind form's fields, their order and the JSON in `extra`, and keeps what it bound. Every
// provider token of the run carries the service's marker, which must appear in no console line
// and in no file of the data folder. The Play Games answers travel the host's road into the
// scripts.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "account/AccountServicePeer.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "app/AppUiTest.h"
#include "app/PlatformAdapter.h"
#include "core/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/host/Activity.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/Global_GoogleGameServices.h"
#include "sdk/SDKManager.h"
#include "account/Localize.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
namespace core = Vossa::EngineSDK::Core;
using Com::Vossa::Framework::Manager::SDKManager;
using sdks::Answer;
using sdks::Outcome;
using testsupport::ConsoleCapture;

// Signed puts this in front of each id to make a token, and the console scan searches for it, so
// it must be a text that nothing else would print.
constexpr const char* kMarker = "Zq7Canary";
constexpr const char* kClientId = "10077";
// The plus, ampersand, equals and percent signs have a meaning in encoded forms, so a step that
// forgets to escape the key would change it. The peer and the SDK configuration must be given the
// same value.
constexpr const char* kClientKey = "k3y+Mix&=%9Z";

// Builds a provider's answer with a token derived from the id: "fb-1" gives "Zq7Canary-fb-1". The
// answer field keeps its default.
Outcome Signed(const std::string& id, const std::string& name) {
    Outcome o;
    o.userId = id;
    o.token = std::string(kMarker) + "-" + id;
    o.name = name;
    return o;
}

void CanaryScan(const ConsoleCapture& console) { accounttest::ScanForTheMarker(console, kMarker); }

void ResetStandIns() {
    sdks::Facebook::Reset();
    sdks::GoogleSignIn::Reset();
    sdks::Line::Reset();
    sdks::AppleAuth::Reset();
}

// Each test runs against its own account service peer, with the script tables GOT (open ids of
// logins) and CALLS (callbacks received) as the place where results are read.
class ProviderBinds : public apptest::AppUiTest {
protected:
    void SetUp() override {
        AppUiTest::SetUp();
        ASSERT_TRUE(accounttest::TestCerts::Get().ok);
        // The peer is started before the configuration is filled in because both server addresses
        // are taken from it.
        peer_ = std::make_unique<accounttest::AccountServicePeer>(kClientId, kClientKey, kMarker);
        ASSERT_TRUE(peer_->running());
        core::SDKConfig::Clear();
        core::SDKConfig::set_clientid(kClientId);
        core::SDKConfig::set_clientkey(kClientKey);
        ASSERT_TRUE(core::SDKConfig::set_remoteWebServer(peer_->WebBase()));
        ASSERT_TRUE(core::SDKConfig::set_remoteServer(peer_->WebBase() + "v1/"));
        host::DeviceConfig device;
        device.caFile = accounttest::TestCerts::Get().ca;
        // These are the host's canned Play Games answers. The last test expects status 0 at
        // sign-in to reach the scripts as true, and status 1 at sign-out as false.
        device.answers["googleGameServicesSignIn"] = R"({"phase":1,"status":0})";
        device.answers["googleGamesServicesSignOut"] = R"({"phase":3,"status":1})";
        host::Activity::Current().Reset(device);
        ResetStandIns();
        GameConfig::androidNativeHttp = true;
        PlatformAdapter* adapter = engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        // Only the adapter's routing is wanted: its wait for the configuration would start the whole
        // start-up chain two real seconds in, in the middle of a slow run's binds.
        engine::Engine::Step();
        adapter->StopAllRoutines();
        Com::Vossa::Framework::Utils::Platform::Init();
        uitest::UiTest::Boot();
        // The script below reads ioo.sdkManager and sets its onLogin, so the manager is attached
        // and initialised first.
        sdk_ = ui_->gameObject().AddComponent<SDKManager>();
        sdk_->Init();
        // Logging is turned up in full because a scan for leaked tokens says little when the lines
        // that might hold them are not written.
        game_->forceLog = true;
        Debugger::SetFullLogging(true);
        // The text helper writes a nil argument as "nil", so a callback given nil stays distinct
        // from one given an empty string: one report ends in "|nil", the other in "|". The success
        // text is set here because the LINE and Apple reports must contain it.
        Host().DoString(R"LUA(
GlobalString = GlobalString or {}
GlobalString.login_facebook_login_success = "signed in"
GOT = {}
CALLS = {}
local function text(v) if v == nil then return "nil" end return tostring(v) end
GuestBindPanel = { bindGuestLoginInformation = function(p, id, token, msg)
  CALLS[#CALLS + 1] = table.concat({text(p), text(id), text(token), text(msg)}, "|") end }
PlayGames = {
  login = function(ok, msg) CALLS[#CALLS + 1] = "pg login " .. text(ok) .. " " .. text(msg) end,
  logout = function(ok, msg) CALLS[#CALLS + 1] = "pg logout " .. text(ok) .. " " .. text(msg) end,
}
local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
sdk.onLogin = function(r) GOT[#GOT + 1] = r.openId end
)LUA");
    }
    void TearDown() override {
        core::VossaHTTP::WaitForWorkers();
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
        ResetStandIns();
        peer_.reset();
        host::Activity::Current().Reset();
        AppUiTest::TearDown();
    }
    // Gives an empty list when the script table cannot be read, so polling conditions can call it
    // at any time.
    std::vector<std::string> Values(const std::string& list) {
        std::vector<std::string> out;
        if (auto values = Host().TableValues(list))
            for (const auto& v : *values) out.push_back(v.ToText());
        return out;
    }
    // Reads the calls and then puts a new table in place. The script functions look up the global
    // CALLS at each call, so later entries go into the new table, and a wait for a non-empty list
    // sees only new calls.
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out = Values("CALLS");
        Host().DoString("CALLS = {}");
        return out;
    }

    std::unique_ptr<accounttest::AccountServicePeer> peer_;
    SDKManager* sdk_ = nullptr;
};

TEST_F(ProviderBinds, EveryProviderBindsAGuestWithTheFormTheServiceExpects) {
    ConsoleCapture console;
    sdk_->chooseSDK(1, true);
    ASSERT_TRUE(testsupport::StepUntil([&] { return Values("GOT").size() == 1; }, 20)) << testing::PrintToString(console.Texts());
    // This id finds the guest's record in the service's state after each bind, so every provider
    // must be bound to this one account.
    const std::string guestNid = Values("GOT")[0];

    sdks::AppleAuth::SetSupported(true);
    struct Case {
        const char* name;
        // The entrance number is also the expected accounttype, while the report opens with a
        // different code: 5 gives 51, 6 gives 52, 8 gives 55, 10 gives 53 and 11 gives 56.
        int32_t entrance;
        std::function<void()> script;
        std::string report;  // what the scripts hear
        const char* accounttype;
        // The spelling matters: LINE and Apple send displayName, the others displayname.
        std::vector<std::string> fields;  // the bound form as the service keeps it
    };
    const std::string tok = kMarker;
    const Case cases[] = {
        {"Facebook", 5, [] {
             // Facebook takes two answers: the login brings the id and token without a name, and
             // the graph call brings the name alone.
             sdks::Facebook::Script().Push("login", Signed("fb-1", ""));
             sdks::Facebook::Script().Push("graph", Signed("", "Fay"));
         },
         "51|fb-1|" + tok + "-fb-1|", "5", {"openId", "platform", "accounttype", "extra", "displayname"}},
        {"Google", 6, [] { sdks::GoogleSignIn::Script().Push("signin", Signed("g-1", "Gus")); }, "52|g-1|" + tok + "-g-1|", "6",
         {"openId", "platform", "accounttype", "displayname", "extra"}},
        {"Google, the host's own sign-in", 6, [&] {
             sdks::GoogleSignIn::Script().Push("signin", [] {
                 Outcome o;
                 o.answer = Answer::Never;
                 return o;
             }());
             sdk_->guestBindAccount(6, "");
             sdk_->OnLoginBack(R"({"openId":"g-2","token":")" + tok + R"(-g-2","displayName":"Gil"})");
         },
         "52|g-2|" + tok + "-g-2|nil", "6", {"openId", "platform", "accounttype", "displayname", "extra"}},
        {"LINE", 8, [] { sdks::Line::Script().Push("login", Signed("l-1", "Lou")); }, "55|l-1|" + tok + "-l-1|signed in", "8",
         {"openId", "platform", "accounttype", "displayName", "extra"}},
        {"Game Center", 10, [&] {
             // extStr is JSON held inside a JSON string, hence the escaped quotes. The report
             // carries that inner object in place of the token, with accounttype 10 added to it.
             sdk_->guestBindAccount(10, "");
             sdk_->OnLoginBack(R"({"openId":"gc-1","token":")" + tok + R"(-gc-1","displayName":"Cy","extStr":"{\"sig\":\")" + tok +
                               R"(\"}"})");
         },
         "53|gc-1|{\"sig\":\"" + tok + "\",\"accounttype\":\"10\"}|nil", "10", {"openId", "platform", "accounttype", "displayname", "extra"}},
        {"Apple", 11, [] { sdks::AppleAuth::Script().Push("login", Signed("a-1", "Ada")); }, "56|a-1|" + tok + "-a-1|signed in", "11",
         {"openId", "platform", "accounttype", "displayName", "extra"}},
    };
    // Counts the binds so far. The guest's list must grow by exactly one per case, so it holds six
    // entries at the end, two of them for Google.
    size_t bound = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakeCalls();
        c.script();
        // Skips the cases whose script has already called guestBindAccount. One is known by its
        // entrance and the other by the word "host" in its name, so renaming a case can change
        // what runs here.
        if (c.entrance != 10 && std::string(c.name).find("host") == std::string::npos) sdk_->guestBindAccount(c.entrance, "");
        ASSERT_TRUE(testsupport::StepUntil([&] { return !Values("CALLS").empty(); }, 20)) << testing::PrintToString(console.Texts());
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{c.report});
        EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);

        const nlohmann::json requests = peer_->Requests();
        // This refers into the copy above, which therefore has to stay alive as long as it is
        // used.
        const nlohmann::json& last = requests.back();
        ASSERT_EQ(last["endpoint"], "3rdlogin/bind");
        EXPECT_EQ(last["problem"], "");
        const nlohmann::json state = peer_->State();
        // Stays null if no account has the guest's id. A null has size 0, so the size check below
        // then fails.
        nlohmann::json kept;
        for (const auto& [key, account] : state["accounts"].items())
            if (account["nid"] == guestNid) kept = account["bound"];
        ASSERT_EQ(kept.size(), ++bound);
        std::vector<std::string> names;
        for (const auto& [name, value] : kept.back().items())
            if (name != "device") names.push_back(name);  // the signature's own
        std::vector<std::string> want = c.fields;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want) << "the service's copy is sorted; the order was checked on arrival";
        EXPECT_EQ(kept.back()["accounttype"], c.accounttype);
    }

    CanaryScan(console);
}

TEST_F(ProviderBinds, ProviderLoginsLeaveNoTokenInTheConsoleOrTheDataFolder) {
    ConsoleCapture console;
    sdks::AppleAuth::SetSupported(true);
    sdks::Facebook::Script().Push("login", Signed("fb-1", ""));
    sdks::Facebook::Script().Push("graph", Signed("", "Fay"));
    sdks::GoogleSignIn::Script().Push("signin", Signed("g-1", "Gus"));
    sdks::Line::Script().Push("login", Signed("l-1", "Lou"));
    sdks::Line::Script().Push("profile", Signed("l-1", "Lou"));
    sdks::AppleAuth::Script().Push("login", Signed("a-1", "Ada"));
    for (int32_t type : {51, 52, 55, 56}) {
        // GOT is not cleared between logins, so each round waits for one entry more than it
        // started with.
        const size_t before = Values("GOT").size();
        sdk_->chooseSDK(type, true);
        ASSERT_TRUE(testsupport::StepUntil([&] { return Values("GOT").size() == before + 1; }, 20)) << type;
    }
    // Resumed logins from the key chain, and the logouts.
    for (int32_t type : {55, 56}) {
        // Nothing new is scripted for this round. Each login is followed by a logout, so the lines
        // both of them write are scanned too.
        const size_t before = Values("GOT").size();
        sdk_->chooseSDK(type, true);
        ASSERT_TRUE(testsupport::StepUntil([&] { return Values("GOT").size() == before + 1; }, 20)) << type;
        sdk_->Logout();
    }
    // A Game Center answer that arrives without a bind or login being started here. Its outcome is
    // not checked; the frames only let the handling run before the scan.
    sdk_->OnLoginBack(R"({"openId":"gc-1","token":")" + std::string(kMarker) + R"(-gc","msg":"GameCenterVerify"})");
    for (int i = 0; i < 4; ++i) engine::Engine::Step();
    CanaryScan(console);
}

TEST_F(ProviderBinds, PlayGamesAnswersTravelTheHostsRoadToTheScripts) {
    using Com::Vossa::Framework::Manager::Global_GoogleGameServices;
    // The callback is passed as a dotted name that refers to the PlayGames table made in SetUp;
    // its calls are recorded in CALLS with a "pg" prefix.
    Global_GoogleGameServices::loginGameServices("PlayGames.login");
    ASSERT_TRUE(testsupport::StepUntil([&] { return !Values("CALLS").empty(); }, 5));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pg login true nil"});
    EXPECT_TRUE(Global_GoogleGameServices::IsServicesAuthenticated());
    Global_GoogleGameServices::loginOut("PlayGames.logout");
    ASSERT_TRUE(testsupport::StepUntil([&] { return !Values("CALLS").empty(); }, 5));
    // The refused sign-out must bring the localised failure text as its message, where the
    // successful sign-in brought nil.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"pg logout false " + ::Localize::logout_google_games_failed()});
    // These are static members and outlive the fixture, so they are put back by hand to keep the
    // callback names and the signed-in flag out of later tests.
    Global_GoogleGameServices::m_LuaLoginInCallbackName.clear();
    Global_GoogleGameServices::m_LuaLogoutCallbackName.clear();
    Global_GoogleGameServices::IsGoogleGameServicesAuthenticated = false;
}

}  // namespace
