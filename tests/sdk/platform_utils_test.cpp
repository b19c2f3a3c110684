// Push settings in the preference store and local notifications as the host's notification class
// receives them: every send form called from the scripts, its JSON checked by Python for member
// order, JSON types and values, and the ids the host schedules under.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/host/Notifications.h"
#include "sdk/Global_Data.h"
#include "sdk/LocalNotification.h"
#include "support/Peers.h"

namespace sdktest {
namespace {

using mgr::Global_Data;

// Reads back what the host's notification recorder received. SentJson keeps only the scheduling
// calls, in order, and takes their first argument, the JSON text; cancellations are left out.
class PlatformUtils : public SdkTest {
protected:
    std::vector<std::string> SentJson() const {
        std::vector<std::string> out;
        for (const auto& c : host::Notifications::Current().Calls())
            if (c.method == "SetNotificationEX") out.push_back(c.args[0].AsString());
        return out;
    }
};

TEST_F(PlatformUtils, PushStatesLiveUnderTheirOwnKeys) {
    struct Step {
        const char* lua;  // run before reading
        int day, night, other;
    };
    // The steps build on each other. Kind 1 is the day state and kind 2 the night state; each
    // reads -1 until it is set, and any value but zero is stored as 1, so 5 and -7 both read back
    // as 1. Kinds 0 and 3 store nothing, and reading kind 3 gives 0.
    const Step steps[] = {
        {"", -1, -1, 0},
        {"D.setPushState(1, 5)", 1, -1, 0},
        {"D.setPushState(2, 0)", 1, 0, 0},
        {"D.setPushState(3, 1); D.setPushState(0, 1)", 1, 0, 0},
        {"D.setPushState(1, 0); D.setPushState(2, -7)", 0, 1, 0},
    };
    // Left-over settings would hide the -1 that the first step expects.
    engine::PlayerPrefs::DeleteAll();
    Host().DoString("D = Com.Vossa.Framework.Manager.Global_Data");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.lua);
        Host().DoString(s.lua);
        Host().DoString("PUSH = {D.getPushState(1), D.getPushState(2), D.getPushState(3)}");
        const auto values = Host().TableValues("PUSH");
        // Asserted, not just expected, because the lines below index the list.
        ASSERT_TRUE(values && values->size() == 3);
        EXPECT_EQ((*values)[0].ToInteger(), s.day);
        EXPECT_EQ((*values)[1].ToInteger(), s.night);
        EXPECT_EQ((*values)[2].ToInteger(), s.other);
    }
    // No application prefix: the keys are the bare names.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("DayPushState", 99), 0);
    // The default of 99 would show through if the key were missing.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NightPushState", 99), 1);
}

TEST_F(PlatformUtils, EverySendFormReachesTheHostAsOrderedTypedJson) {
    struct Case {
        const char* lua;
        nlohmann::json expect;  // every member; "id": null for a drawn id
    };
    const std::string product = engine::Application::productName();
    // Builds the expected members by name. This JSON type sorts its keys, so the order of the
    // members is not part of the expectation here; the Python list named order holds it.
    auto content = [](nlohmann::json id, const char* m, std::string t, int64_t delay, int64_t repeat, bool s, bool v, bool l,
                      int32_t rgb) {
        return nlohmann::json{{"id", id},       {"message", m}, {"title", t},   {"delayMs", delay}, {"repeatMs", repeat},
                              {"sound", s},     {"vibrate", v}, {"lights", l},  {"rgb", rgb}};
    };
    // The short forms turn sound, vibration and lights on with colour 0. Times may be numbers in
    // milliseconds or tables, so {minutes = 1} becomes 60000. Colour parts are clamped to 0..1 and
    // scaled to 255: 0.2 gives 51, or 0x33, hence 0xFF3300, and r = 2, g = -1, b = 1 gives
    // 0xFF00FF. Alpha is ignored. Repeating forms replace the given title with the product name.
    const Case cases[] = {
        {R"(N.SendNotification(7, 60000, "t", "m"))", content(7, "m", "t", 60000, 0, true, true, true, 0)},
        {R"(N.SendNotification(8, 1500, "t2", "m \"2\"", {r = 1, g = 0.2, b = 0}, false, true, false, nil))",
         content(8, "m \"2\"", "t2", 1500, 0, false, true, false, 0xFF3300)},
        {R"(N.SendNotification({minutes = 1}, "t3", "m3", {r = 2, g = -1, b = 1, a = 0}, true, false, true, nil))",
         content(nullptr, "m3", "t3", 60000, 0, true, false, true, 0xFF00FF)},
        {R"(N.SendNotification(9, {seconds = 90}, "t4", "m4", {r = 0, g = 0, b = 0}, true, true, true, nil))",
         content(9, "m4", "t4", 90000, 0, true, true, true, 0)},
        {R"(N.SendRepeatingNotification(10, 1000, 3600000, "not used", "m5"))",
         content(10, "m5", product, 1000, 3600000, true, true, true, 0)},
        {R"(N.SendRepeatingNotification(11, 0, 5000, "not used", "m6", {r = 0, g = 1, b = 0}, false, false, false, nil))",
         content(11, "m6", product, 0, 5000, false, false, false, 0x00FF00)},
        {R"(N.SendRepeatingNotification({seconds = 5}, {hours = 1}, "not used", "m7", {r = 0, g = 0, b = 1}, true, true, false, nil))",
         content(nullptr, "m7", product, 5000, 3600000, true, true, false, 0x0000FF)},
        {R"(N.SendRepeatingNotification(12, {milliseconds = 250}, {minutes = 2}, "not used", "m8", {r = 0, g = 0, b = 0}, true, true, true, nil))",
         content(12, "m8", product, 250, 120000, true, true, true, 0)},
    };
    Host().DoString("N = LocalNotification; IDS = {}");
    for (const Case& c : cases) Host().DoString(std::string("IDS[#IDS + 1] = ") + c.lua);
    const std::vector<std::string> sent = SentJson();
    // The loops below index sent and cases together, so the counts must agree first.
    ASSERT_EQ(sent.size(), std::size(cases));

    // Python reads each text as the host's side would and compares it member by member.
    nlohmann::json checks = nlohmann::json::array();
    // The sent text travels as a string inside the file, so its member order survives until Python
    // parses it.
    for (size_t i = 0; i < sent.size(); ++i) checks.push_back({{"text", sent[i]}, {"expect", cases[i].expect}, {"lua", cases[i].lua}});
    const std::string file = (root_ / "notifications.json").string();
    std::ofstream(file) << checks.dump();
    // Reading objects as lists of pairs keeps order and duplicates visible. Types are compared
    // exactly because bool is a subclass of int in Python: isinstance would let true pass as a
    // number. A drawn id is only checked for its range, 0 to 2147483647.
    const std::string checker = R"PY(
import json, sys
order = ["id", "message", "title", "delayMs", "repeatMs", "sound", "vibrate", "lights", "rgb"]
kinds = {"id": int, "message": str, "title": str, "delayMs": int, "repeatMs": int,
         "sound": bool, "vibrate": bool, "lights": bool, "rgb": int}
bad = []
for case in json.load(open(sys.argv[1])):
    pairs = json.loads(case["text"], object_pairs_hook=list)
    names = [k for k, _ in pairs]
    if names != order:
        bad.append(case["lua"] + ": members " + repr(names))
        continue
    for k, v in pairs:
        if type(v) is not kinds[k]:
            bad.append(case["lua"] + ": " + k + " is " + type(v).__name__)
        want = case["expect"][k]
        if k == "id" and want is None:
            if not 0 <= v <= 2**31 - 1:
                bad.append(case["lua"] + ": drawn id " + repr(v))
        elif v != want:
            bad.append(case["lua"] + ": " + k + " " + repr(v) + " != " + repr(want))
print("\n".join(bad))
sys.exit(1 if bad else 0)
)PY";
    const std::string script = (root_ / "check.py").string();
    std::ofstream(script) << checker;
    // The echo puts the exit code at the end of the output, so one string carries both the verdict
    // and the list of mismatches shown on failure.
    const std::string out = testsupport::RunCommand(std::string(testsupport::Python()) + " " + script + " " + file + "; echo rc=$?");
    EXPECT_TRUE(out.ends_with("rc=0")) << out;

    // Each send answers what the host answered: the id it scheduled under.
    const auto ids = Host().TableValues("IDS");
    ASSERT_TRUE(ids && ids->size() == std::size(cases));
    const auto scheduled = host::Notifications::Current().Scheduled();
    // As many entries as sends also means that the two drawn ids did not fall on each other or on
    // a given one.
    EXPECT_EQ(scheduled.size(), std::size(cases));
    // The id a script gets back is the one it needs for a later cancel, so it must equal the id in
    // the JSON, drawn ids included.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ((*ids)[i].ToInteger(), nlohmann::json::parse(sent[i])["id"].get<int64_t>());
}

TEST_F(PlatformUtils, EqualSendsWithoutAnIdGetTheirOwnNativeTags) {
    // Within one second, as a script might on leaving the game.
    for (int i = 0; i < 50; ++i)
        Host().DoString(R"(LocalNotification.SendNotification({seconds = 30}, "Back", "Come back", {r = 0, g = 0, b = 0}, true, true, true, nil))");
    // The sends are identical, so only their drawn ids tell them apart. A repeated id would
    // replace an earlier entry and leave fewer than 50.
    EXPECT_EQ(host::Notifications::Current().Scheduled().size(), 50u);
}

TEST_F(PlatformUtils, CancelRemovesTheScheduledNotification) {
    // Id 99 was not scheduled: cancelling it must neither raise an error in the script nor touch
    // the notification that remains.
    Host().DoString(R"(
      LocalNotification.SendNotification(21, 1000, "a", "first")
      LocalNotification.SendNotification(22, 1000, "b", "second")
      LocalNotification.CancelNotification(21)
      LocalNotification.CancelNotification(99))");
    const auto scheduled = host::Notifications::Current().Scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    // Checking id and text shows that the first one went and the second was left as sent.
    EXPECT_EQ(scheduled[0].id, 22);
    EXPECT_EQ(scheduled[0].message, "second");
}

}  // namespace
}  // namespace sdktest
