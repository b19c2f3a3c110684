// The incoming bridge: PlatformAdapter's parsing of the file-read and HTTP answers, and the
// configuration read it starts when its object is created.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameConfig.h"
#include "app/PlatformAdapter.h"
#include "core/ReadFileReplies.h"
#include "net/NetHostTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Messages.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Net::NetEvent;

namespace {

// The tests put a PlatformAdapter on an engine object, hand it host answers directly or through
// the engine's messages, and read the result from the reply handlers, the queued network events,
// GameConfig or the captured console.
class PlatformAdapterTest : public hosttest::NetHostTest {
protected:
    // Creating the component has a side effect: it asks the host for config.cfg, so a test that
    // steps the engine afterwards also gets that answer. The object's name matters as well,
    // because messages are addressed to "PlatformAdapter".
    PlatformAdapter& Adapter() {
        auto& go = engine::GameObject::Create("PlatformAdapter");
        return *go.AddComponent<PlatformAdapter>();
    }
};

TEST_F(PlatformAdapterTest, FileAnswersSplitAtTheFirstBar) {
    PlatformAdapter& adapter = Adapter();
    std::vector<std::string> got;
    Com::Vossa::Framework::ReadFileReplies::Register("config.cfg", [&](const std::string& text) { got.push_back("old:" + text); });
    // The second registration for the same name must replace the first. If both stayed, `got`
    // would also hold an "old:" entry and the one-element comparison below would fail.
    Com::Vossa::Framework::ReadFileReplies::Register("config.cfg", [&](const std::string& text) { got.push_back(text); });

    struct Case {
        const char* message;
        // nullopt means that no handler runs, which differs from an empty delivery: "config.cfg|"
        // hands over "", while "config.cfg" without a bar hands over nothing.
        std::optional<const char*> delivered;
        const char* errorLine;
    };
    // In "config.cfg|a|b||c" the bar at index 10 ends the name, and the later bars stay in the
    // text, giving "a|b||c". An empty name, as in "|x", is looked up like another unregistered
    // one.
    const Case cases[] = {
        {"config.cfg|{}", "{}", nullptr},
        {"config.cfg|a|b||c", "a|b||c", nullptr},
        {"config.cfg|", "", nullptr},
        {"config.cfg", std::nullopt, "error! OnReadFileBack no spliter '|' !!!"},
        {"other.cfg|{\"secret\":1}", std::nullopt, "OnReadFileBack not find:other.cfg"},
        {"|x", std::nullopt, "OnReadFileBack not find:"},
    };
    for (const Case& c : cases) {
        // The handlers append to this one vector in each round, so it is emptied before the next
        // message.
        got.clear();
        testsupport::ConsoleCapture console;
        adapter.OnReadFileBack(c.message);
        if (c.delivered) {
            EXPECT_EQ(got, std::vector<std::string>{*c.delivered}) << c.message;
        } else {
            EXPECT_TRUE(got.empty()) << c.message;
        }
        if (c.errorLine) {
            EXPECT_TRUE(console.Contains(c.errorLine)) << c.message;
        }
        // Only the other.cfg message holds this word. Its error line may name the file but must
        // not quote the text.
        EXPECT_FALSE(console.Contains("secret")) << "file text logged";
    }
}

TEST_F(PlatformAdapterTest, HttpAnswersBecomeNetworkEventsByTheirTag) {
    PlatformAdapter& adapter = Adapter();
    struct Case {
        std::string message;
        // For a queued event this is the number after the tag marker, and the payload is the body
        // for code 0 or the code itself otherwise: 404 with "Not Found" yields key 12 and "404".
        std::optional<int> key;     // the event queued, if any
        std::string payload;
        const char* errorLine;
    };
    // The length is given because building the string from the bare literal would stop at the zero
    // byte and leave just "o".
    const std::string bin("o\0k", 3);
    // The code ends at the first data marker and the tag starts after the last tag marker. So in
    // "evil HttpExtData:99 tailHttpExtData:12" the key is 12 and the 99 stays in the body, and a
    // second "HttpRetData:" is body text too.
    const std::vector<Case> cases = {
        {"HttpRetCode:0HttpRetData:okHttpExtData:12", 12, "ok", nullptr},
        {"HttpRetCode:404HttpRetData:Not FoundHttpExtData:12", 12, "404", nullptr},
        {"HttpRetCode:-1HttpRetData:HttpExtData:7", 7, "-1", nullptr},
        // A code that is not a number is a failure, not a success.
        {"HttpRetCode:abcHttpRetData:okHttpExtData:12", 12, "-1", "retCode error! abc"},
        {"HttpRetCode:HttpRetData:okHttpExtData:12", 12, "-1", "retCode error! "},
        // The account client's tag: not a network event, whatever the code.
        {"HttpRetCode:0HttpRetData:{}HttpExtData:vossasdk_login_3", std::nullopt, "", nullptr},
        {"HttpRetCode:500HttpRetData:{}HttpExtData:vossasdk", std::nullopt, "", nullptr},
        {"HttpRetCode:0HttpRetData:okHttpExtData:xyz", std::nullopt, "", "msgId error! xyz"},
        {"HttpRetCode:0HttpRetData:okHttpExtData:", std::nullopt, "", "msgId error! "},
        // A body holding the tag marker cannot re-route the answer.
        {"HttpRetCode:0HttpRetData:evil HttpExtData:99 tailHttpExtData:12", 12, "evil HttpExtData:99 tail", nullptr},
        {"HttpRetCode:0HttpRetData:HttpRetData:xHttpExtData:12", 12, "HttpRetData:x", nullptr},
        {"HttpRetCode:0HttpRetData:" + bin + "HttpExtData:3", 3, bin, nullptr},
        // A marker missing: dropped.
        {"HttpRetCode:0HttpExtData:12", std::nullopt, "", nullptr},
        {"HttpRetData:okHttpExtData:12", std::nullopt, "", nullptr},
        {"HttpRetCode:0HttpRetData:ok", std::nullopt, "", nullptr},
        {"HttpRetCode:0HttpExtData:12HttpRetData:ok", std::nullopt, "", nullptr},
    };
    for (const Case& c : cases) {
        testsupport::ConsoleCapture console;
        adapter.OnHttpBack(c.message);
        // Expecting exactly one event per case relies on this call emptying the queue, or events
        // of earlier rounds would be counted again.
        std::vector<NetEvent> events = TakeEvents();
        if (c.key) {
            ASSERT_EQ(events.size(), 1u) << c.message;
            EXPECT_EQ(events[0].key, *c.key) << c.message;
            EXPECT_EQ(events[0].payload.bytes(), c.payload) << c.message;
        } else {
            EXPECT_TRUE(events.empty()) << c.message;
        }
        if (c.errorLine) {
            EXPECT_TRUE(console.Contains(c.errorLine)) << c.message;
        }
        // This text occurs only as the body of the 404 case, so the check covers the body of a
        // failed request.
        EXPECT_FALSE(console.Contains("Not Found")) << "body logged";
    }
}

TEST_F(PlatformAdapterTest, MessagesArriveThroughTheEngineUnderTheirNames) {
    Adapter();
    std::string got;
    Com::Vossa::Framework::ReadFileReplies::Register("a.txt", [&](const std::string& text) { got = text; });
    engine::SendMessage("PlatformAdapter", "OnReadFileBack", "a.txt|hello");
    engine::SendMessage("PlatformAdapter", "OnHttpBack", "HttpRetCode:0HttpRetData:bodyHttpExtData:5");
    engine::SendMessage("PlatformAdapter", "OnGetADIDBack", "dropped");  // nothing handles it
    // The capture opens before the step, so it covers the delivery of the three messages,
    // including the one without a handler.
    testsupport::ConsoleCapture console;
    engine::Engine::Step();
    EXPECT_FALSE(console.Contains("OnGetADIDBack")) << "a dropped message warned";
    EXPECT_EQ(got, "hello");
    auto events = TakeEvents();
    // One event in all: neither the file answer nor the unhandled message may add another.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, 5);
    EXPECT_EQ(events[0].payload.bytes(), "body");
}

// Created from the scene, the adapter asks the host for config.cfg; the answer is applied when it
// arrives, a frame later.
TEST_F(PlatformAdapterTest, CreatingTheAdapterReadsTheConfigurationThroughTheHost) {
    // The file must exist before the adapter is created, since creation already issues the read.
    WriteAppFile("config.cfg", R"({"ChannelID": 99, "GameName": "Demo", "WeiboAppSecret": "s3cr3t"})");
    testsupport::ConsoleCapture console;
    Adapter();
    const auto reads = activity().CallsOf("readFile");
    ASSERT_EQ(reads.size(), 1u);
    // After the file name come the object and the method that receive the answer, the same pair a
    // message is sent with.
    EXPECT_EQ(reads[0].args, (std::vector<host::Boxed>{"config.cfg", "PlatformAdapter", "OnReadFileBack"}));
    // The request has gone out but nothing is applied until the engine steps.
    EXPECT_FALSE(GameConfig::LoadFinished);
    engine::Engine::Step();
    EXPECT_TRUE(GameConfig::LoadFinished);
    EXPECT_EQ(GameConfig::ChannelID, 99);
    EXPECT_EQ(GameConfig::GameName, "Demo");
    EXPECT_TRUE(console.Contains("OnReadFileBack: config.cfg"));
    EXPECT_FALSE(console.Contains("s3cr3t")) << "configuration text logged";
}

TEST_F(PlatformAdapterTest, TheSceneObjectGetsItsConfigurationToo) {
    WriteAppFile("config.cfg", R"({"QuitInGame": 1})");
    WriteAppFile("scene.json", R"([{"name": "PlatformAdapter", "components": [{"type": "PlatformAdapter"}]}])");
    std::string why;
    ASSERT_TRUE(engine::Engine::LoadScene(appFolder_ / "scene.json", &why)) << why;
    engine::Engine::Step();
    EXPECT_TRUE(GameConfig::LoadFinished);
    // The file holds the number 1, which has to be read as true.
    EXPECT_TRUE(GameConfig::QuitInGame);
    engine::GameObject* go = engine::GameObject::Find("PlatformAdapter");
    ASSERT_NE(go, nullptr);
    // The object must outlive a scene change, because the host's answers look for it by name.
    EXPECT_TRUE(go->keepAcrossLoads());
}

TEST_F(PlatformAdapterTest, AMissingConfigurationLeavesTheDefaults) {
    Adapter();
    engine::Engine::Advance(0.5);
    EXPECT_FALSE(GameConfig::LoadFinished);
    // 98 differs from the 99 of the test above, so a value left over from that file would show.
    // The test needs GameConfig to start from its defaults.
    EXPECT_EQ(GameConfig::ChannelID, 98);
}

}  // namespace
