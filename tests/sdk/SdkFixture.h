#pragma once
// The UI room's scene with the SDK manager on the "GameManager" object, started as start-up starts
// it: the account client runs headless (its key chain in the engine's preference store), the
// outside providers are the test's recorders (their SDKs are not on this machine), and the scripts
// define the texts and entries the manager reads and calls. Every script entry the manager calls
// appends to CALLS; the login, payment and user-info callbacks append their records to GOT.
#include <memory>
#include <string>
#include <vector>

#include "account/AccountBridge.h"
#include "account/KeyChainForEngine.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "core/GameConfig.h"
#include "platform/host/Activity.h"
#include "sdk/GlobalProviders.h"
#include "sdk/GlobalSDKAdapter.h"
#include "sdk/SDKManager.h"
#include "sdk/SdkAccount.h"
#include "platform/engine/TypeRegistry.h"
#include "ui/UiFixture.h"

namespace sdktest {

namespace mgr = Com::Vossa::Framework::Manager;

// What a provider was asked, in order, for every provider.
inline std::vector<std::string>& ProviderCalls() {
    static std::vector<std::string> calls;
    return calls;
}

template <class I>
class RecordingProvider : public I {
public:
    explicit RecordingProvider(std::string name) : name_(std::move(name)) {}
    void ShowSDK(bool) override {}
    void HideSDK() override {}
    void Login() override { Note("Login"); }
    void Logout() override { Note("Logout"); }
    void SwitchAccount() override { Note("SwitchAccount"); }
    void quit() override { Note("quit"); }
    void DoRealName() override {}

protected:
    void Note(const std::string& what) { ProviderCalls().push_back(name_ + "." + what); }
    std::string name_;
};

struct Facebook final : RecordingProvider<mgr::IFacebookProvider> {
    Facebook() : RecordingProvider("Facebook") {}
    static inline bool refreshGivesToken = true;
    void BindSignIn() override { Note("BindSignIn"); }
    void RefreshAccessToken(std::function<void(bool)> done) override {
        Note("RefreshAccessToken");
        done(refreshGivesToken);
    }
};
struct Google final : RecordingProvider<mgr::IGoogleProvider> {
    Google() : RecordingProvider("Google") {}
    void BindSignIn() override { Note("BindSignIn"); }
    void OnNativeBindResult(const std::string&) override { Note("OnNativeBindResult"); }
    void OnLoginErrorBack(const std::string&) override { Note("OnLoginErrorBack"); }
};
struct GameCenter final : RecordingProvider<mgr::IGameCenterProvider> {
    GameCenter() : RecordingProvider("GameCenter") {}
    void BindSignIn() override { Note("BindSignIn"); }
    void OnBindResult(const std::string&) override { Note("OnBindResult"); }
    void OnLoginErrorBack(const std::string&) override { Note("OnLoginErrorBack"); }
};
struct Line final : RecordingProvider<mgr::ILineProvider> {
    Line() : RecordingProvider("Line") {}
    static inline bool profileFails = false;
    void BindSignIn() override { Note("BindSignIn"); }
    void GetProfile(std::function<void(const std::optional<Profile>&, const std::string&)> done) override {
        Note("GetProfile");
        if (profileFails) done(std::nullopt, R"({"code":401})");
        else done(Profile{"line-user", "Line Name", "line-fresh-token"}, "");
    }
};
struct Apple final : RecordingProvider<mgr::IAppleProvider> {
    Apple() : RecordingProvider("Apple") {}
    void BindSignIn() override { Note("BindSignIn"); }
    void AutoLogin() override { Note("AutoLogin"); }
    void Update() override {}
};

class SdkTest : public uitest::UiTest {
protected:
    static constexpr const char* kTexts = R"LUA(
GlobalString = {
  guestBindEmail_EmailNotEqual = "emails differ", guestBindEmail_PwdNotEqual = "passwords differ",
  correct_email = "bad email", correct_password_format = "password of {0} to {1}",
  guestBindEmail_InforNoComplete = "incomplete", login_tourists = "Tourist",
  exit_game = "Quit", exit_game_confirm = "Quit the game?", guest_account_not_valid = "no guest",
}
CALLS = {}
GOT = {}
local function note(s) CALLS[#CALLS + 1] = s end
local function text(v) if v == nil then return "nil" end return tostring(v) end
GuestBindPanel = { bindGuestLoginInformation = function(p, id, token, msg)
  note("bind " .. text(p) .. " " .. text(id) .. " " .. text(token) .. " " .. text(msg)) end }
LoginPanel = { retLoginInUserVossaCallback = function(name) note("name " .. text(name)) end }
function RecordLogin(kind)
  return function(r)
    GOT[#GOT + 1] = table.concat({kind, r.platformType, r.openId, r.openKey, r.displayName, r.vossaExtra}, "|")
  end
end
function RecordPay(r)
  GOT[#GOT + 1] = table.concat({"pay", r.RechargeType, text(r.productID), text(r.orderID), text(r.receiptDetail), text(r.extraData)}, "|")
end
)LUA";

    void SetUp() override {
        UiTest::SetUp();
        host::Activity::Current().Reset();
        ::Vossa::EngineSDK::Core::SDKConfig::Clear();
        ::Vossa::EngineSDK::Core::SDKConfig::set_clientid("10077");
        ::Vossa::EngineSDK::Core::SDKConfig::set_clientkey("key");
        // Nothing listens there: requests fail later, which the tests here do not wait for.
        ::Vossa::EngineSDK::Core::SDKConfig::set_remoteWebServer("https://127.0.0.1:9/");
        ::Vossa::EngineSDK::Core::SDKConfig::set_remoteServer("https://127.0.0.1:9/v1/");
        ProviderCalls().clear();
        Facebook::refreshGivesToken = true;
        Line::profileFails = false;
        mgr::GlobalProviders::Install({[] { return std::make_unique<Facebook>(); }, [] { return std::make_unique<Google>(); },
                                       [] { return std::make_unique<GameCenter>(); }, [] { return std::make_unique<Line>(); },
                                       [] { return std::make_unique<Apple>(); }});
        AddTemplate("Prefabs/CommonPrefabs/MsgBox_Ok_Cancel.prefab", uitest::MsgBoxTree("MsgBox_Ok_Cancel"));
        AddTemplate("Prefabs/CommonPrefabs/MsgBox_Ok.prefab", uitest::MsgBoxTree("MsgBox_Ok"));
        Boot();
        Debugger::SetFullLogging(true);  // ordinary lines print too, as with the scene's forceLog
        Host().DoString(kTexts);
    }
    void TearDown() override {
        ::Vossa::EngineSDK::Core::VossaHTTP::WaitForWorkers();
        if (sdk_) engine::DestroyImmediate(*sdk_);
        mgr::GlobalProviders::Install({});
        host::Activity::Current().Reset();
        UiTest::TearDown();
    }

    // The manager as start-up adds it; a key chain written before is what it starts from.
    mgr::SDKManager& Start() {
        sdk_ = ui_->gameObject().AddComponent<mgr::SDKManager>();
        sdk_->Init();
        // The scripts reach it as SDK (ioo is the app room's).
        Host().SetValue("SDK", engine::Variant(engine::MakeObjectRef(sdk_)));
        return *sdk_;
    }
    ::Vossa::EngineSDK::Extension::IKeyChain& KeyChain() { return *mgr::SdkAccount::KeyChain(); }

    // The values of a script list since the last take.
    std::vector<std::string> Take(const std::string& list) {
        std::vector<std::string> out;
        if (auto values = Host().TableValues(list))
            for (const auto& v : *values) out.push_back(v.ToText());
        Host().DoString(list + " = {}");
        return out;
    }

    mgr::SDKManager* sdk_ = nullptr;
};

}  // namespace sdktest
