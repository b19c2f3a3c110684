// The host's notification class, called by its full name through static methods, and the device
// orientation that host.json sets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/host/HostTest.h"
#include "platform/host/Notifications.h"
#include "platform/host/Orientation.h"

using host::Boxed;
using host::ResultType;

namespace {

// Calls reach the class through its full name, as a string. Current() is the instance the tests
// then inspect, so what one call schedules stays visible to the later ones in the same test.
class NotificationClass : public hosttest::HostTest {
protected:
    static std::optional<Boxed> Set(const std::string& json) {
        return host::CallStatic(host::Notifications::kClassName, "SetNotificationEX", {json}, ResultType::Int32);
    }
};

constexpr const char* kFull =
    R"({"id":5,"message":"m","title":"t","delayMs":1000,"repeatMs":0,"sound":true,"vibrate":false,"lights":true,"rgb":255})";

// The cases run in order on one device: the first schedules id 5, the second replaces it and the
// five refused ones must leave it alone. That is why one entry with the text "again" remains at
// the end.
TEST_F(NotificationClass, SchedulesWhatItCanReadAndAnswersTheId) {
    struct Case {
        const char* name;
        std::string json;
        int32_t answer;
    };
    // A refused request answers -1. The last id is 2 to the power 32, one more than 32 bits can
    // count, so cutting it down would give 0 instead of a refusal.
    const std::vector<Case> cases = {
        {"complete", kFull, 5},
        {"same id again: replaces", R"({"id":5,"message":"again","title":"t","delayMs":1,"repeatMs":0,"sound":true,"vibrate":true,"lights":true,"rgb":0})", 5},
        {"not JSON", "id=5", -1},
        {"a member missing", R"({"id":6,"message":"m","title":"t","delayMs":1,"repeatMs":0,"sound":true,"vibrate":true,"lights":true})", -1},
        {"a flag as a number", R"({"id":6,"message":"m","title":"t","delayMs":1,"repeatMs":0,"sound":1,"vibrate":true,"lights":true,"rgb":0})", -1},
        {"a delay as text", R"({"id":6,"message":"m","title":"t","delayMs":"1","repeatMs":0,"sound":true,"vibrate":true,"lights":true,"rgb":0})", -1},
        {"an id beyond 32 bits", R"({"id":4294967296,"message":"m","title":"t","delayMs":1,"repeatMs":0,"sound":true,"vibrate":true,"lights":true,"rgb":0})", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = Set(c.json);
        // Stops the test before an empty optional is read below.
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->AsInt(), c.answer);
    }
    const auto scheduled = host::Notifications::Current().Scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].message, "again");

    host::CallStatic(host::Notifications::kClassName, "CancelNotification", {5}, ResultType::Void);
    EXPECT_TRUE(host::Notifications::Current().Scheduled().empty());
    // Refused requests are recorded as calls too: 7 cases and 1 cancel make 8.
    EXPECT_EQ(host::Notifications::Current().Calls().size(), cases.size() + 1);
}

TEST_F(NotificationClass, WrongClassesAndSignaturesFailAsJavaCallsDo) {
    // One thing is wrong in each call: the class, the result type, the argument type (text for a
    // number), then the method name.
    EXPECT_THROW(host::CallStatic("com.example.Missing", "SetNotificationEX", {kFull}, ResultType::Int32), host::HostError);
    EXPECT_THROW(host::CallStatic(host::Notifications::kClassName, "SetNotificationEX", {kFull}, ResultType::String), host::HostError);
    EXPECT_THROW(host::CallStatic(host::Notifications::kClassName, "CancelNotification", {"5"}, ResultType::Void), host::HostError);
    EXPECT_THROW(host::CallStatic(host::Notifications::kClassName, "SetNotification", {kFull}, ResultType::Int32), host::HostError);
    EXPECT_TRUE(host::Notifications::Current().Scheduled().empty());
}

TEST_F(NotificationClass, ANewDeviceForgetsEveryNotification) {
    // Something must be scheduled first, or the empty list after the reset would prove nothing.
    ASSERT_EQ(Set(kFull)->AsInt(), 5);
    activity().Reset();
    EXPECT_TRUE(host::Notifications::Current().Scheduled().empty());
}

TEST_F(NotificationClass, HostJsonSetsHowTheDeviceIsHeld) {
    // The hooks read the file when they run, so it has to be written before them.
    WriteAppFile("host.json", R"({"orientation": {"device": "portraitUpsideDown", "screen": "landscapeLeft"}})");
    std::string why;
    ASSERT_TRUE(engine::Engine::RunAppStartHooks(&why)) << why;
    EXPECT_EQ(host::Orientation::device(), host::DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(host::Orientation::screen(), host::ScreenOrientation::LandscapeLeft);

    // A value unknown for its key and text where an object belongs both make the start hooks fail.
    for (const char* bad : {R"({"orientation": {"screen": "faceUp"}})", R"({"orientation": {"device": "sideways"}})",
                            R"({"orientation": "portrait"})"}) {
        WriteAppFile("host.json", bad);
        EXPECT_FALSE(engine::Engine::RunAppStartHooks(&why)) << bad;
    }
    // The reset also drops the orientation set by the good file above; both values return to
    // Portrait.
    activity().Reset();
    EXPECT_EQ(host::Orientation::device(), host::DeviceOrientation::Portrait);
    EXPECT_EQ(host::Orientation::screen(), host::ScreenOrientation::Portrait);
}

}  // namespace
