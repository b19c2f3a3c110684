// The game-server connection end to end: the scripts' requests through the network manager, the
// socket client's I/O thread, real loopback TCP, and the Python peer (tests/peers/game_peer.py)
// scripted per case; what the scripts hear through "OnGeneralMsgCallBack".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Encrypter.h"
#include "net/NetTestSupport.h"
#include "net/NetworkManager.h"
#include "net/SocketClient.h"
#include "net/SocketFrames.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Net::LuaBytes;
using Com::Vossa::Framework::Net::NetEventQueues;
using Com::Vossa::Framework::Net::SocketClient;
using nettest::Hex;
using nettest::PeerProcess;
using nettest::StepUntil;
using nettest::Unhex;

namespace {

class SocketTest : public nettest::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        std::vector<std::string> argv{"/usr/bin/python3", testsupport::PeerScript("game_peer.py")};
        for (const auto& option : PeerOptions()) argv.push_back(option);
        peer_ = std::make_unique<PeerProcess>(argv);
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

    virtual std::vector<std::string> PeerOptions() const { return {}; }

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

// Bodies the peer ciphers with RC4 run afresh for each frame; each step sets the key and the
// layout on both sides, then the peer sends one frame per payload size.
struct CipherStep {
    const char* key;  // hex; null: cleared
    bool withSN;
    std::vector<size_t> payloads;
};
const CipherStep kCipherSteps[] = {
    {"0102030405", false, {0, 1, 300, 65533}},    // 65533: the longest plain body (65535 bytes)
    {"0102030405", true, {65532, 65533, 70000}},  // bodies at, just past and far past the kept 64 KiB
    {"a0b1c2", true, {5000, 0, 200}},             // set again, to another key
    {nullptr, true, {100, 0}},                    // cleared: in the clear
    {"0102030405", false, {100, 2}},              // the first key once more
};

TEST_F(SocketTest, ReceivedBodiesMatchAFreshKeystreamAcrossItsEdgeAndKeyChanges) {
    Connect();
    std::vector<std::string> expected{"101|" + Hex("connect")};
    int sn = 0;
    for (const auto& step : kCipherSteps) {
        SCOPED_TRACE(step.key ? step.key : "no key");
        if (step.key) network_->SetEncrypterKey(LuaBytes::FromBytes(Unhex(step.key)));
        else network_->SetEncrypterKey(std::nullopt);
        network_->SetTcpWithMsgSN(step.withSN);
        std::vector<std::string> commands{std::string("key ") + (step.key ? step.key : "none"),
                                          step.withSN ? "mode sn" : "mode plain"};
        for (size_t size : step.payloads) {
            std::string payload(size, '\0');
            for (size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 13 + size);
            ++sn;
            commands.push_back("frame 7 " + std::to_string(sn) + " " + (size ? Hex(payload) : "-"));
            expected.push_back("7|" + Hex(payload) + (step.withSN ? "|" + std::to_string(sn) : ""));
        }
        Peer(commands);
        ASSERT_TRUE(HearCount(expected.size(), 10));
    }
    const std::vector<std::string> heard = Received();
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], expected[i]) << "event " << i;
    EXPECT_TRUE(network_->IsSocketConnected());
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

// A server that stops reading: what the scripts send fills the system's buffers, then waits in
// the client.
class StalledServerTest : public SocketTest {
protected:
    std::vector<std::string> PeerOptions() const override { return {"--stall"}; }

    size_t Unsent() { return network_->socketClient().UnsentBytes(); }
    // Sends one frame of kFrameBytes with the next message id.
    void SendNext() {
        network_->SendSocketMsg(sent_ % 65536, payload_);
        ++sent_;
    }
    // Sends until at least `bytes` wait in the client and the system has taken none of them for
    // 0.2 s (it may still be growing its buffers when the first backlog shows).
    bool FillUntilStalled(size_t bytes) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            const bool filled = StepUntil([&] {
                if (Unsent() >= bytes) return true;
                for (int i = 0; i < 4; ++i) SendNext();
                return false;
            }, 10);
            if (!filled) return false;
            const size_t before = Unsent();
            nettest::StepFor(0.2);
            if (Unsent() == before) return true;
        }
        return false;
    }
    // The peer starts reading the newest connection; its tally: whole frames, bytes, breaks in the
    // run of message ids.
    void Resume() { Peer({"resume"}); }
    std::vector<size_t> Tally() {
        Peer({"tally"});
        auto line = peer_->WaitFor("tally ");
        std::vector<size_t> out(3);
        if (line) std::sscanf(line->c_str(), "tally %*d %zu %zu %zu", &out[0], &out[1], &out[2]);
        return out;
    }
    // The peer's tally once it has `frames` frames, or after 4 s.
    std::vector<size_t> TallyWhenAllOf(size_t frames) {
        std::vector<size_t> t = Tally();
        for (int i = 0; i < 200 && t[0] < frames; ++i) {
            nettest::StepFor(0.02);
            t = Tally();
        }
        return t;
    }

    static constexpr size_t kFrameBytes = 60000;
    const LuaBytes payload_ = LuaBytes::FromText(std::string(kFrameBytes, 'x'));
    size_t sent_ = 0;
};

TEST_F(StalledServerTest, ASendThatMakesNoProgressForTheTimeOutClosesWith102) {
    GameConfig::tcpSendTimeout = 1;
    struct Case {
        const char* name;
        double resumeAfter;  // < 0: the server never reads again
    };
    const Case cases[] = {{"a pause shorter than the time-out", 0.3}, {"a server that never reads again", -1}};
    int connection = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++connection;
        Scripts().DoString("RECEIVED = {}");
        sent_ = 0;
        Connect();
        ASSERT_TRUE(FillUntilStalled(512 << 10)) << "the system kept taking everything";
        const auto stalled = std::chrono::steady_clock::now();
        if (c.resumeAfter >= 0) {
            nettest::StepFor(c.resumeAfter);
            Resume();
            nettest::StepFor(1.5);  // longer than the time-out, counted from the pause
            EXPECT_EQ(Received().size(), 1u) << Received().back();
            EXPECT_TRUE(network_->IsSocketConnected());
            const std::vector<size_t> tally = TallyWhenAllOf(sent_);
            EXPECT_EQ(tally[0], sent_) << "every frame arrived";
            EXPECT_EQ(tally[2], 0u);
            EXPECT_EQ(Unsent(), 0u);
            network_->CloseSocket();
            continue;
        }
        ASSERT_TRUE(HearCount(2, 5)) << "the stalled connection stayed open";
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - stalled).count();
        EXPECT_TRUE(Received()[1].starts_with("102|" + Hex("SocketException: send timed out"))) << Unhex(Received()[1].substr(4));
        EXPECT_LT(waited, 3.0);
        EXPECT_FALSE(network_->IsSocketConnected());
        Resume();
        ASSERT_TRUE(peer_->WaitFor("eof " + std::to_string(connection))) << "the client closed its side";
        const std::vector<size_t> tally = Tally();
        EXPECT_GT(tally[0], 0u);
        EXPECT_LT(tally[0], sent_);
        EXPECT_EQ(tally[2], 0u) << "what arrived is the start of what was sent";
    }
}

TEST_F(StalledServerTest, SendsPastTheBoundCloseWith102InsteadOfPilingUp) {
    GameConfig::tcpSendTimeout = 0;  // no time-out: only the bound ends the connection
    testsupport::ConsoleCapture console;
    Connect();
    constexpr size_t kGiveUpBytes = 64u << 20;
    size_t mostUnsent = 0;
    const bool closed = StepUntil([&] {
        mostUnsent = std::max(mostUnsent, Unsent());
        if (ReceivedCount() > 1) return true;
        if (sent_ * kFrameBytes < kGiveUpBytes)
            for (int i = 0; i < 8; ++i) SendNext();
        return false;
    }, 20);
    ASSERT_TRUE(closed) << "sent " << sent_ * kFrameBytes << " bytes to a server that reads nothing";
    EXPECT_LE(mostUnsent, SocketClient::kMaxUnsentBytes);
    EXPECT_TRUE(Received()[1].starts_with("102|" + Hex("SocketException: send buffer full"))) << Unhex(Received()[1].substr(4));
    EXPECT_FALSE(network_->IsSocketConnected());
    EXPECT_EQ(Unsent(), 0u);

    // Said once; later sends are those of a closed connection.
    SendNext();
    nettest::StepFor(0.2);
    EXPECT_EQ(ReceivedCount(), 2u);
    size_t warnings = 0;
    for (const std::string& line : console.Texts()) warnings += line.find("send buffer full") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    EXPECT_TRUE(console.Contains("WriteMessage failed because not connected."));

    // The server gets the frames before the one that did not fit, with no hole among them.
    Resume();
    ASSERT_TRUE(peer_->WaitFor("eof"));
    const std::vector<size_t> tally = Tally();
    EXPECT_GT(tally[0], 0u);
    EXPECT_EQ(tally[2], 0u);
}

}  // namespace
