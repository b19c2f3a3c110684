// The game-server connection end to end: the scripts' requests through the network manager, the
// socket client's I/O thread, real loopback TCP, and the Python peer (tests/peers/game_peer.py)
// scripted per case; what the scripts hear through "OnGeneralMsgCallBack".
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Encrypter.h"
#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "net/SocketFrames.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Net::LuaBytes;
using Com::Vossa::Framework::Net::NetEventQueues;
using nettest::Hex;
using nettest::PeerProcess;
using nettest::StepUntil;
using nettest::Unhex;

namespace {

class SocketTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        peer_ = std::make_unique<PeerProcess>(std::vector<std::string>{"/usr/bin/python3", testsupport::PeerScript("game_peer.py")});
        port_ = peer_->ReadPort();
        ASSERT_GT(port_, 0);
        MakeScene();
        Scripts();
    }
    void TearDown() override {
        peer_.reset();
        NetTest::TearDown();
    }

    // Connects and waits until the scripts heard 101 and the peer accepted.
    void Connect() {
        const size_t before = ReceivedCount();
        network_->SendConnect("127.0.0.1", port_, "");
        ASSERT_TRUE(StepUntil([&] { return ReceivedCount() > before; }));
        EXPECT_EQ(Received().back(), "101|" + Hex("connect"));
        ASSERT_TRUE(peer_->WaitFor("accepted"));
        EXPECT_TRUE(network_->IsSocketConnected());
    }
    // Sends peer commands and waits until the peer has carried them out.
    void Peer(const std::vector<std::string>& commands) {
        for (const auto& c : commands) peer_->Send(c);
        peer_->Send("ping");
        ASSERT_TRUE(peer_->WaitFor("pong"));
    }
    bool HearCount(size_t n, double seconds = 5) {
        return StepUntil([&] { return ReceivedCount() >= n; }, seconds);
    }
    // The peer's report of the next frame it received: "MSGID SN HEXPAYLOAD HEXWIREBODY".
    std::string PeerFrame() {
        auto line = peer_->WaitFor("frame ");
        if (!line) return "none";
        return line->substr(line->find(' ', 6) + 1);
    }

    std::unique_ptr<PeerProcess> peer_;
    int port_ = 0;
};

// What the peer writes, and what the scripts must hear after the 101 of the connect.
struct ReceiveCase {
    const char* name;
    bool withSN;
    std::vector<std::string> peer;      // commands
    std::vector<std::string> expected;  // heard after "101|..."
    bool closes;                        // the client ends the connection
};

const ReceiveCase kReceive[] = {
    {"plain frame", false, {"raw 05000a00414243"}, {"10|414243"}, false},
    {"split across writes", false, {"raw 05", "sleep 0.2", "raw 000a00414243"}, {"10|414243"}, false},
    {"two frames in one write", false, {"raw 030001004103000200ff"}, {"1|41", "2|ff"}, false},
    {"zero length then a frame", false, {"raw 000005000a00414243"}, {"10|414243"}, false},
    {"length 1", false, {"raw 010041"}, {"102|*"}, true},
    {"a frame and a bad one in one write", false, {"raw 05000a00414243010041"}, {"10|414243", "102|*"}, true},
    {"peer close", false, {"close"}, {"103|" + Hex("bytesRead < 1")}, true},
    {"frame then peer close", false, {"raw 05000a00414243", "close"}, {"10|414243", "103|" + Hex("bytesRead < 1")}, true},
    {"sequence-number frame", true, {"raw 080000000a00070041424344"}, {"10|41424344|7"}, false},
    {"sequence-number frame over 16 MiB", true, {"raw 01000001aaaaaaaa"}, {"102|*"}, true},
};

TEST_F(SocketTest, WhatThePeerWritesIsWhatTheScriptsHear) {
    for (const auto& c : kReceive) {
        SCOPED_TRACE(c.name);
        network_->SetTcpWithMsgSN(c.withSN);
        Scripts().DoString("RECEIVED = {}");
        Connect();
        Peer(c.peer);
        ASSERT_TRUE(HearCount(1 + c.expected.size()));
        StepUntil([] { return false; }, 0.2);  // and nothing more
        std::vector<std::string> heard = Received();
        ASSERT_EQ(heard.size(), 1 + c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const std::string& want = c.expected[i];
            if (want.ends_with("|*")) {
                EXPECT_TRUE(heard[1 + i].starts_with(want.substr(0, want.size() - 1))) << heard[1 + i];
            } else {
                EXPECT_EQ(heard[1 + i], want);
            }
        }
        EXPECT_EQ(network_->IsSocketConnected(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(network_->socketClient().RemainingBytes(), 0u);
        } else {
            network_->CloseSocket();
            ASSERT_TRUE(peer_->WaitFor("eof"));
        }
    }
}

TEST_F(SocketTest, TheLengthOneFailureNamesItselfInTheWarningAndTheEvent) {
    testsupport::ConsoleCapture console;
    Connect();
    Peer({"raw 010041"});
    ASSERT_TRUE(HearCount(2));
    const std::string payload = Unhex(Received()[1].substr(4));
    EXPECT_NE(payload.find("shorter than its 2-byte header"), std::string::npos) << payload;
    EXPECT_TRUE(console.Contains("OnDisconnected > "));
    EXPECT_TRUE(console.Contains("type:>Exception"));
    ASSERT_TRUE(peer_->WaitFor("eof")) << "the client closed its side";
}

TEST_F(SocketTest, FramesGoOutWholeAndInOrder) {
    Connect();
    for (int i = 0; i < 50; ++i) network_->SendSocketMsg(i, LuaBytes::FromText("m" + std::to_string(i)));
    engine::Engine::Step();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(PeerFrame().substr(0, std::to_string(i).size() + 3), std::to_string(i) + " 0 ") << i;

    network_->SetTcpWithMsgSN(true);
    Peer({"mode sn"});
    network_->SendSocketMsgWithSN(9, 300, LuaBytes::FromText("sn"));
    engine::Engine::Step();
    EXPECT_EQ(PeerFrame(), "9 300 " + Hex("sn") + " " + Hex(Unhex("09002c01") + "sn"));
}

TEST_F(SocketTest, CipheredFramesBothWaysMatchTheRfc6229Keystream) {
    // Key 0102030405: its keystream starts b2 39 63 05 f0 3d c0 27 (RFC 6229).
    const std::string keystream = Unhex("b2396305f03dc027");
    auto xorKeystream = [&](const std::string& body) {
        std::string out = body;
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ keystream[i]);
        return out;
    };
    Scripts().DoString("Com.Vossa.Framework.Utils.ioo.networkManager.EncrypterKey = '\\1\\2\\3\\4\\5'");
    Connect();
    Peer({"key 0102030405"});

    // Out: the body on the wire is body XOR keystream; the same payload twice gives the same bytes.
    const std::string wire = Hex(xorKeystream(Unhex("0a00414243")));
    network_->SendSocketMsg(10, LuaBytes::FromText("ABC"));
    network_->SendSocketMsg(10, LuaBytes::FromText("ABC"));
    engine::Engine::Step();
    EXPECT_EQ(PeerFrame(), "10 0 414243 " + wire);
    EXPECT_EQ(PeerFrame(), "10 0 414243 " + wire);

    // In: the peer's RC4 ciphers, ours deciphers; written raw from the keystream too.
    Peer({"frame 12 0 cafe", "raw 0500" + wire});
    ASSERT_TRUE(HearCount(3));
    EXPECT_EQ(Received()[1], "12|cafe");
    EXPECT_EQ(Received()[2], "10|414243");

    // Key cleared: both directions in the clear from the next frame on.
    Scripts().DoString("Com.Vossa.Framework.Utils.ioo.networkManager.EncrypterKey = nil");
    Peer({"key none"});
    network_->SendSocketMsg(10, LuaBytes::FromText("ABC"));
    engine::Engine::Step();
    EXPECT_EQ(PeerFrame(), "10 0 414243 0a00414243");
    Peer({"frame 13 0 beef"});
    ASSERT_TRUE(HearCount(4));
    EXPECT_EQ(Received()[3], "13|beef");
}

TEST_F(SocketTest, CloseSocketDuringAPendingReadRaisesNothing) {
    Connect();
    network_->CloseSocket();
    EXPECT_FALSE(network_->IsSocketConnected());
    ASSERT_TRUE(peer_->WaitFor("eof"));
    nettest::StepFor(0.3);
    EXPECT_EQ(Received().size(), 1u);
    EXPECT_EQ(NetEventQueues::PlainCount(), 0u);
}

TEST_F(SocketTest, AReconnectWhileConnectedRaisesNoStrayEvent) {
    Connect();
    Peer({"raw 0500"});  // half a frame of the old stream stays buffered
    nettest::StepFor(0.2);
    Connect();  // the second 101
    ASSERT_TRUE(peer_->WaitFor("eof")) << "the old socket was closed";
    Peer({"raw 05000a00414243"});
    ASSERT_TRUE(HearCount(3));
    nettest::StepFor(0.3);
    EXPECT_EQ(Received(), (std::vector<std::string>{"101|" + Hex("connect"), "101|" + Hex("connect"), "10|414243"}))
        << "no 102 or 103 from the replaced socket, and its half frame is not part of the new stream";
    EXPECT_TRUE(network_->IsSocketConnected());
}

TEST_F(SocketTest, ARefusedConnectRaisesNothingAndSendsAreDropped) {
    testsupport::ConsoleCapture console;
    peer_.reset();  // nobody listens on the port any more
    network_->SendConnect("127.0.0.1", port_, "");
    nettest::StepFor(0.3);
    EXPECT_FALSE(network_->IsSocketConnected());
    EXPECT_EQ(ReceivedCount(), 0u);
    network_->SendSocketMsg(1, LuaBytes::FromText("x"));
    engine::Engine::Step();
    EXPECT_TRUE(console.Contains("WriteMessage failed because not connected."));
    EXPECT_EQ(ReceivedCount(), 0u);
}

TEST_F(SocketTest, QuittingClosesTheConnectionWithoutAnEvent) {
    Connect();
    engine::Application::Quit();
    engine::Engine::Step();
    ASSERT_TRUE(peer_->WaitFor("eof"));
    EXPECT_EQ(NetEventQueues::PlainCount(), 0u);
}

TEST_F(SocketTest, ManyFramesArriveIntactAcrossReads) {
    Connect();
    Peer({"burst 5000 77 100"});
    ASSERT_TRUE(HearCount(1 + 5000, 20));
    std::string payload;
    for (int i = 0; i < 100; ++i) payload += static_cast<char>(i % 251);
    const std::vector<std::string> heard = Received();
    for (size_t i = 1; i < heard.size(); ++i) ASSERT_EQ(heard[i], "77|" + Hex(payload)) << i;
}

}  // namespace
