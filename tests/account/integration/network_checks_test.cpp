// The scripts' network checks against loopback: the external-address page served by the HTTP
// peer, name lookups, ping and TCP port probes on 127.0.0.1.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "account/Localize.h"
#include "account/NetworkTest.h"
#include "platform/engine/Ping.h"
#include "platform/lua/State.h"
#include "support/ConsoleCapture.h"
#include "support/HttpPeer.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A listening loopback socket; with `fill`, its one-connection backlog is taken by a connect
// that is never accepted, so further handshakes are not answered.
class Listener {
public:
    explicit Listener(bool fill = false) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 0);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (fill) {
            filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    ~Listener() {
        if (filler_ >= 0) close(filler_);
        close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

class NetworkChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedUrl_ = NetworkTest::IPQueryURL;
        savedPattern_ = NetworkTest::regexPattern;
    }
    void TearDown() override {
        NetworkTest::IPQueryURL = savedUrl_;
        NetworkTest::regexPattern = savedPattern_;
    }
    std::string savedUrl_, savedPattern_;
};

TEST_F(NetworkChecksTest, ExternalAddressIsTheFirstMatchOnTheConfiguredPage) {
    testsupport::HttpPeer peer;
    ASSERT_TRUE(peer.running());
    const std::string failed = Localize::not_get_remote_ip();
    ASSERT_FALSE(failed.empty());
    struct Case {
        std::string url, pattern, want;
    } cases[] = {
        {peer.Url("/answer?text=Current+IP+Address:+203.0.113.7+and+10.0.0.1"), "", "203.0.113.7"},
        {peer.Url("/answer?text=no+address+here"), "", ""},
        {peer.Url("/answer?text=id=42;ip=198.51.100.2"), R"(ip=[0-9.]+)", "ip=198.51.100.2"},
        {peer.Url("/answer?status=500&text=1.2.3.4"), "", failed},
        {"http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/", "", failed},
        {"file:///etc/hosts", "", failed},  // only http and https pages are read
    };
    for (const auto& c : cases) {
        NetworkTest::IPQueryURL = c.url;
        NetworkTest::regexPattern = c.pattern.empty() ? savedPattern_ : c.pattern;
        EXPECT_EQ(NetworkTest::GetExternalIP(), c.want) << c.url;
    }
}

TEST_F(NetworkChecksTest, NamesResolveToTheirFirstAddress) {
    EXPECT_EQ(NetworkTest::GetIpByHostName(""), "");
    EXPECT_EQ(NetworkTest::GetIpByHostName("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(NetworkTest::GetIpByHostName("::1"), "::1");
    const std::string local = NetworkTest::GetIpByHostName("localhost");
    EXPECT_TRUE(local == "127.0.0.1" || local == "::1") << local;
    EXPECT_EQ(NetworkTest::GetIpByHostName("no-such-host.invalid"), "");
}

TEST_F(NetworkChecksTest, PortProbesAnswerWithinTheirTimeOut) {
    Listener open;
    Listener stalled(/*fill=*/true);
    const int closed = testsupport::FreeLoopbackPort();
    struct Case {
        std::string ip;
        int port;
        int timeoutMs;
        bool want;
    } cases[] = {
        {"127.0.0.1", open.port(), 1000, true},
        {"127.0.0.1", closed, 1000, false},
        {"127.0.0.1", stalled.port(), 300, false},  // the handshake is never answered
        {"localhost", open.port(), 1000, false},    // an address, not a name
        {"127.0.0.1", 70000, 1000, false},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        EXPECT_EQ(NetworkTest::TryConnectRemotePort(c.ip, c.port, c.timeoutMs), c.want) << c.ip << ":" << c.port;
        EXPECT_LT(SecondsSince(start), c.timeoutMs / 1000.0 + 0.5) << c.ip << ":" << c.port;
    }
}

TEST_F(NetworkChecksTest, PingOfLoopbackCompletesAndAZeroTimeOutDoesNotWait) {
    testsupport::ConsoleCapture console;
    // A zero time-out does not wait for the echo (which, on loopback, may still win the race).
    const auto start = Clock::now();
    const auto quick = NetworkTest::StartPing("127.0.0.1", 0);
    EXPECT_LT(SecondsSince(start), 0.05);
    EXPECT_EQ(quick->ip(), "127.0.0.1");
    if (!quick->isDone()) {
        EXPECT_EQ(quick->time(), -1);
    }

    const auto ping = NetworkTest::StartPing("127.0.0.1", 3000);
    if (ping->failure().find("not available") != std::string::npos) {
        EXPECT_TRUE(console.Contains("StartPing 127.0.0.1: ping is not available here")) << "the reason reaches the log";
        GTEST_SKIP() << ping->failure();
    }
    ASSERT_TRUE(ping->isDone()) << ping->failure();
    EXPECT_GE(ping->time(), 0);
    EXPECT_LT(ping->time(), 1000);
    EXPECT_EQ(ping->ip(), "127.0.0.1");
}

TEST_F(NetworkChecksTest, PingOfANameThatDoesNotResolveStaysIncompleteAndSaysWhy) {
    testsupport::ConsoleCapture console;
    const auto start = Clock::now();
    const auto ping = NetworkTest::StartPing("no-such-host.invalid", 2000);
    EXPECT_LT(SecondsSince(start), 1.5) << "a failure ends the wait";
    EXPECT_FALSE(ping->isDone());
    EXPECT_EQ(ping->ip(), "");
    EXPECT_TRUE(console.Contains("StartPing no-such-host.invalid: '' is no IPv4 address"));
}

TEST_F(NetworkChecksTest, ScriptsSeeTheSettingsAndChecks) {
    lua::State state;
    Listener open;
    state.SetValue("PORT", engine::Variant(open.port()));
    const auto r = state.DoString(R"(
        local old = NetworkTest.IPQueryURL
        NetworkTest.IPQueryURL = "http://127.0.0.1:1/"
        local changed = NetworkTest.IPQueryURL
        NetworkTest.IPQueryURL = old
        local p = NetworkTest.StartPing("127.0.0.1", 0)
        local ok, err = pcall(NetworkTest.SetAdapterEnable, "eth0", false)
        return changed, NetworkTest.regexPattern, NetworkTest.GetIpByHostName(""),
               NetworkTest.TryConnectRemotePort("127.0.0.1", PORT, 500), p.isDone, p.time, p.ip, ok, err)");
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(r[0].ToText(), "http://127.0.0.1:1/");
    EXPECT_EQ(r[1].ToText(), R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})");
    EXPECT_EQ(r[2].ToText(), "");
    EXPECT_EQ(r[3].ToText(), "true");
    EXPECT_EQ(r[4].ToText() == "true", r[5].ToText() != "-1") << "done exactly when a time is known";
    EXPECT_EQ(r[6].ToText(), "127.0.0.1");
    EXPECT_EQ(r[7].ToText(), "false");
    EXPECT_NE(r[8].ToText().find("Windows desktops only"), std::string::npos) << r[8].ToText();
}

}  // namespace
