// The simulated host activity on its own: the device that host.json describes, typed calls and
// their failures, unknown methods, and "readFile" from the app folder or the packed app.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/HostTest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/host/DeviceConfig.h"
#include "platform/host/Package.h"
#include "support/ConsoleCapture.h"

using host::Boxed;
using host::ResultType;

namespace {

// Drives the simulated host activity by method name and checks its return values, its list of
// recorded calls and the messages it sends to a probe component. Device settings come from a
// host.json written into the app folder, which takes effect when the start hooks run. Messages
// reach the probe on an engine step, not inside the call, so tests call, step and then read
// probe.received. The readFile tests build on the same fixture and wrap that sequence in one
// helper.
class ActivityTest : public hosttest::HostTest {
protected:
    // Returns whether the hooks accepted the start. When error is given it is overwritten on
    // success too, so a caller cannot keep an older reason in it.
    bool RunStartHooks(std::string* error = nullptr) {
        std::string why;
        bool ok = engine::Engine::RunAppStartHooks(&why);
        if (error) *error = why;
        return ok;
    }
};

TEST_F(ActivityTest, HostJsonSetsTheDevice) {
    // The free space is larger than 32 bits can hold, and the last key is one the device does not
    // know, which must not stop the start.
    WriteAppFile("host.json", R"({
        "screen": {"width": 1536, "height": 2048},
        "uuid": "uuid-1", "imei": "imei-1", "androidId": "aid-1", "macAddress": "mac-1",
        "sysVersion": 29, "appVersion": "3.1.0", "appBuild": 12, "deviceName": "Pixel", "deviceType": "pad",
        "externalTempPath": "/ext/tmp", "tempPath": "/int/tmp", "persistentPath": "/int/data",
        "availableInternalSpace": 123456789012, "debuggable": true,
        "safeArea": {"left": 0, "top": 88, "right": 0, "bottom": 34},
        "installedApps": ["com.facebook.katana"], "someSdk": {"ignored": true}
    })");
    ASSERT_TRUE(RunStartHooks());
    auto& a = activity();
    EXPECT_EQ(engine::Screen::width(), 1536);
    EXPECT_EQ(engine::Screen::height(), 2048);
    EXPECT_EQ(a.CallString("getUUID"), "uuid-1");
    EXPECT_EQ(a.CallString("getIMEI"), "imei-1");
    EXPECT_EQ(a.CallString("getAndroidID"), "aid-1");
    EXPECT_EQ(a.CallString("getMacAddress"), "mac-1");
    EXPECT_EQ(a.CallInt("getSysVersion"), 29);
    EXPECT_EQ(a.CallString("getAppVersion"), "3.1.0");
    EXPECT_EQ(a.CallInt("getAppBuild"), 12);
    EXPECT_EQ(a.CallString("getDeviceName"), "Pixel");
    EXPECT_EQ(a.CallString("getDeviceType"), "pad");
    EXPECT_EQ(a.CallString("getExternalTempPath"), "/ext/tmp");
    EXPECT_EQ(a.CallString("getTempPath"), "/int/tmp");
    // host.json names no external persistent path, and the method then answers an empty string,
    // not a failure.
    EXPECT_EQ(a.CallString("getExternalPersistentPath"), "");
    EXPECT_EQ(a.CallString("getPersistentPath"), "/int/data");
    EXPECT_EQ(a.CallLong("getAvailableInternalSpace"), 123456789012LL);
    EXPECT_EQ(a.CallBool("isApkDebugable"), true);
    // The object comes back with its keys sorted by name, not in the order host.json wrote them.
    EXPECT_EQ(a.CallString("getSafeArea"), R"({"bottom":34,"left":0,"right":0,"top":88})");
    EXPECT_EQ(a.CallBool("isAppInstalled", {"com.facebook.katana"}), true);
    EXPECT_EQ(a.CallBool("isAppInstalled", {"com.other"}), false);
}

TEST_F(ActivityTest, BadHostJsonStopsTheStartWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The cases go from the outside in: text that does not parse, a root that is no object, then
    // single keys of the wrong type or range, where the reason has to name the key. A screen width
    // of 0 is a number and is still refused.
    for (const Case& c : {Case{"{not json", "not valid JSON"}, Case{"[1, 2]", "must hold a JSON object"},
                          Case{R"({"sysVersion": "31"})", "\"sysVersion\""}, Case{R"({"debuggable": 1})", "\"debuggable\""},
                          Case{R"({"installedApps": "com.x"})", "\"installedApps\""},
                          Case{R"({"screen": {"width": 0, "height": 10}})", "\"screen\""},
                          Case{R"({"answers": {"login": 5}})", "\"answers\""}}) {
        WriteAppFile("host.json", c.text);
        std::string why;
        EXPECT_FALSE(RunStartHooks(&why)) << c.text;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
    }
    // The last bad file would still be there, so it is removed to show that a start without the
    // file succeeds.
    std::filesystem::remove(appFolder_ / "host.json");
    EXPECT_TRUE(RunStartHooks()) << "host.json is optional";
}

TEST_F(ActivityTest, WrongSignaturesAndFailingMethodsThrowAndAreRecorded) {
    struct Case {
        const char* method;
        std::vector<Boxed> args;
        ResultType result;
    };
    // Covers a wrong result type, a missing argument and an argument of the wrong type. For pay
    // the first argument is the string "4" where the method takes the number 4, and the free space
    // is refused as Int32 because it is a 64-bit value.
    for (const Case& c : {Case{"getUUID", {}, ResultType::Int32}, Case{"getSysVersion", {}, ResultType::String},
                          Case{"isAppInstalled", {}, ResultType::Bool}, Case{"isAppInstalled", {5}, ResultType::Bool},
                          Case{"setHttpTimeout", {true}, ResultType::Void},
                          Case{"pay", {"4", "p", "o", "i"}, ResultType::Void},
                          Case{"getAvailableInternalSpace", {}, ResultType::Int32}}) {
        // Empties the record, so the one call found below belongs to this case. It is there
        // although the call threw.
        activity().ClearCalls();
        EXPECT_THROW(activity().Call(c.method, c.args, c.result), host::HostError) << c.method;
        ASSERT_EQ(activity().Calls().size(), 1u);
        EXPECT_EQ(activity().Calls()[0].method, c.method);
    }
    // Here the signature is right and the device itself is set to fail this method, which ends in
    // the same exception type.
    host::DeviceConfig device;
    device.failing = {"getMacAddress"};
    activity().Reset(device);
    EXPECT_THROW(activity().CallString("getMacAddress"), host::HostError);
}

TEST_F(ActivityTest, AnUnknownMethodIsRecordedAndAnswersNothing) {
    // A login callback is registered so that an answer would have somewhere to go. The empty probe
    // at the end then means that nothing was sent.
    auto& probe = Probe("PlatformAdapter", {"OnLoginBack"});
    activity().CallVoid("setLoginCallback", {"PlatformAdapter", "OnLoginBack"});
    EXPECT_EQ(activity().CallString("getBatteryLevel", {1, Boxed::Long(7)}), std::nullopt);
    const auto calls = activity().Calls();
    // Setting the callback is a call as well, so the unknown method is the second entry.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "getBatteryLevel");
    EXPECT_EQ(calls[1].args, (std::vector<Boxed>{1, Boxed::Long(7)}));
    EXPECT_EQ(calls[1].result, ResultType::String);
    // Messages arrive on a step. Without it the probe would be empty in any case and the check
    // would show nothing.
    engine::Engine::Step();
    EXPECT_TRUE(probe.received.empty());
}

TEST_F(ActivityTest, NotifySendsThroughARegisteredCallbackOnly) {
    auto& probe = Probe("PlatformAdapter", {"OnSafeAreaChangedBack"});
    // Notify takes the name of the setter, not of the callback, and returns false as long as that
    // setter has not been called.
    EXPECT_FALSE(activity().Notify("setSafeAreaCallback", "{}"));
    activity().CallVoid("setSafeAreaCallback", {"PlatformAdapter", "OnSafeAreaChangedBack"});
    EXPECT_TRUE(activity().Notify("setSafeAreaCallback", R"({"top":44})"));
    engine::Engine::Step();
    ASSERT_EQ(probe.received.size(), 1u);
    EXPECT_EQ(probe.received[0].second, R"({"top":44})");
}

// ---- readFile ----

class ReadFileTest : public ActivityTest {
protected:
    // Belongs to its game object. It is set after the base SetUp, which gives the test a new
    // engine.
    hosttest::MessageProbe* probe_ = nullptr;
    void SetUp() override {
        ActivityTest::SetUp();
        probe_ = &Probe("Reader", {"Got"});
    }
    // Asks for a file and returns what the probe got on the next step, one "name|content" string
    // per message. The call itself returns an empty string whether or not the file is found, so an
    // empty list is the only sign of no answer.
    std::vector<std::string> Read(const std::string& name) {
        probe_->received.clear();
        EXPECT_EQ(activity().CallString("readFile", {name, "Reader", "Got"}), "");
        EXPECT_TRUE(probe_->received.empty()) << "answered inside the call";
        engine::Engine::Step();
        std::vector<std::string> out;
        for (auto& [m, arg] : probe_->received) out.push_back(arg);
        return out;
    }
};

TEST_F(ReadFileTest, FromTheAppFolder) {
    // The length is needed because the bytes hold a zero, where a plain literal would end after
    // "a|b". The bar inside shows that only the first bar separates name from content.
    const std::string binary("a|b\0c\xff", 6);
    WriteAppFile("config.cfg", "{\"ChannelID\": 99}");
    WriteAppFile("data/blob.bin", binary);
    WriteAppFile("empty.txt", "");
    EXPECT_EQ(Read("config.cfg"), std::vector<std::string>{"config.cfg|{\"ChannelID\": 99}"});
    EXPECT_EQ(Read("data/blob.bin"), std::vector<std::string>{"data/blob.bin|" + binary});
    // An empty file still answers, with its name and a bar, unlike a missing one, which sends no
    // message.
    EXPECT_EQ(Read("empty.txt"), std::vector<std::string>{"empty.txt|"});
}

TEST_F(ReadFileTest, NamesThatLeaveThePackageOrMissingFilesAnswerNothing) {
    WriteAppFile("config.cfg", "{}");
    // This file does exist one level above the app folder, so an empty answer for it comes from
    // the refused name and not from a missing file. The temporary stream closes at the end of the
    // statement, which puts the text on disk.
    std::ofstream(root_ / "outside.txt") << "secret";
    // The name link.txt is a plain one; only its target lies outside the folder.
    std::filesystem::create_symlink(root_ / "outside.txt", appFolder_ / "link.txt");
    testsupport::ConsoleCapture console;
    // "a/../config.cfg" and "./config.cfg" would lead to a real file inside the folder and are
    // refused all the same.
    for (const char* name : {"missing.cfg", "../outside.txt", "/etc/passwd", "a/../config.cfg", "./config.cfg", "", "data",
                             "link.txt", "config.cfg/"}) {
        EXPECT_TRUE(Read(name).empty()) << name;
    }
    EXPECT_TRUE(console.Contains("host readFile ../outside.txt"));
    EXPECT_FALSE(console.Contains("secret"));
}

TEST_F(ReadFileTest, FromThePackedAppUnderAssets) {
    // A package as the real zip tool makes it: files under assets/, plus one at the top level.
    const auto staging = root_ / "staging";
    std::filesystem::create_directories(staging / "assets" / "sub");
    std::ofstream(staging / "assets" / "config.cfg") << "{\"from\":\"zip\"}";
    std::ofstream(staging / "assets" / "sub" / "b.txt") << "b|c";
    std::ofstream(staging / "top.txt") << "top";
    const auto apk = root_ / "app.apk";
    // Changes into the staging folder first, so the entries start with assets/ and not with the
    // full path of the temporary folder.
    const std::string cmd = "cd '" + staging.string() + "' && zip -q -r '" + apk.string() + "' assets top.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The same name with other content in the app folder: the answer shows that the package is
    // read in its place.
    WriteAppFile("config.cfg", "{\"from\":\"folder\"}");
    // The package path is relative to the app folder, so this is the app.apk in root_.
    WriteAppFile("host.json", "{\"package\": \"../app.apk\"}");
    std::string why;
    ASSERT_TRUE(engine::Engine::RunAppStartHooks(&why)) << why;

    EXPECT_EQ(Read("config.cfg"), std::vector<std::string>{"config.cfg|{\"from\":\"zip\"}"});
    EXPECT_EQ(Read("sub/b.txt"), std::vector<std::string>{"sub/b.txt|b|c"});
    EXPECT_TRUE(Read("top.txt").empty()) << "only assets/ is the app's files";
    EXPECT_TRUE(Read("../top.txt").empty());
}

TEST(PackageNames, StayInsideThePackage) {
    struct Case {
        const char* name;
        bool ok;
    };
    // Whole path segments count: ".." is refused anywhere, but "..cfg" is an ordinary name. Empty
    // segments fail too, which covers "a//x" and the trailing slash of "x/".
    for (const Case& c : {Case{"config.cfg", true}, Case{"a/b/c.txt", true}, Case{"..cfg", true}, Case{"", false},
                          Case{"/abs", false}, Case{"../x", false}, Case{"a/../x", false}, Case{"a/./x", false},
                          Case{"a//x", false}, Case{"a\\x", false}, Case{"x/", false}}) {
        EXPECT_EQ(host::IsPackageName(c.name), c.ok) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(ActivityTest, ScriptedResultsComeOnALaterFrameInTheOrderHostJsonListsThem) {
    // A value that starts with $ is looked up in the environment while the hooks read host.json,
    // so the variable can be unset right after them.
    setenv("VOSSA_TEST_HOST_CA", "/certs/ca.pem", 1);
    WriteAppFile("host.json", R"({
        "caFile": "$VOSSA_TEST_HOST_CA",
        "answers": {"login": {"openId": "u1", "extension": {"PlatformType": 52}},
                    "pay": ["first", {"orderID": "o2"}],
                    "quit": "bye"}
    })");
    ASSERT_TRUE(RunStartHooks());
    unsetenv("VOSSA_TEST_HOST_CA");
    EXPECT_EQ(activity().config().caFile, "/certs/ca.pem");
    auto& probe = Probe("PlatformAdapter", {"OnLoginBack", "OnPayBack", "OnQuitBack"});
    engine::Engine::Step();
    // Each answer goes to the callback its setter registered, so the setters have to be called
    // before the methods that answer.
    for (const auto& [setter, method] : {std::pair{"setLoginCallback", "OnLoginBack"}, std::pair{"setPayCallback", "OnPayBack"},
                                         std::pair{"setQuitCallback", "OnQuitBack"}})
        activity().CallVoid(setter, {std::string("PlatformAdapter"), std::string(method)});
    struct Case {
        const char* method;
        std::vector<Boxed> args;
        std::pair<std::string, std::string> answer;
    };
    // A string answer is sent bare, without quotes, and an object as JSON text with its keys in
    // the written order. A list is used up call by call: the first pay gets "first", the second
    // and third both get order o2.
    const Case cases[] = {
        {"login", {}, {"OnLoginBack", R"({"openId":"u1","extension":{"PlatformType":52}})"}},
        {"pay", {4, std::string("p"), std::string("o"), std::string("i")}, {"OnPayBack", "first"}},
        {"pay", {4, std::string("p"), std::string("o"), std::string("i")}, {"OnPayBack", R"({"orderID":"o2"})"}},
        {"pay", {4, std::string("p"), std::string("o"), std::string("i")}, {"OnPayBack", R"({"orderID":"o2"})"}},  // the last repeats
        {"quit", {}, {"OnQuitBack", "bye"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared for each case, so the check inside the call and the one after the step see this
        // case's messages alone.
        probe.received.clear();
        activity().CallVoid(c.method, c.args);
        EXPECT_TRUE(probe.received.empty()) << "answered inside the call";
        engine::Engine::Step();
        EXPECT_EQ(probe.received, (std::vector<std::pair<std::string, std::string>>{c.answer}));
    }
}

}  // namespace
