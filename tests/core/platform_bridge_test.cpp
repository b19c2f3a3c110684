// The outgoing bridge: what each Platform member asks of the host activity (method, arguments in
// order with their types, result type), the start-up registration order, answers that arrive in a
// later frame, and the members that answer without the host.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreHostTest.h"
#include "core/GameConfig.h"
#include "core/Platform.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/host/Browser.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Utils::Platform;
using host::Boxed;
using host::CallRecord;
using host::ResultType;

namespace {

// One row of the table: a label for failure messages, the call to make, and the host calls it must
// cause, in order. An empty list states that the member does not touch the host.
struct CallCase {
    const char* member;
    std::function<void()> call;
    std::vector<CallRecord> expected;
};

// Builds an expected call with arguments. Void is the default result, as for requests whose answer
// comes back by message.
CallRecord R(const char* method, std::vector<Boxed> args = {}, ResultType result = ResultType::Void) {
    return CallRecord{method, std::move(args), result};
}
// Builds an expected query without arguments; the result is text unless the row says otherwise.
CallRecord Q(const char* method, ResultType result = ResultType::String) { return CallRecord{method, {}, result}; }

// Turns a list of calls into one line of text, so that a failed comparison can be read. Each
// argument carries its kind after a colon: a 7 sent as a number and a "7" sent as text have the
// same characters but different descriptions. Comparing two descriptions therefore checks the
// methods, their order, the argument types and the result types at once.
std::string Describe(const std::vector<CallRecord>& calls) {
    std::string s;
    for (const auto& c : calls) {
        s += std::string(host::ResultTypeName(c.result)) + " " + c.method + "(";
        // The separator goes in front of each argument but the first, so a call without arguments
        // ends in a plain "()".
        for (size_t i = 0; i < c.args.size(); ++i) s += (i ? ", " : "") + c.args[i].ToText() + ":" + std::string(Boxed::KindName(c.args[i].kind()));
        s += ") ";
    }
    return s;
}

// Short result types for the rows below; a row that names none means Void with R and String with
// Q.
const ResultType S = ResultType::String;
const ResultType I = ResultType::Int32;
const ResultType L = ResultType::Int64;
const ResultType B = ResultType::Bool;

// The host method is matched by its exact spelling, which can differ from the member's:
// googleRevokeSign goes out as googleRevokeAccess, googleConsume as gooleConsume. Some members
// share or combine queries: SysVersionName asks for the same number as SysVersion, and
// AppFullVersion asks for the version and then the build. A new Platform member needs a row here,
// with an empty list if it answers without the host.
std::vector<CallCase> CallTable() {
    // The rows capture this by copy because their calls run after the function has returned, when
    // a reference would dangle.
    const std::string u = "https://example.test/a";
    return {
        {"UUID", [] { Platform::UUID(); }, {Q("getUUID")}},
        {"AvailableStorage", [] { Platform::AvailableStorage(); }, {Q("getAvailableInternalSpace", L)}},
        {"IMEI", [] { Platform::IMEI(); }, {Q("getIMEI")}},
        {"AndroidID", [] { Platform::AndroidID(); }, {Q("getAndroidID")}},
        {"MacAddress", [] { Platform::MacAddress(); }, {Q("getMacAddress")}},
        {"IsAppInstalled", [] { Platform::IsAppInstalled("com.x"); }, {R("isAppInstalled", {"com.x"}, B)}},
        {"IsAppDebugable", [] { Platform::IsAppDebugable(); }, {Q("isApkDebugable", B)}},
        {"SysVersion", [] { Platform::SysVersion(); }, {Q("getSysVersion", I)}},
        {"SysVersionName", [] { Platform::SysVersionName(); }, {Q("getSysVersion", I)}},
        {"DeviceName", [] { Platform::DeviceName(); }, {Q("getDeviceName")}},
        {"DeviceType", [] { Platform::DeviceType(); }, {Q("getDeviceType")}},
        {"AppVersion", [] { Platform::AppVersion(); }, {Q("getAppVersion")}},
        {"AppBuild", [] { Platform::AppBuild(); }, {Q("getAppBuild", I)}},
        {"AppFullVersion", [] { Platform::AppFullVersion(); }, {Q("getAppVersion"), Q("getAppBuild", I)}},
        // The device's external folders are empty by default, so the internal one is asked too.
        {"TempPath", [] { Platform::TempPath(); }, {Q("getExternalTempPath"), Q("getTempPath")}},
        {"PersistentPath", [] { Platform::PersistentPath(); }, {Q("getExternalPersistentPath"), Q("getPersistentPath")}},
        {"GetSafeArea", [] { Platform::GetSafeArea(); }, {Q("getSafeArea")}},
        {"ReadFile", [] { Platform::ReadFile("config.cfg", "PlatformAdapter", "OnReadFileBack"); },
         {R("readFile", {"config.cfg", "PlatformAdapter", "OnReadFileBack"}, S)}},
        {"HttpRequest", [u] { Platform::HttpRequest(u, "a=1", "12"); }, {R("httpRequest", {u, "a=1", "12"})}},
        {"GetADIDRequest", [] { Platform::GetADIDRequest(); }, {R("getADIDRequest")}},
        {"Login", [] { Platform::Login(); }, {R("login")}},
        {"Logout", [] { Platform::Logout(); }, {R("logout")}},
        {"SwitchAccount", [] { Platform::SwitchAccount(); }, {R("switchAccount")}},
        {"RequestProducts", [] { Platform::RequestProducts("[\"p1\"]"); }, {R("requestProducts", {"[\"p1\"]"})}},
        {"Pay", [] { Platform::Pay(4, "p1", "o1", "info"); }, {R("pay", {4, "p1", "o1", "info"})}},
        {"Share", [u] { Platform::Share(2, "hi", "/tmp/a.png", u); }, {R("share", {2, "hi", "/tmp/a.png", u})}},
        {"facebookShare", [u] { Platform::facebookShare("/i.png", u); }, {R("facebookShare", {"/i.png", u})}},
        {"instagramShare", [u] { Platform::instagramShare("/i.png", u); }, {R("instagramShare", {"/i.png", u})}},
        {"lineShare", [u] { Platform::lineShare("/i.png", u); }, {R("lineShare", {"/i.png", u})}},
        {"quit", [] { Platform::quit(); }, {R("quit")}},
        {"googlePlayGamesServicesSignIn", [] { Platform::googlePlayGamesServicesSignIn(); }, {R("googleGameServicesSignIn")}},
        {"googleGamesServicesSignInSilently", [] { Platform::googleGamesServicesSignInSilently(); },
         {R("googleGamesServicesSignInSilently")}},
        {"googlePlayGamesServicesSignOut", [] { Platform::googlePlayGamesServicesSignOut(); }, {R("googleGamesServicesSignOut")}},
        {"googlePlayGamesServicesShowAchievement", [] { Platform::googlePlayGamesServicesShowAchievement(); },
         {R("showAchievementPanel")}},
        {"googlePlayGamesServicesUnlockAchievement", [] { Platform::googlePlayGamesServicesUnlockAchievement("ach1"); },
         {R("unlockAchievement", {"ach1"})}},
        {"googlePlayGamesServicesIncrementAchievement",
         [] { Platform::googlePlayGamesServicesIncrementAchievement("ach2", 3); }, {R("incrementAchievement", {"ach2", 3})}},
        {"SetHttpCallback", [] { Platform::SetHttpCallback("Obj", "M"); }, {R("setHttpCallback", {"Obj", "M"})}},
        {"SetHttpTimeout", [] { Platform::SetHttpTimeout(7); }, {R("setHttpTimeout", {7})}},
        {"SetHttpDNS", [] { Platform::SetHttpDNS(true); }, {R("setHttpDNS", {true})}},
        {"SetGetADIDCallback", [] { Platform::SetGetADIDCallback("Obj", "M"); }, {R("setGetADIDCallback", {"Obj", "M"})}},
        {"DoRealName", [] { Platform::DoRealName(); }, {R("doRealName")}},
        {"setUserInfo", [] { Platform::setUserInfo("{\"u\":1}"); }, {R("setUserInfo", {"{\"u\":1}"})}},
        {"setSdkUserInfo", [] { Platform::setSdkUserInfo("{\"s\":1}"); }, {R("setSdkUserInfo", {"{\"s\":1}"})}},
        {"checkUpdate", [] { Platform::checkUpdate(); }, {R("checkUpdate")}},
        {"setResLoaded", [] { Platform::setResLoaded(); }, {R("setResLoaded")}},
        {"setSettingVisible", [] { Platform::setSettingVisible(false); }, {R("setSettingVisible", {false})}},
        {"openUserCenter", [] { Platform::openUserCenter(); }, {R("openUserCenter")}},
        {"removeSplash", [] { Platform::removeSplash(); }, {R("removeSplash")}},
        // Any text that does not begin "http" asks the host's own update, without the text.
        {"UpdateApp", [] { Platform::UpdateApp("market://details"); }, {R("updateApp")}},
        {"LaunchAppDetail", [] { Platform::LaunchAppDetail("app", "market"); }, {R("launchAppDetail", {"app", "market"})}},
        {"OpenSchemeURL", [] { Platform::OpenSchemeURL("sch", "p", "raw", "args"); },
         {R("openSchemeURL", {"sch", "p", "raw", "args"})}},
        {"FirebaseCrash", [] { Platform::FirebaseCrash("report"); }, {R("firebaseCrash", {"report"})}},
        {"FirebaseAnalyticsLogEvent", [] { Platform::FirebaseAnalyticsLogEvent("ev", "result", "ok"); },
         {R("firebaseLogEvent", {"ev", "result", "ok"})}},
        {"googleSignIn", [] { Platform::googleSignIn(); }, {R("googleSignIn")}},
        {"googleBind", [] { Platform::googleBind(); }, {R("googleBind")}},
        {"googleSilentSignIn", [] { Platform::googleSilentSignIn(); }, {R("googleSilentSignIn")}},
        {"googleSignOut", [] { Platform::googleSignOut(); }, {R("googleSignOut")}},
        {"googleRevokeSign", [] { Platform::googleRevokeSign(); }, {R("googleRevokeAccess")}},
        {"googleQueryInventory", [] { Platform::googleQueryInventory(); }, {R("googleQueryInventory")}},
        {"googleConsume", [] { Platform::googleConsume("receipt-1"); }, {R("gooleConsume", {"receipt-1"})}},
        // Members that never reach the host.
        {"IDFA", [] { Platform::IDFA(); }, {}},
        {"AppDisplayName", [] { Platform::AppDisplayName(); }, {}},
        {"UrlEncode", [] { Platform::UrlEncode("a b"); }, {}},
        {"GetIPv6", [] { Platform::GetIPv6("h", "1"); }, {}},
        {"UpdateApp(http)", [] { Platform::UpdateApp("https://store.test/app"); }, {}},
        {"CreateLocalNotification", [] { Platform::CreateLocalNotification(5, "m", "t", 0); }, {}},
        {"FinishTransaction", [] { Platform::FinishTransaction(); }, {}},
        {"GetSysVersion", [] { Platform::GetSysVersion(); }, {}},
    };
}

// Adds nothing to the base, whose activity() gives the recording host that the tests inspect.
class PlatformBridgeTest : public hosttest::CoreHostTest {};

TEST_F(PlatformBridgeTest, EachMemberCallsItsHostMethodWithTypedArgumentsAndResult) {
    for (const CallCase& c : CallTable()) {
        // Drops the calls of the previous row, and whatever the fixture's start caused, so that
        // the list holds this member's calls alone.
        activity().ClearCalls();
        c.call();
        const auto calls = activity().Calls();
        // For a row that expects nothing the right side is the empty text, so a single stray call
        // fails it.
        EXPECT_EQ(Describe(calls), Describe(c.expected)) << c.member;
    }
}

// Init passes the HTTP settings on first. The order matters for the two requests in the list: the
// callback for the advertising id is registered before getADIDRequest, and the one for the push
// token before getRegistrationToken, so the host knows where to send each answer by the time it is
// asked.
TEST_F(PlatformBridgeTest, InitRegistersInOrderAndAsksForTheAdvertisingIdAndPushToken) {
    // Written to the field directly and not through SetHttpTimeout, so the 9 can reach the host
    // through Init alone.
    GameConfig::httpTimeout = 9;
    GameConfig::SetHttpDNS(true);
    // Comes after SetHttpDNS, which itself calls the host; without this the list would begin with
    // an extra setHttpDNS.
    activity().ClearCalls();
    Platform::Init();
    // Every callback names the same receiving object, PlatformAdapter, and differs in the method.
    // The strings have to match the object and its methods exactly, since messages are delivered
    // by name.
    const std::vector<CallRecord> expected = {
        R("setHttpCallback", {"PlatformAdapter", "OnHttpBack"}),
        R("setHttpTimeout", {9}),
        R("setHttpDNS", {true}),
        R("setGetADIDCallback", {"PlatformAdapter", "OnGetADIDBack"}),
        R("getADIDRequest"),
        R("setInitCallback", {"PlatformAdapter", "OnInitBack"}),
        R("setLoginCallback", {"PlatformAdapter", "OnLoginBack"}),
        R("setGoogleGameServicesCallback", {"PlatformAdapter", "OnGoogleGameServicesCallback"}),
        R("setGotUserInfoCallback", {"PlatformAdapter", "OnGotUserInfoBack"}),
        R("setLogoutCallback", {"PlatformAdapter", "OnLogoutBack"}),
        R("setSwitchAccountCallback", {"PlatformAdapter", "OnSwitchAccountBack"}),
        R("setQuitCallback", {"PlatformAdapter", "OnQuitBack"}),
        R("setPayCallback", {"PlatformAdapter", "OnPayBack"}),
        R("setRequestProductBack", {"PlatformAdapter", "OnRequestProductBack"}),
        R("setShareCallback", {"PlatformAdapter", "OnShareBack"}),
        R("setMessageBoxCallback", {"PlatformAdapter", "OnMessageBoxBack"}),
        R("setNotchCallback", {"PlatformAdapter", "OnNotchBack"}),
        R("setSafeAreaCallback", {"PlatformAdapter", "OnSafeAreaChangedBack"}),
        R("setRegistrationTokenCallback", {"PlatformAdapter", "OnGetRegistrationTokenBack"}),
        R("getRegistrationToken"),
    };
    EXPECT_EQ(Describe(activity().Calls()), Describe(expected));
    // The recorded calls show what was sent; these two show that the host also took the values
    // over as its settings.
    EXPECT_EQ(activity().httpTimeoutSeconds(), 9);
    EXPECT_TRUE(activity().httpDns());
}

// Init asks for the advertising id and the push token, then Login asks for a third answer. None
// may arrive before the engine steps, so callers can finish their own work before a callback runs.
TEST_F(PlatformBridgeTest, AnswersArriveAsMessagesInALaterFrameNeverInTheCall) {
    host::DeviceConfig device;
    device.adid = "adid-42";
    device.registrationToken = "push-7";
    // The text that the device sends back for this method, here to be delivered to OnLoginBack.
    device.answers["login"] = "{\"uid\":1}";
    activity().Reset(device);
    // The object bears the name that Init registers, and lists the three methods whose messages
    // are to be recorded.
    auto& probe = hosttest::HostTest::Probe("PlatformAdapter", {"OnGetADIDBack", "OnGetRegistrationTokenBack", "OnLoginBack"});
    engine::Engine::Step();  // the probe starts

    Platform::Init();
    Platform::Login();
    EXPECT_TRUE(probe.received.empty()) << "answered inside the call";
    // One step delivers all three answers.
    engine::Engine::Step();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"OnGetADIDBack", "adid-42"}, {"OnGetRegistrationTokenBack", "push-7"}, {"OnLoginBack", "{\"uid\":1}"}};
    // Compares method and text pairwise and in sequence: the answers arrive in the order of the
    // requests, with login last because it was asked after Init.
    EXPECT_EQ(probe.received, expected);
}

// Sets up a device with known answers and checks the values that Platform composes from them, then
// how failing queries behave.
TEST_F(PlatformBridgeTest, DeviceAnswersAndTheirComposedForms) {
    host::DeviceConfig device;
    device.sysVersion = 33;
    device.appVersion = "2.4.1";
    device.appBuild = 57;
    device.tempPath = "/internal/tmp";
    device.externalPersistentPath = "/sdcard/data";
    device.installedApps = {"jp.naver.line.android"};
    device.failing = {"getIMEI", "getAndroidID"};
    activity().Reset(device);

    // The number 33 from the device gets a fixed text in front of it.
    EXPECT_EQ(Platform::SysVersionName(), "Android API Level 33");
    // Version "2.4.1" and build 57 are joined as "2.4.1(57)".
    EXPECT_EQ(Platform::AppFullVersion(), "2.4.1(57)");
    EXPECT_EQ(Platform::TempPath(), "/internal/tmp");  // the external answer is empty
    // The external folder has an answer here and wins; the internal one is a fallback for an empty
    // answer, so it must not even be asked.
    EXPECT_EQ(Platform::PersistentPath(), "/sdcard/data");
    EXPECT_EQ(activity().CallsOf("getPersistentPath").size(), 0u) << "internal folder asked although the external one answered";
    // Matches the one package in installedApps; a package outside the list gives false, not an
    // error.
    EXPECT_TRUE(Platform::IsAppInstalled("jp.naver.line.android"));
    EXPECT_FALSE(Platform::IsAppInstalled("com.other"));
    // A failing query: IMEI and AndroidID answer the empty text, others reach the caller.
    EXPECT_EQ(Platform::IMEI(), "");
    EXPECT_EQ(Platform::AndroidID(), "");
    // Replaces the list instead of adding to it, so getUUID is now the one failing query. Reset
    // then hands the changed device to the host.
    device.failing = {"getUUID"};
    activity().Reset(device);
    // UUID does not turn the failure into empty text as IMEI does; a caller has to be ready for
    // HostError.
    EXPECT_THROW(Platform::UUID(), host::HostError);
}

// With no device configured, the answers equal the engine's own values. The external folders are
// empty then, so both paths compared here come from the internal answers. IDFA and AppDisplayName
// make no host call at all and still agree with the engine.
TEST_F(PlatformBridgeTest, DefaultDeviceFollowsTheEngine) {
    EXPECT_EQ(Platform::TempPath(), engine::Application::temporaryCachePath());
    EXPECT_EQ(Platform::PersistentPath(), engine::Application::persistentDataPath());
    EXPECT_EQ(Platform::AppVersion(), engine::Application::version());
    EXPECT_EQ(Platform::IDFA(), engine::SystemInfo::deviceUniqueIdentifier());
    EXPECT_EQ(Platform::AppDisplayName(), engine::Application::productName());
}

// The decision rests on the first characters of the text: "http" sends it to the browser, and that
// covers "https" too. The host's own update must then stay untouched, hence the check for an empty
// call list.
TEST_F(PlatformBridgeTest, UpdateAppWithAnHttpUrlOpensTheBrowserInstead) {
    Platform::UpdateApp("http://store.test/app");
    EXPECT_TRUE(activity().Calls().empty());
    EXPECT_EQ(host::Browser::Opened(), std::vector<std::string>{"http://store.test/app"});
}

TEST_F(PlatformBridgeTest, AnswersWithoutTheHost) {
    // The address comes back unchanged with "&&ipv4" behind it, even when it is an IPv6 literal as
    // in the next line. The second argument leaves no trace in the answer.
    EXPECT_EQ(Platform::GetIPv6("game.example.com", "8001"), "game.example.com&&ipv4");
    EXPECT_EQ(Platform::GetIPv6("::1", "1"), "::1&&ipv4");
    struct Encode {
        const char* in;
        const char* out;
    };
    // The encoding is that of HTML forms: a space becomes "+", so a real plus has to become "%2B".
    // Letters, "-", "_", "." and "*" stay, while "~" is escaped. Text outside ASCII is escaped
    // byte by byte in upper-case hex, so the two UTF-8 bytes C3 A9 give "%C3%A9".
    for (const Encode& e : {Encode{"a b", "a+b"}, Encode{"a+b=c&d", "a%2Bb%3Dc%26d"}, Encode{"-_.*~", "-_.*%7E"},
                            Encode{"\xC3\xA9", "%C3%A9"}, Encode{"", ""}, Encode{"/?#", "%2F%3F%23"}}) {
        EXPECT_EQ(Platform::UrlEncode(e.in), e.out) << e.in;
    }
    // The two transaction members have no work to do on this platform and say so in the log, so
    // the console is the one place to check them.
    testsupport::ConsoleCapture console;
    Platform::FinishTransaction();
    Platform::SetLastTransaction("t1");
    EXPECT_TRUE(console.Contains("FinishTransaction not implement on Android"));
    EXPECT_TRUE(console.Contains("SetLastTransaction not implement on Android"));
}

// Both keys are set, then kc_b is deleted, and the engine is reset before anything else saves. Set
// writes through at once, so kc_a survives. The delete is still pending and is lost with the
// reset, so kc_b is back with its old value.
TEST_F(PlatformBridgeTest, KeyChainSetIsSavedAtOnceAndDeleteIsNot) {
    Platform::KeyChainSet("kc_a", "secret-a");
    Platform::KeyChainSet("kc_b", "secret-b");
    EXPECT_EQ(Platform::KeyChainGet("kc_a"), "secret-a");
    // A key that was not set reads as empty text, not as an error.
    EXPECT_EQ(Platform::KeyChainGet("kc_missing"), "");
    Platform::KeyChainDelete("kc_b");
    ResetEngine();  // a crash: pending writes are lost, saved ones stay
    EXPECT_EQ(Platform::KeyChainGet("kc_a"), "secret-a");
    EXPECT_EQ(Platform::KeyChainGet("kc_b"), "secret-b");
}

// Sends a recognisable text through each of three members and looks for it in the console. A log
// line added to one of them may mention the call, but not its argument.
TEST_F(PlatformBridgeTest, ReceiptsAndReportsNeverReachTheConsole) {
    testsupport::ConsoleCapture console;
    Platform::googleConsume("receipt-secret-123");
    Platform::FirebaseCrash("crash-report-456");
    // Port 1 on loopback keeps the request on this machine; what matters is the form data in the
    // second argument.
    Platform::HttpRequest("http://127.0.0.1:1/", "password=hunter2", "1");
    EXPECT_FALSE(console.Contains("receipt-secret-123"));
    EXPECT_FALSE(console.Contains("crash-report-456"));
    EXPECT_FALSE(console.Contains("hunter2"));
}

// GameConfig's host settings: the time-out reaches the host only where HTTP goes through it.
TEST_F(PlatformBridgeTest, GameConfigPassesItsHttpSettingsToTheHost) {
    // One combination of platform and native HTTP switches, with whether the time-out must be
    // passed on.
    struct Case {
        bool ios;
        bool androidNative;
        bool iosNative;
        bool reachesHost;
    };
    // The switch of the running platform alone decides. The two rows that expect no call set the
    // other platform's switch to true: {false, false, true} is Android with its own switch off and
    // the iOS one on. Code that read the wrong switch would pass the time-out on and fail.
    for (const Case& c : {Case{false, true, true, true}, Case{false, false, true, false}, Case{true, true, true, true},
                          Case{true, true, false, false}}) {
        // Defaults are loaded for the chosen platform first, and the two switches are set on top
        // of them.
        GameConfig::ResetToDefaults(c.ios);
        GameConfig::androidNativeHttp = c.androidNative;
        GameConfig::iosNativeHttp = c.iosNative;
        activity().ClearCalls();
        GameConfig::SetHttpTimeout(10);
        // The value is stored in each case, even where the host is not told.
        EXPECT_EQ(GameConfig::httpTimeout, 10);
        EXPECT_EQ(activity().CallsOf("setHttpTimeout").size(), c.reachesHost ? 1u : 0u)
            << "ios " << c.ios << " android native " << c.androidNative << " ios native " << c.iosNative;
    }
    activity().ClearCalls();
    // The last row left the settings at iOS with native HTTP off, and the DNS switch still reaches
    // the host: unlike the time-out it does not depend on those settings.
    GameConfig::SetHttpDNS(true);
    ASSERT_EQ(activity().CallsOf("setHttpDNS").size(), 1u);
    EXPECT_EQ(activity().CallsOf("setHttpDNS")[0].args, std::vector<Boxed>{true});
}

}  // namespace
