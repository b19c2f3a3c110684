// The client root, the web view, and the parts of the flows decided before anything is sent.
#include <nlohmann/json.hpp>

#include "account/AccountTest.h"
#include "account/Localize.h"
#include "account/WebViewObject.h"
#include "platform/host/Browser.h"
#include "support/ConsoleCapture.h"

namespace accounttest {
namespace {

using core::AuthSystem;
using core::SDKCore;

class RootTest : public AccountTest {};

TEST_F(RootTest, InitializeMakesFindsOrReusesTheRoot) {
    testsupport::ConsoleCapture console;
    // An inactive scene object of that name, without the component, is activated and given one.
    engine::GameObject& existing = engine::GameObject::Create(SDKCore::kObjectName);
    existing.SetActive(false);
    SDKCore* core = SDKCore::Initialize();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(&core->gameObject(), &existing);
    EXPECT_TRUE(existing.activeSelf());
    EXPECT_EQ(SDKCore::Instance(), core);
    ASSERT_TRUE(core->http());
    ASSERT_TRUE(core->authSystem());

    EXPECT_EQ(SDKCore::Initialize(), core);
    EXPECT_TRUE(console.Contains("Error : Initialize SDKCore more than once"));

    engine::DestroyImmediate(*core);
    EXPECT_EQ(SDKCore::Instance(), nullptr);
    SDKCore* second = SDKCore::Initialize();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(&second->gameObject(), &existing);
}

TEST_F(RootTest, DeviceInformationDescribesTheEngine) {
    ext::DeviceInfoForEngine info;
    EXPECT_EQ(info.UDID(), engine::SystemInfo::deviceUniqueIdentifier());
    const nlohmann::json json = nlohmann::json::parse(info.DeviceInfo());
    EXPECT_EQ(json["deviceModel"], engine::SystemInfo::deviceModel());
    engine::SystemInfo::set_deviceModel("changed");
    EXPECT_NE(nlohmann::json::parse(info.DeviceInfo())["deviceModel"], "changed");  // cached at first read
}

TEST_F(RootTest, WebViewShowsPagesAndRelaysTheirMessages) {
    host::Browser::Clear();
    ext::WebViewBrowser browser;
    {
        testsupport::ConsoleCapture console;
        browser.OpenURL("https://web.example/no-template");  // no template: the system browser instead
        EXPECT_TRUE(console.Contains("Can not open webview"));
        EXPECT_EQ(host::Browser::Opened(), std::vector<std::string>{"https://web.example/no-template"});
    }
    WriteAppFile("Resources/Prefabs/WebView.prefab",
                 R"({"name":"WebView","components":[{"type":"Vossa.EngineSDK.WebViewObject"}]})");
    browser.OpenURL("https://web.example/page");
    auto views = engine::GameObject::FindObjectsOfType<Vossa::EngineSDK::WebViewObject>();
    ASSERT_EQ(views.size(), 1u);
    auto* view = views[0];
    EXPECT_EQ(view->url, "https://web.example/page");
    EXPECT_TRUE(view->loading);
    EXPECT_FALSE(view->visible);
    const auto insets = view->insetsFor(Vossa::EngineSDK::WebViewOrientation::Landscape);
    EXPECT_EQ(insets.top + insets.left + insets.bottom + insets.right, 0);
    view->CompleteLoad(true);
    EXPECT_TRUE(view->visible);
    EXPECT_FLOAT_EQ(view->showDuration, 0.4f);

    engine::Ref<Vossa::EngineSDK::WebViewObject> ref(view);
    view->ReceivePageMessage("vossa://other?x=1");
    engine::Engine::Step();
    EXPECT_TRUE(ref);
    view->ReceivePageMessage("vossa://close");
    engine::Engine::Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(bridge_.webMessages, (std::vector<std::string>{"vossa://other?x=1", "vossa://close"}));
}

class FlowFormTest : public AccountTest {};

TEST_F(FlowFormTest, OutsideLoginForms) {
    struct Case {
        const char* name;
        int32_t currentType;
        nlohmann::json in;
        std::vector<std::pair<std::string, std::string>> form;  // without extra
        nlohmann::json extra;
    };
    const nlohmann::json full = {{"platform_type", 51}, {"vossa_id", "fb-9"}, {"app_version", "1.2.3"}, {"adid", "ad-1"},
                                 {"vossa_display_name", "Fay"}, {"sys_software", "Android 12"}, {"device_name", "Pixel"},
                                 {"vossa_token", "fb+token"}};
    const std::vector<std::pair<std::string, std::string>> fullForm = {
        {"platform", "1"}, {"accounttype", "5"},      {"openid", "fb-9"},          {"clientversion", "1.2.3"},
        {"device", "ad-1"}, {"displayname", "Fay"},   {"systemsoftware", "Android 12"}, {"systemhardware", "Pixel"}};
    auto with = [](nlohmann::json j, const char* key, nlohmann::json v) {
        j[key] = std::move(v);
        return j;
    };
    std::vector<Case> cases = {
        {"Facebook", 51, full, fullForm,
         {{"platform", "51"}, {"displayname", "Fay"}, {"token", "fb+token"}, {"accounttype", "5"}}},
        {"Play Games has no account type", 54, {{"platform_type", 54}, {"vossa_id", "g"}},
         {{"platform", "1"}, {"accounttype", "-1"}, {"openid", "g"}}, {{"platform", "54"}, {"accounttype", "-1"}}},
        {"no platform type", 51, {{"vossa_id", "x"}, {"vossa_display_name", nullptr}},
         {{"platform", "1"}, {"accounttype", "-1"}, {"openid", "x"}, {"displayname", ""}},
         {{"displayname", ""}, {"accounttype", "-1"}}},
    };
    // LINE: the token travels in the form, not in extra; Apple: it is extra's id_token.
    auto line = fullForm;
    line[1].second = "8";
    line.emplace_back("token", "fb+token");
    cases.push_back({"LINE", 55, with(full, "platform_type", 55), line, {{"platform", "55"}, {"displayname", "Fay"}, {"accounttype", "8"}}});
    auto apple = fullForm;
    apple[1].second = "11";
    cases.push_back({"Apple", 56, with(full, "platform_type", 56), apple,
                     {{"platform", "56"}, {"displayname", "Fay"}, {"id_token", "fb+token"}, {"accounttype", "11"}}});
    // Game Center keeps the keys of vossa_extra beside those added here.
    auto gc = fullForm;
    gc[1].second = "10";
    cases.push_back({"Game Center", 53, with(with(full, "platform_type", 53), "vossa_extra", R"({"salt":"s","signature":"sig"})"), gc,
                     {{"salt", "s"}, {"signature", "sig"}, {"platform", "53"}, {"displayname", "Fay"}, {"token", "fb+token"},
                      {"accounttype", "10"}}});
    for (const Case& c : cases) {
        std::string error;
        auto form = AuthSystem::ThirdPlatformLoginParams(c.in.dump(), c.currentType, &error);
        ASSERT_TRUE(form) << c.name << ": " << error;
        std::vector<std::pair<std::string, std::string>> fields;
        nlohmann::json extra;
        for (const auto& [k, v] : form->entries()) {
            if (k == "extra") extra = nlohmann::json::parse(*v);
            else fields.emplace_back(k, v.value_or("<none>"));
        }
        EXPECT_EQ(fields, c.form) << c.name;
        EXPECT_EQ(form->entries().back().first, "extra") << c.name;
        EXPECT_EQ(extra, c.extra) << c.name;
    }
    EXPECT_TRUE(AuthSystem::ThirdPlatformLoginParams("", 51)->empty());
}

TEST_F(FlowFormTest, VerificationTextsThatAreRefusedSendNothing) {
    StartClient(false);
    SetBases("https://127.0.0.1:9/");
    bridge_.current = 53;
    for (const char* text : {"not json", "[1]", R"({"platform_type":"51"})", R"({"platform_type":1.5})",
                             R"({"platform_type":53,"vossa_extra":"not an object"})", R"({"platform_type":53,"vossa_extra":{"a":1}})",
                             R"({"platform_type":53,"vossa_extra":"{\"accounttype\":\"x\"}"})"}) {
        std::string error;
        bool called = false;
        EXPECT_FALSE(auth().thirdPlatformLogin(text, [&](const std::string&) { called = true; }, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_FALSE(called);
    }
    EXPECT_TRUE(host::Activity::Current().CallsOf("httpRequest").empty());
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);
}

TEST_F(FlowFormTest, FlowsThatCannotStartSayWhy) {
    StartClient(false);
    // A guest needs a device id.
    int registered = 0;
    Subscription sub(AuthSystem::OnRegister(), [&](int32_t, const std::string&, const std::string&) { ++registered; });
    std::string error;
    EXPECT_FALSE(auth().GenerateGuestAccount("", &error));
    EXPECT_EQ(error, Localize::can_not_get_uuid());
    // No account id for the platform query: the callback hears "" at once.
    std::vector<std::string> answers;
    auth().queryPlatforms([&](const std::string& s) { answers.push_back(s); });
    EXPECT_EQ(answers, std::vector<std::string>{""});
    // No service address: the error event hears it instead of silence.
    std::vector<core::ErrorCode> errors;
    Subscription err(AuthSystem::OnLoginError(), [&](core::ErrorCode c, const std::string&) { errors.push_back(c); });
    auth().Login(2, "u", "p");
    EXPECT_EQ(errors, std::vector<core::ErrorCode>{core::ErrorCode::RetErrNetException});
    // And without a running client too.
    engine::DestroyImmediate(*SDKCore::Instance());
    auto shared = std::make_shared<core::AuthSystem>();
    shared->Login(2, "u", "p");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(registered, 0);
    EXPECT_TRUE(host::Activity::Current().CallsOf("httpRequest").empty());
}

TEST_F(FlowFormTest, ErrorEventsAreTakenWhenTheRequestIsSent) {
    StartClient(false);
    SetBases("https://127.0.0.1:9/");
    std::vector<std::string> early, late;
    Subscription a(AuthSystem::OnLoginError(), [&](core::ErrorCode, const std::string& m) { early.push_back(m); });
    auth().Login(2, "u", "p");
    Subscription b(AuthSystem::OnLoginError(), [&](core::ErrorCode, const std::string& m) { late.push_back(m); });
    const auto calls = host::Activity::Current().CallsOf("httpRequest");
    ASSERT_EQ(calls.size(), 1u);
    core::VossaHTTP::OnBack(0, R"({"ret":1009})", calls[0].args[2].AsString());
    EXPECT_EQ(early, std::vector<std::string>{"密码错误"});
    EXPECT_TRUE(late.empty());
}

}  // namespace
}  // namespace accounttest
