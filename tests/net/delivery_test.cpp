// Event delivery to the scripts' "OnGeneralMsgCallBack" through the game manager's script host, and
// the network manager's members as the scripts use them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Net::LuaBytes;
using Com::Vossa::Framework::Net::NetEventQueues;
using Com::Vossa::Framework::Net::NetworkManager;

namespace {

// The helpers below pass results through Lua globals, so each expression or statement runs in the
// same script state that hears the events, and what one leaves behind is seen by the next.
class DeliveryTest : public nettest::NetTest {
protected:
    // The value goes through Lua's tostring, so a missing value comes back as the text "nil" and a
    // true comparison as "true". An expression that raises an error is not caught here; Try is for
    // those.
    std::string Eval(const std::string& expression) {
        Scripts().DoString("EVAL = tostring(" + expression + ")");
        return Scripts().GetValue("EVAL").ToText();
    }
    // Runs the statement in pcall; "ok" or the error text.
    std::string Try(const std::string& statement) {
        // Inside pcall a failing statement becomes a return value, so the chunk itself completes
        // and the error text can be read from TRIED.
        Scripts().DoString("local ok, err = pcall(function() " + statement + " end) TRIED = ok and 'ok' or tostring(err)");
        return Scripts().GetValue("TRIED").ToText();
    }
};

TEST_F(DeliveryTest, PlainFirstThenSequenceNumberEventsWithThreeArguments) {
    MakeScene();
    // Called for its effect alone: the script host is made on first use, so this makes it before
    // the first frame delivers.
    Scripts();
    NetworkManager::AddEvent(5, 1, LuaBytes::FromText("A"));  // waits: the mode is off
    // The length is given because a string built from the literal alone would end at its leading
    // zero byte.
    NetworkManager::AddEvent(7, LuaBytes::FromBytes(std::string("\0\xff", 2)));
    engine::Engine::Step();
    EXPECT_EQ(Received(), std::vector<std::string>{"7|00ff"});
    EXPECT_EQ(NetEventQueues::WithSNCount(), 1u);

    Scripts().DoString("Com.Vossa.Framework.Utils.ioo.networkManager.TcpWithMsgSN = true");
    EXPECT_TRUE(network_->TcpWithMsgSN());
    EXPECT_TRUE(network_->socketClient().WithMsgSN()) << "the parse follows the mode at once";
    NetworkManager::AddEvent(6, 2, LuaBytes::FromText("B"));
    NetworkManager::AddEvent(101, LuaBytes::FromText("connect"));
    engine::Engine::Step();
    // Event 101 was queued last but has no sequence number, so it is heard before 5 and 6. Event 5
    // has waited since the first frame and still comes ahead of 6, and only these two reach the
    // handler with a third argument.
    EXPECT_EQ(Received(), (std::vector<std::string>{"7|00ff", "101|636f6e6e656374", "5|41|1", "6|42|2"}));
}

TEST_F(DeliveryTest, AnEventAHandlerAddsArrivesInTheSameFrame) {
    MakeScene();
    Scripts().DoString(R"(
      ON_EVENT = function(key)
        if key == 1 then Com.Vossa.Framework.Net.NetworkManager.AddEvent(9, "again") end
      end)");
    // Event 9 is queued while event 1 is being handled, so a single step must deliver both; a loop
    // over only the events present at the start of the frame would leave 9 behind.
    NetworkManager::AddEvent(1, LuaBytes::FromText("x"));
    engine::Engine::Step();
    EXPECT_EQ(Received(), (std::vector<std::string>{"1|78", "9|616761696e"}));
}

TEST_F(DeliveryTest, EachEventGoesToTheHandlerOfTheHostAsItIsThen) {
    MakeScene();
    // A handler that puts another in its place: the rest of the frame's events go to the new one.
    Scripts().DoString(R"(
      NEW = {}
      ON_EVENT = function(key)
        if key == 1 then
          OnGeneralMsgCallBack = function(k, payload) NEW[#NEW + 1] = k .. "|" .. payload end
        end
      end)");
    for (int k = 1; k <= 3; ++k) NetworkManager::AddEvent(k, LuaBytes::FromText("p"));
    engine::Engine::Step();
    auto heardByTheNewOne = [&] {
        std::vector<std::string> out;
        for (const auto& v : Scripts().TableValues("NEW").value_or(std::vector<engine::Variant>{})) out.push_back(v.ToText());
        return out;
    };
    // The recording handler notes its line before it calls ON_EVENT, so event 1 is listed although
    // it replaces the handler. Events 2 and 3 go to the replacement, which stores the payload as
    // it is: "p" and not 70.
    EXPECT_EQ(Received(), std::vector<std::string>{"1|70"});
    EXPECT_EQ(heardByTheNewOne(), (std::vector<std::string>{"2|p", "3|p"}));
    NetworkManager::AddEvent(4, LuaBytes::FromText("p"));
    engine::Engine::Step();
    EXPECT_EQ(heardByTheNewOne(), (std::vector<std::string>{"2|p", "3|p", "4|p"}));

    // A handler that reloads the scripts (the reload runs on the dispatcher, after the frame's
    // events): the events after it reach the new host's handler.
    Scripts().DoString(R"(
      OnGeneralMsgCallBack = function(key) if key == 5 then Com.Vossa.Framework.Utils.Util.Reload() end end)");
    // Kept to prove below that the reload really made another host; without that check the last
    // expectation could not tell the two apart.
    const std::string before = Scripts().name();
    NetworkManager::AddEvent(5, LuaBytes::FromText("p"));
    engine::Engine::Step();
    NetworkManager::AddEvent(6, LuaBytes::FromText("q"));
    NetworkManager::AddEvent(7, 9, LuaBytes::FromText("r"));
    // Event 7 carries a sequence number and would stay queued with the mode off.
    network_->SetTcpWithMsgSN(true);
    engine::Engine::Step();
    ASSERT_NE(Scripts().name(), before);
    // The new host starts with its own empty RECEIVED and the recording handler from the boot
    // scripts, so "1|70" from the old host is absent. The replaced handler is gone too, or 6 would
    // not be listed.
    EXPECT_EQ(Received(), (std::vector<std::string>{"6|71", "7|72|9"}));
}

TEST_F(DeliveryTest, AHandlerThatKeepsQueueingCannotHoldTheFrame) {
    MakeScene();
    Scripts().DoString(R"(
      ON_EVENT = function(key) Com.Vossa.Framework.Net.NetworkManager.AddEvent(key + 1, "") end)");
    // Starting keys of 0, 100000 and 200000 give each event its own chain of successors.
    for (int k = 0; k < 3; ++k) NetworkManager::AddEvent(k * 100000, LuaBytes());
    engine::Engine::Step();  // returns: the frame ends
    // Every handled event queues one more, so the queue stays three long until the frame's
    // allowance of added events is used up: the three that were waiting, plus kMaxAddedPerFrame.
    EXPECT_EQ(ReceivedCount(), 3 + NetworkManager::kMaxAddedPerFrame);
    EXPECT_EQ(NetEventQueues::PlainCount(), 3u) << "each handler queued one more; they wait for the next frame";
    engine::Engine::Step();
    // The second frame takes the three left over and again kMaxAddedPerFrame added ones, so the
    // allowance starts anew with each frame.
    EXPECT_EQ(ReceivedCount(), 3 + 3 + 2 * NetworkManager::kMaxAddedPerFrame);
}

TEST_F(DeliveryTest, AScriptErrorEndsThatFramesDelivery) {
    MakeScene();
    Scripts().DoString(R"(ON_EVENT = function(key) if key == 2 then error("handler broke") end end)");
    testsupport::ConsoleCapture console;
    for (int k = 1; k <= 4; ++k) NetworkManager::AddEvent(k, LuaBytes());
    engine::Engine::Step();
    // Event 2 is listed because the line is recorded before ON_EVENT raises the error. Events 3
    // and 4 stay queued.
    EXPECT_EQ(Received(), (std::vector<std::string>{"1|", "2|"}));
    EXPECT_TRUE(console.Contains("handler broke"));
    // The next frame goes on with 3. Event 2 had already left the queue, so its failure does not
    // make it arrive twice.
    engine::Engine::Step();
    EXPECT_EQ(Received(), (std::vector<std::string>{"1|", "2|", "3|", "4|"}));
}

TEST_F(DeliveryTest, WithoutAGameManagerEventsAreDiscarded) {
    engine::GameObject::Create("Other").AddComponent<NetworkManager>();
    NetworkManager::AddEvent(7, LuaBytes::FromText("lost"));
    engine::Engine::Step();
    // No scripts are there to ask, so the emptied queue is the evidence: the event was taken out
    // and not saved for a game manager that might appear later.
    EXPECT_EQ(NetEventQueues::PlainCount(), 0u);
}

TEST_F(DeliveryTest, ScriptFacingMembersCheckTheirArguments) {
    MakeScene();
    Scripts().DoString("nm = Com.Vossa.Framework.Utils.ioo.networkManager");
    // The payload limit follows from the plain frame's 16-bit length, which counts the two bytes
    // of msgId as well: 65535 - 2 = 65533 bytes fit and 65534 do not. msgId and sn are 16-bit
    // fields, so 65535 is the largest value of either.
    struct Case {
        const char* statement;
        const char* errorFragment;  // null: succeeds
    } cases[] = {
        {"nm:SendSocketMsg(70000, 'x')", "msgId 70000"},
        {"nm:SendSocketMsg(1, string.rep('x', 65534))", "65533"},
        {"nm:SendSocketMsg(1, string.rep('x', 65533))", nullptr},
        {"nm:SendSocketMsgWithSN(1, 65536, 'x')", "sn 65536"},
        {"nm:SendSocketMsgWithSN(65535, 65535, 'x')", nullptr},
        {"nm.EncrypterKey = ''", "RC4 needs a key"},
        {"nm.EncrypterKey = 'k'", nullptr},
    };
    // The cases share one network manager, so accepted sends pile up in its queue for the count
    // after the loop.
    for (const auto& c : cases) {
        const std::string result = Try(c.statement);
        if (c.errorFragment) {
            EXPECT_NE(result.find(c.errorFragment), std::string::npos) << c.statement << " -> " << result;
        } else {
            EXPECT_EQ(result, "ok") << c.statement;
        }
    }
    // Only the accepted sends were queued; not connected, they are dropped with a warning when pumped.
    EXPECT_EQ(network_->socketClient().PendingActions(), 2u);
    // The capture has to start before the step, since the warnings are written while the queue is
    // pumped.
    testsupport::ConsoleCapture console;
    engine::Engine::Step();
    EXPECT_EQ(network_->socketClient().PendingActions(), 0u);
    EXPECT_TRUE(console.Contains("WriteMessage failed because not connected."));
    // An event could still be queued or already be heard, so both places are added up.
    EXPECT_EQ(NetEventQueues::PlainCount() + ReceivedCount(), 0u) << "no event for a dropped send";
}

TEST_F(DeliveryTest, TheCipherStateFollowsTheKey) {
    MakeScene();
    Scripts().DoString("nm = Com.Vossa.Framework.Utils.ioo.networkManager");
    EXPECT_EQ(Eval("nm.EncrypterBox"), "nil");
    // Lua reads these as decimal escapes, so the key is the five bytes 1 to 5. The box has 256
    // entries however long the key is.
    Scripts().DoString("nm.EncrypterKey = '\\1\\2\\3\\4\\5'");
    EXPECT_EQ(Eval("#nm.EncrypterBox"), "256");
    EXPECT_EQ(Eval("nm.EncrypterKey == '\\1\\2\\3\\4\\5'"), "true");
    // A failed set keeps the state it had.
    Try("nm.EncrypterKey = ''");
    EXPECT_EQ(Eval("#nm.EncrypterBox"), "256");
    Scripts().DoString("nm.EncrypterKey = nil");
    EXPECT_EQ(Eval("nm.EncrypterBox"), "nil");
    EXPECT_EQ(Eval("nm.EncrypterKey"), "nil");
}

TEST_F(DeliveryTest, DestructionCallsTheScriptsUnload) {
    NetworkManager& nm = MakeScene();
    Scripts();
    EXPECT_EQ(nettest::ScriptLookup::networkManager(), &nm);
    // From here on nm and network_ refer to a component on its way out, so the checks after the
    // step go through the script host and the lookup instead.
    engine::Destroy(nm);
    engine::Engine::Step();
    // The script function counts its calls, so "1" shows that it ran exactly once.
    EXPECT_EQ(Scripts().GetValue("UNLOADED").ToText(), "1");
    EXPECT_EQ(nettest::ScriptLookup::networkManager(), nullptr);
}

}  // namespace
