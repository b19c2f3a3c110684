// The account UI's pages end to end against the loopback account service: a player types, presses
// and the frames run; registration and login through the pages, a cancel while the login is in
// flight, a wrong password, the phone code's cool-down and the automatic login's decisions. Every
// password typed and every token of the service carries the marker, which no console line, no
// preference and no file of the data folder may hold.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "account/AccountServicePeer.h"
#include "account/AccountUiTest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/ConsoleCapture.h"

namespace {

namespace fs = std::filesystem;
using namespace accounttest;
using core::AuthSystem;
using Json = nlohmann::json;

using Vossa::EngineSDK::LoginPage;
using Vossa::EngineSDK::RegisterPageByEmail;
using Vossa::EngineSDK::RegisterPageByPhone;
using Vossa::EngineSDK::SDK;

constexpr const char* kMarker = "Zq7Canary";

class Pages : public AccountUiTest {
protected:
    void SetUp() override {
        AccountUiTest::SetUp();
        ASSERT_TRUE(TestCerts::Get().ok) << "openssl could not make the test certificates";
        peer_ = std::make_unique<AccountServicePeer>(kClientId, kClientKey, kMarker);
        ASSERT_TRUE(peer_->running());
        ASSERT_TRUE(SetBases(peer_->WebBase(), peer_->TestWebBase()));
        core::SDKConfig::set_caFile(TestCerts::Get().ca);
        host::DeviceConfig device;
        device.caFile = TestCerts::Get().ca;
        host::Activity::Current().Reset(device);
        GameConfig::androidNativeHttp = false;
        sdk_ = &StartUI();
        tokens_.push_back(AuthSystem::OnLogin().Add([this](const std::string& n, const std::string&) { logins.push_back(n); }));
        errorToken_ = AuthSystem::OnLoginError().Add([this](core::ErrorCode c, const std::string&) { loginErrors.push_back(c); });
        codeToken_ = AuthSystem::OnSendPhoneCode().Add([this] { ++phoneCodes; });
    }
    void TearDown() override {
        for (uint64_t t : tokens_) AuthSystem::OnLogin().Remove(t);
        AuthSystem::OnLoginError().Remove(errorToken_);
        AuthSystem::OnSendPhoneCode().Remove(codeToken_);
        AccountUiTest::TearDown();
        peer_.reset();
    }

    size_t Count(const std::string& endpoint) const {
        size_t n = 0;
        for (const Json& r : peer_->Requests()) n += r["endpoint"] == endpoint;
        return n;
    }
    static std::string Value(const Json& request, const std::string& name) {
        for (const auto& f : request["fields"])
            if (f[0] == name) return f[1];
        return "<absent>";
    }
    Json Last(const std::string& endpoint) const {
        const Json all = peer_->Requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)["endpoint"] == endpoint) return *it;
        return Json();
    }
    // Every request answered and handled.
    static bool Idle() { return RunUntil([] { return core::VossaHTTP::TaskCount() == 0; }); }

    // Registers an e-mail account through the flows; the default handler logs it in.
    void NewAccount(const std::string& email, const std::string& password) {
        const size_t before = logins.size();
        auth().Register(email, password, email, "", "");
        ASSERT_TRUE(RunUntil([&] { return logins.size() > before; })) << email;
    }

    // The canary: the marker nowhere in the console, the preferences or the data folder.
    void ScanForTheMarker(const testsupport::ConsoleCapture& console) { accounttest::ScanForTheMarker(console, kMarker); }

    std::unique_ptr<AccountServicePeer> peer_;
    SDK* sdk_ = nullptr;
    std::vector<uint64_t> tokens_;
    uint64_t errorToken_ = 0, codeToken_ = 0;
    std::vector<std::string> logins;
    std::vector<core::ErrorCode> loginErrors;
    int phoneCodes = 0;
};

TEST_F(Pages, ARegistrationAndALoginThroughThePagesWriteTheKeyChain) {
    testsupport::ConsoleCapture console;
    const std::string password = std::string(kMarker) + "pw1";
    sdk_->realNameStatus = 0;
    sdk_->Show(false);

    RegisterPageByEmail* page = sdk_->CreateRegisterPageByEmail();
    ASSERT_NE(page, nullptr);
    engine::Ref<RegisterPageByEmail> registering(page);
    engine::Engine::Step();
    Type(*page, "inputEmail", "lena@example.com");
    Type(*page, "inputPassword", password);
    Type(*page, "inputPasswordConfim", password);
    EXPECT_EQ(Child(*page, "inputPassword/Text").GetComponent<uikit::Text>()->text, std::string(password.size(), '*'));
    ASSERT_TRUE(Press(*page, "toggleAgreement"));
    ASSERT_TRUE(Press(*page, "btnSubmit"));
    ASSERT_TRUE(RunUntil([&] { return !registering && logins.size() == 1; })) << testing::PrintToString(console.Texts());
    EXPECT_EQ(Value(Last("regaccount"), "realname"), "<absent>") << "empty real-name fields are left out";
    ext::innerAuth* record = keychain_->getAccount(2, "lena@example.com");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, 2);
    EXPECT_EQ(record->KeyString, password);
    EXPECT_FALSE(sdk_->main.Get(*sdk_)->activeSelf()) << "a login hides the chooser";

    // The login page: filled from the key chain, the stored password masked.
    sdk_->Show(false);
    LoginPage* login = sdk_->CreateLoginPage();
    ASSERT_NE(login, nullptr);
    engine::Ref<LoginPage> open(login);
    EXPECT_TRUE(bridge_.clickEmailLogin);
    engine::Engine::Step();
    EXPECT_EQ(Field(*login, "account").text(), "lena@example.com");
    EXPECT_EQ(Field(*login, "password").text(), password);
    EXPECT_EQ(Child(*login, "password/Text").GetComponent<uikit::Text>()->text, std::string(password.size(), '*'));
    ASSERT_TRUE(Press(*login, "btnLogin"));
    ASSERT_TRUE(RunUntil([&] { return !open && logins.size() == 2; })) << testing::PrintToString(console.Texts());
    EXPECT_FALSE(bridge_.clickEmailLogin);
    EXPECT_EQ(Value(Last("login"), "account"), "lena@example.com");
    ASSERT_NE(keychain_->getRecentLoginAccount(), nullptr);
    EXPECT_EQ(keychain_->getRecentLoginAccount()->OpenID, "lena@example.com");
    ScanForTheMarker(console);
}

TEST_F(Pages, AWrongPasswordKeepsThePageAndEveryStoredAccount) {
    testsupport::ConsoleCapture console;
    NewAccount("amy@example.com", std::string(kMarker) + "amy1");
    NewAccount("bob@example.com", std::string(kMarker) + "bob1");
    keychain_->setAccount(1, "G_guest", std::string(kMarker) + "guest", std::string("G_guest"));
    const std::string before = keychain_->Serialize();
    const auto records = keychain_->Enumerate();

    LoginPage* login = sdk_->CreateLoginPage();
    engine::Ref<LoginPage> open(login);
    engine::Engine::Step();
    Field(*login, "account").set_text("");
    Type(*login, "account", "amy@example.com");
    Field(*login, "password").set_text("");
    Type(*login, "password", std::string(kMarker) + "wrong");
    ASSERT_TRUE(Press(*login, "btnLogin"));
    ASSERT_TRUE(RunUntil([&] { return loginErrors.size() == 1; })) << testing::PrintToString(console.Texts());
    ASSERT_TRUE(Idle());
    engine::Engine::Step();
    EXPECT_TRUE(open) << "a failed login keeps the page";
    const auto toasts = Toasts();
    ASSERT_FALSE(toasts.empty());
    EXPECT_NE(toasts.back().find(", Err Code:"), std::string::npos) << toasts.back();
    EXPECT_EQ(keychain_->Serialize(), before);
    EXPECT_EQ(keychain_->Enumerate(), records);
    // What is stored, read again from the preferences.
    EXPECT_EQ(ext::KeyChainForEngine().Enumerate(), records);
    ScanForTheMarker(console);
}

TEST_F(Pages, CancellingWhileTheLoginIsInFlightClosesThePageAndTheLoginStillArrives) {
    testsupport::ConsoleCapture console;
    NewAccount("amy@example.com", std::string(kMarker) + "amy1");
    peer_->Fault("login", "delay", 1.0);
    LoginPage* login = sdk_->CreateLoginPage();
    engine::Ref<LoginPage> open(login);
    engine::Engine::Step();
    ASSERT_TRUE(Press(*login, "btnLogin"));
    engine::Engine::Step();
    ASSERT_GT(core::VossaHTTP::TaskCount(), 0) << "the login is on its way";
    EXPECT_TRUE(sdk_->Loading.Get(*sdk_)->activeSelf());
    ASSERT_TRUE(Press(*login, "btnCancel"));
    engine::Engine::Step();
    EXPECT_FALSE(open);
    EXPECT_FALSE(bridge_.clickEmailLogin);
    ASSERT_TRUE(RunUntil([&] { return logins.size() == 2; })) << testing::PrintToString(console.Texts());
    ASSERT_TRUE(Idle());
    engine::Engine::Step();
    EXPECT_FALSE(sdk_->Loading.Get(*sdk_)->activeSelf());
    EXPECT_TRUE(loginErrors.empty());
    ScanForTheMarker(console);
}

TEST_F(Pages, ThePhonePageRestsItsCodeButtonForSixtySecondsAndRegisters) {
    testsupport::ConsoleCapture console;
    const std::string phone = "13800138000";
    const std::string password = std::string(kMarker) + "ph1";
    sdk_->realNameStatus = 0;
    RegisterPageByPhone* page = sdk_->CreateRegisterPageByPhone();
    engine::Ref<RegisterPageByPhone> open(page);
    engine::Engine::Step();
    auto desc = [&](RegisterPageByPhone& p) { return p.VerifyCodeButtonDesc.Get(p)->text; };
    auto button = [&](RegisterPageByPhone& p) { return p.sendVerifycodeButton.Get(p); };
    EXPECT_EQ(desc(*page), Localize::send_verify_code());

    // A failed code request leaves the button as it was.
    peer_->Fault("phonecode", "http500");
    Type(*page, "inputPhoneNumber", phone);
    ASSERT_TRUE(Press(*page, "btnSendCode"));
    ASSERT_TRUE(Idle());
    engine::Engine::Step();
    EXPECT_EQ(phoneCodes, 0);
    EXPECT_TRUE(button(*page)->interactable);

    ASSERT_TRUE(Press(*page, "btnSendCode"));
    ASSERT_TRUE(RunUntil([&] { return phoneCodes == 1; }));
    engine::Engine::Step();
    const std::string shown = desc(*page);
    EXPECT_TRUE(shown == Localize::Format(Localize::verify_code_sended(), {"59"}) ||
                shown == Localize::Format(Localize::verify_code_sended(), {"60"}))
        << shown;
    EXPECT_FALSE(button(*page)->interactable);
    EXPECT_EQ(page->VerifyCodeButtonDesc.Get(*page)->color, uikit::Color::grey());
    EXPECT_FALSE(Press(*page, "btnSendCode")) << "the resting button takes no press";
    page->SendPhoneVerifyCode();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Count("phonecode"), 2u);

    // A page opened again during the cool-down shows the seconds left at once.
    engine::Engine::Advance(10);
    RegisterPageByPhone* again = sdk_->CreateRegisterPageByPhone();
    engine::Engine::Step();
    EXPECT_EQ(desc(*again), Localize::Format(Localize::verify_code_sended(), {"49"}));
    engine::DestroyImmediate(again->gameObject());

    const std::string code = peer_->State()["codes"][phone];
    Type(*page, "inputVerifyCode", code);
    Type(*page, "inputPassword", password);
    Type(*page, "inputPasswordConfim", password);
    ASSERT_TRUE(Press(*page, "toggleAgreement"));
    ASSERT_TRUE(Press(*page, "btnSubmit"));
    ASSERT_TRUE(RunUntil([&] { return !open && logins.size() == 1; })) << testing::PrintToString(console.Texts());
    ASSERT_NE(keychain_->getAccount(2, phone), nullptr);
    EXPECT_EQ(keychain_->getAccount(2, phone)->KeyString, password);

    RegisterPageByPhone* later = sdk_->CreateRegisterPageByPhone();
    engine::Engine::Advance(51);
    EXPECT_EQ(desc(*later), Localize::send_verify_code());
    EXPECT_TRUE(button(*later)->interactable);
    EXPECT_EQ(later->VerifyCodeButtonDesc.Get(*later)->color, uikit::Color::white());
    ScanForTheMarker(console);
}

TEST_F(Pages, TheAutomaticLoginFollowsTheRecentLoginRecord) {
    const std::string amy = std::string(kMarker) + "amy1";
    NewAccount("amy@example.com", amy);
    ASSERT_TRUE(Idle());
    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::string account;  // the login sent, "" for none
        bool guest;
    };
    const Row rows[] = {
        {"none stored", [&] { keychain_->DeleteAccountRecord(ext::IKeyChain::RecentLoginInAccountKey); }, "", false},
        {"an in-house account", [&] { keychain_->setRecentLoginAccount(2, "amy@example.com", amy, std::nullopt); }, "amy@example.com", false},
        {"a guest", [&] {
             keychain_->setAccount(1, "G_one", std::string(kMarker) + "g", std::string("G_one"));
             keychain_->setRecentLoginAccount(1, "G_one", std::string(kMarker) + "g", std::nullopt);
             bridge_.current = 0;
         }, "G_one", true},
        {"a guest while the in-house login is current", [&] {
             keychain_->setAccount(1, "G_one", std::string(kMarker) + "g", std::string("G_one"));
             keychain_->setRecentLoginAccount(1, "G_one", std::string(kMarker) + "g", std::nullopt);
             bridge_.current = 2;
         }, "", false},
        {"an outside provider", [&] { keychain_->setRecentLoginAccount(52, "google-id", std::string(kMarker) + "t", std::nullopt); }, "", false},
    };
    for (const Row& row : rows) {
        row.arrange();
        bridge_.guestLogin = false;
        const size_t before = Count("login");
        sdk_->Show(true);
        ASSERT_TRUE(Idle()) << row.what;
        EXPECT_EQ(Count("login") - before, row.account.empty() ? 0u : 1u) << row.what;
        if (!row.account.empty()) {
            EXPECT_EQ(Value(Last("login"), "account"), row.account) << row.what;
        }
        EXPECT_EQ(bridge_.guestLogin, row.guest) << row.what;
    }
    // After a logout, showing never logs in again in this process.
    keychain_->setRecentLoginAccount(2, "amy@example.com", amy, std::nullopt);
    sdk_->Logout();
    const size_t before = Count("login");
    sdk_->Show(true);
    sdk_->Login();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Count("login"), before);
}

TEST_F(Pages, TheRegistrationPathOpensTheUIWithoutLoggingIn) {
    const std::string amy = std::string(kMarker) + "amy1";
    NewAccount("amy@example.com", amy);
    ASSERT_TRUE(Idle());
    const size_t before = Count("login");
    // The service's real-name answer opens the choice panel.
    peer_->Control("/config", {{"rstatus", 2}});
    sdk_->OpenRegisterPage();
    ASSERT_TRUE(RunUntil([&] { return sdk_->SelectRegisterPage.Get(*sdk_)->activeSelf(); }));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(sdk_->realNameStatus, 2);
    EXPECT_TRUE(sdk_->main.Get(*sdk_)->activeSelf());
    // The chooser's register button shows the UI through the SDK manager's automatic road.
    bridge_.chosen.clear();
    bridge_.onChoose = [](int32_t, bool force) { Vossa::EngineSDK::AccountFacade::Get().Show(!force); };
    ASSERT_TRUE(uikit::EventSystem::Click(*sdk_->gameObject().FindChild("main/btnRegister")));
    EXPECT_EQ(bridge_.chosen, (std::vector<std::pair<int32_t, bool>>{{2, false}}));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(Count("login"), before);
    EXPECT_FALSE(engine::GameObject::FindObjectsOfType<RegisterPageByEmail>().empty());
    bridge_.onChoose = nullptr;
}

TEST_F(Pages, TheWhiteListedVersionGoesStraightToTheEmailPage) {
    bridge_.commonConfig = {{"ret", 0},
                            {"keys", Json::array({Json{{"key", "other"}}, Json{{"key", "realnameWhiteVersionList"}, {"value", nullptr}},
                                                  Json{{"key", "realnameWhiteVersionList"}, {"value", "0.9#" + engine::Application::version()}}})}};
    sdk_->OpenRegisterPage();
    ASSERT_TRUE(Idle());
    engine::Engine::Step();
    // Not on iOS nor in the editor: the list is not read, the service decides.
    EXPECT_EQ(sdk_->realNameStatus, 1) << "the service's default real-name answer";
    EXPECT_TRUE(sdk_->SelectRegisterPage.Get(*sdk_)->activeSelf());
    EXPECT_EQ(Count("getrealconfig"), 1u);
}

TEST_F(Pages, AfterTheUIIsRebuiltARegistrationLogsInOnce) {
    sdk_->DestroyPrefab();
    sdk_ = &StartUI();
    const size_t before = Count("login");
    NewAccount("amy@example.com", std::string(kMarker) + "amy1");
    ASSERT_TRUE(Idle());
    engine::Engine::Step();
    EXPECT_EQ(Count("login") - before, 1u);
    EXPECT_EQ(logins.size(), 1u);
}

}  // namespace
