// Settings, URL properties, result codes and keyed texts.
#include <cstdlib>

#include "account/AccountTest.h"
#include "account/ErrorCode.h"
#include "account/Localize.h"
#include "core/TestPorts.h"
#include "platform/engine/TypeRegistry.h"
#include "support/ConsoleCapture.h"

namespace accounttest {
namespace {

using core::SDKConfig;

class ConfigTest : public AccountTest {};

TEST_F(ConfigTest, SettingsFileFillsTheConfigurationWithoutLoggingIt) {
    testsupport::ConsoleCapture console;
    SDKConfig::Clear();
    WriteAppFile(SDKConfig::kSettingsFile, R"({"clientid":"4711","clientkey":"abcdefghijkl",
        "remoteWebServer":"https://acct.example/","remoteWebServerTest":"https://acct-test.example/t/","caFile":"certs/ca.pem"})");
    EXPECT_EQ(SDKConfig::clientid(), "4711");  // first use reads the app folder's file
    EXPECT_EQ(SDKConfig::clientkey(), "abcdefghijkl");
    EXPECT_EQ(SDKConfig::remoteServer(), "https://acct.example/v1/");
    EXPECT_EQ(SDKConfig::remoteServerTest(), "https://acct-test.example/t/v1/");
    EXPECT_EQ(SDKConfig::caFile(), (appFolder_ / "certs/ca.pem").string());
    EXPECT_EQ(SDKConfig::loginAPI(), "https://acct.example/v1/login");
    EXPECT_EQ(SDKConfig::verifyPlatform(), "https://acct.example/v1/3rdlogin/login?");
    EXPECT_EQ(SDKConfig::modifyPasswordPage(), "https://acct.example/vqmodifypass");

    struct Bad {
        const char* text;
    };
    for (const Bad& b : {Bad{"[]"}, Bad{R"({"clientid":7})"}, Bad{R"({"remoteWebServer":"http://acct.example/"})"}}) {
        WriteAppFile("bad.json", b.text);
        std::string why;
        EXPECT_FALSE(SDKConfig::LoadSettings(appFolder_ / "bad.json", &why)) << b.text;
        EXPECT_FALSE(why.empty()) << b.text;
    }
    EXPECT_EQ(SDKConfig::clientid(), "4711");
    EXPECT_FALSE(console.Contains("abcdefghijkl"));
    EXPECT_FALSE(console.Contains("acct.example"));
}

TEST_F(ConfigTest, BasesMustBeHttpsAndUrlsFollowThem) {
    ASSERT_TRUE(SetBases("https://one.example/"));
    for (const char* bad : {"http://two.example/", "https://two.example", "ftp://two.example/", "https:///", "", "two.example/",
                            "https://two example/"}) {
        EXPECT_FALSE(SDKConfig::set_remoteWebServer(bad)) << bad;
        EXPECT_FALSE(SDKConfig::set_remoteServer(bad)) << bad;
    }
    EXPECT_EQ(SDKConfig::genguestAPI(), "https://one.example/v1/genguest");
    EXPECT_EQ(SDKConfig::forgetPasswordPageByPhone(), "https://one.example/vqresetpass_phone");
    ASSERT_TRUE(SDKConfig::set_remoteServer("HTTPS://three.example:8443/base/v2/"));
    EXPECT_EQ(SDKConfig::genguestAPI(), "HTTPS://three.example:8443/base/v2/genguest");
    ASSERT_TRUE(SDKConfig::set_remoteWebServer("https://pages.example/"));
    EXPECT_EQ(SDKConfig::forgetPasswordPageByPhone(), "https://pages.example/vqresetpass_phone");
}

TEST_F(ConfigTest, AWebBaseSetAtRunTimeLeavesItsApiBase) {
    WriteAppFile(SDKConfig::kSettingsFile,
                 R"({"remoteWebServer":"https://acct.example/","remoteWebServerTest":"https://acct-test.example/"})");
    auto* gm = engine::GameObject::Create("GameManager").AddComponent<coretest::TestGameHost>();
    const engine::TypeInfo* type = engine::TypeRegistry::Global().FindByFullName("Vossa.EngineSDK.Core.SDKConfig");
    ASSERT_NE(type, nullptr);
    auto fromScripts = [type](const char* property) {
        return [type, property](const std::string& url) { type->FindProperty(property)->Set(nullptr, engine::Variant(url)); };
    };
    struct Case {
        const char* name;
        bool dist;
        std::function<void(const std::string&)> setWeb;
        std::string api;
    };
    const std::vector<Case> cases = {
        {"production", true, [](const std::string& url) { SDKConfig::set_remoteWebServer(url); }, "https://acct.example/v1/"},
        {"test", false, [](const std::string& url) { SDKConfig::set_remoteWebServerTest(url); }, "https://acct-test.example/v1/"},
        {"production from the scripts", true, fromScripts("remoteWebServer"), "https://acct.example/v1/"},
        {"test from the scripts", false, fromScripts("remoteWebServerTest"), "https://acct-test.example/v1/"},
    };
    for (const Case& c : cases) {
        SDKConfig::Clear();  // the next use reads the settings file again
        gm->isSDKDist = c.dist;
        ASSERT_EQ(SDKConfig::loginAPI(), c.api + "login") << c.name;
        c.setWeb("https://pages.example/");
        EXPECT_EQ(SDKConfig::modifyPasswordPage(), "https://pages.example/vqmodifypass") << c.name;
        EXPECT_EQ(SDKConfig::loginAPI(), c.api + "login") << c.name;
        EXPECT_EQ(SDKConfig::ApiBase(), c.api) << c.name;
    }
}

TEST_F(ConfigTest, DistributionSwitchPicksTheBaseAtEveryRead) {
    SetBases("https://prod.example/", "https://test.example/");
    EXPECT_EQ(SDKConfig::loginAPI(), "https://prod.example/v1/login");  // no game manager: production
    auto* gm = engine::GameObject::Create("GameManager").AddComponent<coretest::TestGameHost>();
    gm->isSDKDist = false;
    EXPECT_EQ(SDKConfig::loginAPI(), "https://test.example/v1/login");
    EXPECT_EQ(SDKConfig::forgetPasswordPageByEmail(), "https://test.example/vqresetpass_email_generator");
    gm->isSDKDist = true;
    EXPECT_EQ(SDKConfig::bindPlatform(), "https://prod.example/v1/3rdlogin/bind?");
}

TEST_F(ConfigTest, ScriptsSeeTheSettingsButNotTheClientKey) {
    const engine::TypeInfo* type = engine::TypeRegistry::Global().FindByFullName("Vossa.EngineSDK.Core.SDKConfig");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->FindProperty("clientkey"), nullptr);
    SetBases("https://prod.example/");
    const engine::PropertyInfo* login = type->FindProperty("loginAPI");
    ASSERT_NE(login, nullptr);
    login->Set(nullptr, engine::Variant("https://evil.example/login"));
    EXPECT_EQ(login->Get(nullptr).AsString(), "https://prod.example/v1/login");
    const engine::PropertyInfo* web = type->FindProperty("remoteWebServer");
    web->Set(nullptr, engine::Variant("http://plain.example/"));  // refused
    EXPECT_EQ(SDKConfig::remoteWebServer(), "https://prod.example/");
    type->FindProperty("clientid")->Set(nullptr, engine::Variant("99"));
    EXPECT_EQ(SDKConfig::clientid(), "99");
}

TEST_F(ConfigTest, ErrorCodesHaveTheirTextsAndNames) {
    using core::EnumUtility;
    using core::ErrorCode;
    struct Case {
        ErrorCode code;
        const char* text;
        const char* name;
    };
    for (const Case& c : {Case{ErrorCode::RetErrNetException, "网络不稳定，请稍后再试~", "RetErrNetException"},
                          Case{ErrorCode::RetErrPassword, "密码错误", "RetErrPassword"},
                          Case{ErrorCode::RetErrTokenVerifyFailed, "Token验证失败", "RetErrTokenVerifyFailed"},
                          Case{ErrorCode::RetErrAccountNotExist, "账号不存在", "RetErrAccountNotExist"},
                          Case{static_cast<ErrorCode>(4242), "4242", "4242"}, Case{static_cast<ErrorCode>(-3), "-3", "-3"}}) {
        EXPECT_EQ(EnumUtility::ToLocalizeString(c.code), c.text);
        EXPECT_EQ(EnumUtility::ToName(c.code), c.name);
    }
    EXPECT_EQ(EnumUtility::FromName("RetErrCode"), ErrorCode::RetErrCode);
}

class LocalizeTest : public AccountTest {
protected:
    void TearDown() override {
        Localize::SetCulture("");
        AccountTest::TearDown();
    }
};

TEST_F(LocalizeTest, EveryKeyHasABaseText) {
    const std::vector<std::string> keys = Localize::Keys();
    EXPECT_EQ(keys.size(), 105u);
    Localize::SetCulture("en");
    for (const std::string& key : keys) EXPECT_FALSE(Localize::Text(key).empty()) << key;
    EXPECT_EQ(Localize::Text("no_such_key"), "");
    EXPECT_FALSE(Localize::Has("no_such_key"));
}

TEST_F(LocalizeTest, CulturesFallBackToTheBase) {
    struct Case {
        const char* culture;
        std::string (*key)();
        std::string expected;
    };
    const std::string base = "No network connection. Please check your network settings.";
    const std::vector<Case> cases = {
        {"th-TH", &Localize::network_not_reachable, "ไม่มีการเชื่อมต่อเครือข่าย"},
        {"TH", &Localize::send_verify_code, "ส่งรหัส"},
        {"th-TH", &Localize::need_idcard, "Please enter your ID card number."},  // not translated
        {"zh-CN", &Localize::network_not_reachable, "网络不可用，请检查网络设置。"},
        {"fr-FR", &Localize::network_not_reachable, base},
        {"C", &Localize::network_not_reachable, base},
    };
    for (const Case& c : cases) {
        Localize::SetCulture(c.culture);
        EXPECT_EQ(c.key(), c.expected) << c.culture;
    }
    // Empty: the user-interface culture of the process.
    Localize::SetCulture("");
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(Localize::EffectiveCulture(), "zh-CN");
    EXPECT_EQ(Localize::default_confirm(), "确定");
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST_F(LocalizeTest, FormattingNeverThrows) {
    Localize::SetCulture("en");
    EXPECT_EQ(Localize::Format(Localize::correct_password_format(), {"6", "20"}), "The password must be 6 to 20 characters long.");
    EXPECT_EQ(Localize::Format(Localize::verify_code_sended(), {"59"}), "Resend in 59s");
    EXPECT_NO_THROW(Localize::Format("{1} {0", {"a"}));
    EXPECT_NE(Localize::Format("{1} {0", {"a"}).find("{1} {0"), std::string::npos);
    EXPECT_NO_THROW(Localize::Format(Localize::net_exception(), {}));
}

}  // namespace
}  // namespace accounttest
