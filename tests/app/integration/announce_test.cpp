// Announcements and the common configuration against the loopback account service, through the
// host's HTTPS: the forms sent, the answers handed over (reply or error record), the retries of the
// common configuration against scripted answer sequences (failures, then success), each request
// counting its own retries, the retries of an unreachable network, and answers that arrive after
// the scripts have stopped.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountServicePeer.h"
#include "account/AnnounceSystem.h"
#include "account/SDKConfig.h"
#include "account/VossaHTTP.h"
#include "app/AppUiTest.h"
#include "app/PlatformAdapter.h"
#include "core/GameConfig.h"
#include "core/Platform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reachability.h"
#include "platform/host/Activity.h"
#include "sdk/SDKManager.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

namespace {

namespace core = Vossa::EngineSDK::Core;
using Com::Vossa::Framework::Manager::SDKManager;
using Json = nlohmann::ordered_json;
using testsupport::ConsoleCapture;

// Sends real requests to a service peer that records each one and answers from a script the test
// gives it. A test sets the answers with Sequence, starts requests on an AnnounceSystem or from
// Lua, steps the engine until the callbacks have run, and then compares what they got with what
// the peer saw. The peer must be running and connected to the host before Boot, and it may go only
// after the HTTP workers have finished.
constexpr const char* kClientId = "10077";
// The key holds +, &, = and %, which have a meaning of their own in an encoded form, so a missing
// escape would spoil the request.
constexpr const char* kClientKey = "k3y+Mix&=%9Z";

// The peer comes on top of the app's UI fixture, since the script test needs a script host, and
// the answers are handed over while the engine steps.
class Announcements : public apptest::AppUiTest {
protected:
    // The assertions stop the set-up at the first thing that is not ready; gtest then skips the
    // test body but still runs TearDown.
    void SetUp() override {
        AppUiTest::SetUp();
        ASSERT_TRUE(accounttest::TestCerts::Get().ok);
        peer_ = std::make_unique<accounttest::AccountServicePeer>(kClientId, kClientKey, "Zq7Canary");
        ASSERT_TRUE(peer_->running());
        ASSERT_TRUE(peer_->ServeThroughTheHost());  // the host's road
        GameConfig::setPlatformType(0);
        engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        Com::Vossa::Framework::Utils::Platform::Init();
        Boot();
        game_->forceLog = true;
        Debugger::SetFullLogging(true);
        // The innermost extra braces make a list with one object in it; one pair fewer would send
        // the bare object. Announcements are keyed by kind as text, so only a request for kind 1
        // finds the Welcome entry.
        peer_->Control("/config", {{"kvkeys", {{{"key", "realnameWhiteVersionList"}, {"value", "1.0.0#1.2.3"}}}},
                                   {"announcements", {{"1", {{{"id", 1}, {"title", "Welcome"}}}}}}});
    }
    // The workers are waited for first, while the peer can still answer them, and a few frames
    // then deliver what they queued. Only after that are the network state and platform type put
    // back and the peer destroyed.
    void TearDown() override {
        core::VossaHTTP::WaitForWorkers();
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
        engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        GameConfig::setPlatformType(0);
        peer_.reset();
        host::Activity::Current().Reset();
        AppUiTest::TearDown();
    }

    // The requests the service saw for an endpoint.
    std::vector<Json> Requests(const std::string& endpoint) const {
        // Collects copies in the order in which the peer lists them, so index 0 is the first
        // request to that endpoint since the last reset.
        std::vector<Json> out;
        for (const Json r : peer_->Requests())
            if (r["endpoint"] == endpoint) out.push_back(r);
        return out;
    }
    // The fields are a list of name and value pairs, and the first match wins. An absent field
    // gives a marker text, so a comparison fails with a readable value instead of an exception.
    static std::string Field(const Json& request, const std::string& name) {
        for (const Json& f : request["fields"])
            if (f[0] == name) return f[1].get<std::string>();
        return "<none>";
    }
    // Each request to the endpoint uses up one answer. When the list is used up, or was empty from
    // the start, the peer serves its normal reply: four failures in the list make the fifth
    // request succeed.
    void Sequence(const std::string& endpoint, const Json& answers) const {
        peer_->Control("/sequence", {{"endpoint", endpoint}, {"answers", answers}});
    }
    // Keeps the engine stepping until the condition holds, and returns false if the limit of 30 is
    // reached first.
    static bool Wait(const std::function<bool()>& cond) { return testsupport::StepUntil(cond, 30); }

    // Held by pointer so that TearDown can choose the moment it ends, ahead of the base fixture.
    std::unique_ptr<accounttest::AccountServicePeer> peer_;
};

// The failures differ in where they show: in the HTTP status, in a readable reply whose ret is not
// 0, and in a body that cannot be parsed.
const Json kFail500 = {{"kind", "http500"}};
const Json kFailPassword = {{"kind", "ret"}, {"ret", 1009}, {"msg", "wrong password"}};
const Json kFailNotJson = {{"kind", "notjson"}};
// Stands for the normal reply inside a sequence, so that a success can be placed at a chosen
// position.
const Json kServe = {{"kind", "serve"}};

TEST_F(Announcements, AnAnnouncementListIsAskedForByKindAndLoginPlatform) {
    AnnounceSystem system;
    std::vector<AnnounceSystem::Json> got;
    system.RequestAnnounce(1, [&](const AnnounceSystem::Json& a) { got.push_back(a); });
    ASSERT_TRUE(Wait([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0]["ret"], 0);
    EXPECT_EQ(got[0]["list"][0]["title"], "Welcome");

    // The platform type is changed between two requests, the first already answered, to show that
    // each request takes the value current when it is sent.
    GameConfig::setPlatformType(52);
    system.RequestAnnounce(static_cast<int32_t>(AnnounceSystem::EType::GameImage), [&](const AnnounceSystem::Json& a) { got.push_back(a); });
    ASSERT_TRUE(Wait([&] { return got.size() == 2; }));
    const auto requests = Requests("announcelist");
    ASSERT_EQ(requests.size(), 2u);
    // The peer notes here what it found wrong with a request; an empty text means it accepted the
    // form.
    EXPECT_EQ(requests[0]["problem"], "");
    EXPECT_EQ(Field(requests[0], "type") + "/" + Field(requests[0], "platid"), "1/0");
    // The enum value goes out as its number, so GameImage on platform 52 must arrive as 4/52.
    EXPECT_EQ(Field(requests[1], "type") + "/" + Field(requests[1], "platid"), "4/52");
}

// A reply with a ret of its own passes that code on, so 1009 becomes "1009". The failures that
// carry no code, a bad status or an unreadable body, are both reported as "1".
TEST_F(Announcements, AFailedAnnouncementIsReportedAtOnceWithItsCodeAsText) {
    struct Case {
        const char* name;
        Json answer;
        const char* ret;
    };
    const Case cases[] = {
        {"ret 1009", kFailPassword, "1009"},
        {"not JSON", kFailNotJson, "1"},
        {"status 500", kFail500, "1"},
    };
    AnnounceSystem system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the requests of the case before, or the count of one below would grow with each
        // case.
        peer_->Control("/reset", Json::object());
        Sequence("announcelist", Json::array({c.answer}));
        ConsoleCapture console;
        std::vector<AnnounceSystem::Json> got;
        system.RequestAnnounce(1, [&](const AnnounceSystem::Json& a) { got.push_back(a); });
        ASSERT_TRUE(Wait([&] { return got.size() == 1; }));
        // Runs on after the answer, so that a retry or a second callback would have time to show.
        for (int i = 0; i < 20; ++i) engine::Engine::Step();
        EXPECT_EQ(got.size(), 1u);
        // Comparing the dumped text fixes the key order and rules out further keys. The error text
        // is taken from the answer itself, as its wording is left open; that it is a string is
        // checked separately.
        EXPECT_EQ(got[0].dump(), Json({{"ret", c.ret}, {"error", got[0]["error"]}}).dump()) << "ret first, as a text";
        EXPECT_TRUE(got[0]["error"].is_string());
        EXPECT_EQ(Requests("announcelist").size(), 1u) << "no retry";
        EXPECT_TRUE(console.Contains("RequestAnnounce failed errCode:"));
    }
}

// The first try and up to four retries make five requests at most. After a fifth failure the last
// answer decides the code: the two lists of five end in ret 1009 and in a body that is not JSON,
// giving "1009" and "1".
TEST_F(Announcements, TheCommonConfigurationIsRetriedAgainstScriptedFailures) {
    struct Case {
        const char* name;
        Json answers;
        size_t requests;
        std::string ret;  // "0": the reply; else the error record's text code
    };
    const Case cases[] = {
        {"at once", Json::array(), 1, "0"},
        {"500, ret 1009, not JSON, then success", Json::array({kFail500, kFailPassword, kFailNotJson, kServe}), 4, "0"},
        {"four failures, then success", Json::array({kFail500, kFail500, kFailPassword, kFailNotJson}), 5, "0"},
        {"five failures", Json::array({kFailNotJson, kFail500, kFailPassword, kFail500, kFailPassword}), 5, "1009"},
        {"five failures, the last not JSON", Json::array({kFail500, kFail500, kFail500, kFail500, kFailNotJson}), 5, "1"},
    };
    AnnounceSystem system;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer_->Control("/reset", Json::object());
        // The value is configured again after the reset, so that a served reply holds what
        // CommonConfigValue is asked for.
        peer_->Control("/config", {{"kvkeys", {{{"key", "realnameWhiteVersionList"}, {"value", "1.0.0#1.2.3"}}}}});
        Sequence("kvgameconfig", c.answers);
        ConsoleCapture console;
        std::vector<AnnounceSystem::Json> got;
        system.RequestCommonConfig([&](const AnnounceSystem::Json& a) { got.push_back(a); });
        ASSERT_TRUE(Wait([&] { return got.size() == 1; }));
        for (int i = 0; i < 20; ++i) engine::Engine::Step();
        EXPECT_EQ(got.size(), 1u);
        EXPECT_EQ(Requests("kvgameconfig").size(), c.requests);
        // Every case makes at least one request, so this cannot wrap below zero. For 4 requests it
        // is 3: the lines for retries 1 to 3 must be there and the one for 4 must not.
        const size_t retries = c.requests - 1;
        for (size_t n = 1; n <= 4; ++n)
            EXPECT_EQ(console.Contains("Retry query " + std::to_string(n) + " times"), n <= retries) << n;
        // The "0" in the table is only a marker: a served reply carries ret as a number, an error
        // record as text.
        if (c.ret == "0") {
            EXPECT_EQ(got[0]["ret"], 0);
            EXPECT_EQ(system.CommonConfigValue("realnameWhiteVersionList"), "1.0.0#1.2.3");
            EXPECT_EQ(system.CommonConfigCache(), got[0]);
        } else {
            EXPECT_EQ(got[0]["ret"], c.ret);
            EXPECT_TRUE(console.Contains("Request Common Config failed errCode:"));
        }
    }
}

TEST_F(Announcements, EachCommonConfigurationRequestCountsItsOwnRetries) {
    // Six failures shared by two requests sent together: each meets at most four of them in
    // practice, within its own budget of four retries.
    Sequence("kvgameconfig", Json::array({kFail500, kFail500, kFail500, kFail500, kFail500, kFail500}));
    AnnounceSystem system;
    std::vector<AnnounceSystem::Json> first, second;
    system.RequestCommonConfig([&](const AnnounceSystem::Json& a) { first.push_back(a); });
    system.RequestCommonConfig([&](const AnnounceSystem::Json& a) { second.push_back(a); });
    ASSERT_TRUE(Wait([&] { return first.size() == 1 && second.size() == 1; }));
    EXPECT_EQ(first[0]["ret"], 0);
    EXPECT_EQ(second[0]["ret"], 0);
    // The total does not depend on how the failures fall: six failed requests and one success for
    // each caller make 8. Split 3 and 3, each sends 4; split 4 and 2, they send 5 and 3. A retry
    // count shared by both would stop after 2 + 4 = 6, all of them failures.
    EXPECT_EQ(Requests("kvgameconfig").size(), 8u);
}

TEST_F(Announcements, IdenticalRequestsInOneSecondGetTheirOwnNativeTags) {
    AnnounceSystem system;
    int answers = 0;
    // Only answers with ret 0 are counted, so one failed request leaves the sum short and the wait
    // below fails.
    for (int i = 0; i < 3; ++i) system.RequestAnnounce(1, [&](const AnnounceSystem::Json& a) { answers += a["ret"] == 0; });
    std::set<std::string> tags;
    // The tag is the third argument of the host call. A set drops duplicates, so three entries
    // mean three different tags; two requests with the same tag could not be told apart when their
    // answers come back.
    for (const auto& c : host::Activity::Current().CallsOf("httpRequest")) tags.insert(c.args[2].AsString());
    EXPECT_EQ(tags.size(), 3u);
    ASSERT_TRUE(Wait([&] { return answers == 3; }));
    for (int i = 0; i < 20; ++i) engine::Engine::Step();
    EXPECT_EQ(answers, 3);
}

// Without a network the client fails inside the send; the retries then run as a loop in that
// send, so the last answer is handed over no deeper in the stack than a single failure is.
TEST_F(Announcements, RetriesWithoutANetworkLoopInsteadOfNesting) {
    engine::Reachability::set_internetReachability(engine::NetworkReachability::NotReachable);
    AnnounceSystem system;
    ConsoleCapture console;
    // The frame address of the test is the base line. On a stack that grows downwards, the
    // distance from it to a callback's own frame tells how deep the callback runs.
    const char* top = static_cast<const char*>(__builtin_frame_address(0));
    std::ptrdiff_t announceDepth = 0, configDepth = 0;
    std::vector<AnnounceSystem::Json> got;
    // An announcement is not retried, so its callback gives the depth of a single failed send, the
    // measure for the next one.
    system.RequestAnnounce(1, [&](const AnnounceSystem::Json& a) {
        announceDepth = top - static_cast<const char*>(__builtin_frame_address(0));
        got.push_back(a);
    });
    system.RequestCommonConfig([&](const AnnounceSystem::Json& a) {
        configDepth = top - static_cast<const char*>(__builtin_frame_address(0));
        got.push_back(a);
    });
    ASSERT_EQ(got.size(), 2u) << "both fail inside the call";
    EXPECT_EQ(got[1]["ret"], "1");
    EXPECT_TRUE(console.Contains("Retry query 4 times"));
    EXPECT_FALSE(console.Contains("Retry query 5 times"));
    // A depth above 0 makes the comparison below meaningful. If the single failure lies 1000 bytes
    // deep, the answer after four retries has to stay under 2000.
    ASSERT_GT(announceDepth, 0);
    // Nesting would put four more sends under the last answer.
    EXPECT_LT(configDepth, 2 * announceDepth) << announceDepth << " " << configDepth;
    // No request reached the service, so the failures came from the client itself.
    EXPECT_TRUE(Requests("kvgameconfig").empty());
}

TEST_F(Announcements, TheScriptsHearTheAnswerAsJsonTextUntilTheyStop) {
    auto* sdk = ui_->gameObject().AddComponent<SDKManager>();
    sdk->Init();
    // Scripts may name the receiver as a dotted text or pass a function; both ways are used here,
    // and both append to the same table.
    Host().DoString(R"LUA(
HEARD = {}
Notices = { Got = function(text) HEARD[#HEARD + 1] = text end }
local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
sdk:RequestAnnounce(1, "Notices.Got")
sdk:RequestCommonConfig("Notices.Got")
sdk:RequestCommonConfig(function(text) HEARD[#HEARD + 1] = "callback " .. text end)
)LUA");
    // Reads the Lua table afresh on each call, so it can serve as the wait's condition; a table
    // that cannot be read counts as empty.
    auto heard = [&] {
        std::vector<std::string> out;
        if (auto values = Host().TableValues("HEARD"))
            for (const auto& v : *values) out.push_back(v.ToText());
        return out;
    };
    ASSERT_TRUE(Wait([&] { return heard().size() == 3; }));
    // Three requests are under way at once and may be answered in any order, so they are compared
    // as a multiset, which still shows a duplicate. The prefix "callback " is 9 characters long,
    // hence substr(9); parsing and dumping again evens out the spacing.
    std::multiset<std::string> texts;
    for (const std::string& t : heard()) texts.insert(t.starts_with("callback ") ? "callback " + Json::parse(t.substr(9)).dump() : Json::parse(t).dump());
    const std::string config = R"({"ret":0,"keys":[{"key":"realnameWhiteVersionList","value":"1.0.0#1.2.3"}]})";
    EXPECT_EQ(texts, (std::multiset<std::string>{R"({"ret":0,"list":[{"id":1,"title":"Welcome"}]})", config, "callback " + config}));

    // The application quits while the answers are on their way: they reach no script.
    Host().DoString(R"LUA(
local sdk = Com.Vossa.Framework.Utils.ioo.sdkManager
sdk:RequestAnnounce(1, "Notices.Got")
sdk:RequestCommonConfig(function(text) HEARD[#HEARD + 1] = "late" end)
)LUA");
    // Set before any further frame runs, so the requests are already sent but none of their
    // answers has been handed over.
    game_->appWillQuit = true;
    ConsoleCapture console;
    // The counts include the first round: 1 + 1 announcement lists and 2 + 1 configurations. With
    // nothing pending as well, both answers are back in the client, and the frames that follow
    // hand them over.
    ASSERT_TRUE(Wait([&] { return Requests("announcelist").size() == 2 && Requests("kvgameconfig").size() == 3 &&
                                  core::VossaHTTP::PendingRequests() == 0; }));
    for (int i = 0; i < 20; ++i) engine::Engine::Step();
    EXPECT_TRUE(console.Contains("Notices.Got dropped: no script host"));
    EXPECT_TRUE(console.Contains("RequestCommonConfig answer dropped: no script host"));
    // The flag is lifted again before the table is read; it must still hold just the three answers
    // of the first round.
    game_->appWillQuit = false;
    EXPECT_EQ(heard().size(), 3u);
    engine::DestroyImmediate(*sdk);
}

}  // namespace
