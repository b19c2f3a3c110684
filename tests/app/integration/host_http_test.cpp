// End to end through the host's HTTP plugin: Platform::HttpRequest -> the host's worker (libcurl)
// -> a loopback peer -> the answer message -> PlatformAdapter::OnHttpBack -> a network event.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Platform.h"
#include "app/PlatformAdapter.h"
#include "net/NetHostTest.h"
#include "net/NetworkManager.h"
#include "platform/engine/Engine.h"
#include "platform/host/HttpPlugin.h"
#include "support/ConsoleCapture.h"
#include "support/HttpPeer.h"
#include "support/Peers.h"
#include "support/NginxServer.h"

using Com::Vossa::Framework::Net::NetEvent;
using Com::Vossa::Framework::Net::NetworkManager;
using Com::Vossa::Framework::Utils::Platform;

namespace {

// The loopback peer: /usr/bin/python3 tests/fixtures/host/http_peer.py, on a port it chooses and
// reports; TLS with a pair of the test certificates.
class HttpPeer : public testsupport::HttpPeer {
public:
    // With no argument the base gets a null certificate pair; only the certificate test passes
    // one.
    explicit HttpPeer(const testsupport::TestCertificates::Pair* tls = nullptr)
        : testsupport::HttpPeer({testsupport::FixturePath("host/http_peer.py"), tls}) {}
};

// The receiver set in SetUp appends to events_ while frames run, so a test sends a request, waits
// for the workers, steps the engine and then reads the list.
class HostHttpTest : public hosttest::NetHostTest {
protected:
    void SetUp() override {
        NetHostTest::SetUp();
        engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        engine::GameObject::Create("GameManager").AddComponent<NetworkManager>();
        // The lambda holds this fixture object, and gtest builds a new one for each test, so the
        // receiver has to be set again in every SetUp.
        NetworkManager::SetEventReceiver([this](const NetEvent& e) { events_.push_back(e); });
        Platform::Init();
        engine::Engine::Step();
    }

    // Sends one request and runs frames until its answer has been delivered.
    NetEvent Request(const std::string& url, const std::string& post, int key) {
        // Dropping earlier events makes the count below speak for this request alone.
        events_.clear();
        Platform::HttpRequest(url, post, std::to_string(key));
        // The answer is made on a worker and delivered by a frame, so the wait comes first. Up to
        // three frames follow, stopping at the first that brings an event.
        activity().WaitIdle();
        for (int i = 0; i < 3 && events_.empty(); ++i) engine::Engine::Step();
        // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // failure here. The default NetEvent below keeps front() from being called on an empty
        // list.
        EXPECT_EQ(events_.size(), 1u) << url;
        return events_.empty() ? NetEvent{} : events_.front();
    }

    std::vector<NetEvent> events_;
};

TEST_F(HostHttpTest, AnswersReachTheNetworkEventsByteForByte) {
    HttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    // The peer's /binary body: every byte value, NULs, and the answer markers, ending with one.
    std::string binary;
    for (int b = 0; b < 256; ++b) binary += static_cast<char>(b);
    // The explicit lengths keep the embedded NULs, where a plain literal would end at the first
    // one. The markers take 13 + 12 + 1 + 14 = 40 bytes, so the whole body is 256 + 40 + 2 + 12 =
    // 310 bytes.
    binary += std::string("HttpRetCode:0HttpRetData:\0HttpExtData:77", 40) + std::string("\0\xff", 2) + "HttpExtData:";

    struct Case {
        std::string path;
        std::string post;
        std::string payload;
    };
    // The echo answer is the method, a space and the body, so a GET leaves a trailing space. The
    // body x, NUL, y is 3 bytes and its echo 5 + 3 = 8. The redirect case expects the same text as
    // /text, so the redirect must have been followed.
    const std::vector<Case> cases = {
        {"/text", "", "hello"},
        {"/binary", "", binary},
        {"/echo", "", "GET "},
        {"/echo", "a=1&b=%20", "POST a=1&b=%20"},
        {"/echo", std::string("x\0y", 3), std::string("POST x\0y", 8)},
        {"/redirect", "", "hello"},
        {"/missing", "", "404"},
    };
    // The seven cases use keys 100 to 106, so an answer carrying another case's tag fails the key
    // check.
    int key = 100;
    for (const Case& c : cases) {
        NetEvent e = Request(peer.Url(c.path), c.post, key);
        EXPECT_EQ(e.key, key) << c.path;
        EXPECT_EQ(e.payload.bytes(), c.payload) << c.path;
        ++key;
    }
}

TEST_F(HostHttpTest, TransportFailuresAreMinusOne) {
    HttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    int closedPort;
    {
        // The inner scope ends this peer before its port is used, which leaves a port number that
        // was just in use and now has no listener.
        HttpPeer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
    };
    // The ftp address uses the port of the running peer, so its -1 cannot be put down to a port
    // where nothing listens.
    for (const Case& c : {Case{"http://127.0.0.1:" + std::to_string(closedPort) + "/text"}, Case{"file:///etc/hostname"},
                          Case{"ftp://127.0.0.1:" + std::to_string(peer.port()) + "/"}, Case{peer.Url("/file")},
                          Case{"not a url"}}) {
        NetEvent e = Request(c.url, "", 5);
        EXPECT_EQ(e.payload.bytes(), "-1") << c.url;
    }
}

TEST_F(HostHttpTest, TheHostsTimeoutEndsASlowRequest) {
    HttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    Platform::SetHttpTimeout(1);
    // The steady clock is not moved by changes to the system time. The span covers the wait for
    // the worker and the frames that deliver the answer, hence a bound well above the timeout.
    const auto start = std::chrono::steady_clock::now();
    NetEvent e = Request(peer.Url("/slow"), "", 8);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(e.payload.bytes(), "-1");
    EXPECT_LT(seconds, 2.5);
}

TEST_F(HostHttpTest, AnUntrustedCertificateIsRefused) {
    // A CA the host was never told about.
    const auto& certs = testsupport::TestCertificates::Shared();
    ASSERT_TRUE(certs.ok());
    HttpPeer peer(&certs.pair("other"));
    ASSERT_GT(peer.port(), 0);
    NetEvent e = Request(peer.Url("/text"), "", 9);
    // The same path gives "hello" in the plain test, so -1 here comes from the connection and not
    // from a missing page.
    EXPECT_EQ(e.payload.bytes(), "-1");
}

// What was sent to a verified server (an account form with its password) never goes on to a plain
// one: a redirect off https is refused, and the plain server sees nothing.
TEST_F(HostHttpTest, RedirectsFromHttpsNeverGoToPlainHttp) {
    testsupport::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    host::DeviceConfig device;
    device.caFile = certs.ca();
    // The host must know this CA before the https cases run. Without it they would all end in -1
    // and the three refusals would pass for the wrong reason; the last case, which must succeed,
    // guards against that.
    activity().Reset(device);
    Platform::Init();
    testsupport::PeerProcess tls({"/usr/bin/python3", testsupport::PeerScript("http_peer.py"), "--cert", certs.cert(), "--key", certs.key()});
    const std::string tlsBase = "127.0.0.1:" + std::to_string(tls.ReadPort());
    testsupport::NginxServer plain({root_, "location / { return 200 \"plain\"; }"});
    auto redirect = [&](const std::string& scheme, int status, const std::string& location) {
        return scheme + "://" + tlsBase + "/answer?status=" + std::to_string(status) + "&location=" + location;
    };

    struct Case {
        const char* name;
        std::string url;
        std::string post;
        std::string payload;  // the answer starts with this
    };
    // A 307 repeats the method and body, so following it would hand over the form itself. The last
    // case shows this at work between https addresses: the echo reports a POST. Only the start of
    // the answer is compared.
    const std::vector<Case> cases = {
        {"307 keeps the form", redirect("https", 307, plain.BaseUrl() + "login"), "account=a&password=hunter2", "-1"},
        {"302 to a GET", redirect("https", 302, plain.BaseUrl() + "page"), "", "-1"},
        {"scheme in capitals", redirect("HTTPS", 307, plain.BaseUrl() + "login"), "password=hunter2", "-1"},
        {"https to https is followed", redirect("https", 307, "https://" + tlsBase + "/echo"), "password=hunter2",
         R"({"method": "POST")"},
    };
    int key = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetEvent e = Request(c.url, c.post, key++);
        EXPECT_TRUE(e.payload.bytes().starts_with(c.payload)) << e.payload.bytes();
        // A payload of -1 alone would not show that nothing was sent, so the plain server's own
        // log is checked after every case.
        EXPECT_EQ(plain.SettledAccessLog().size(), 0u) << "a request reached the plain-http server";
    }
}

TEST_F(HostHttpTest, RequestBodiesAndAnswersAreNotLogged) {
    HttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    // The capture has to exist before the request so that lines written while it runs are seen.
    testsupport::ConsoleCapture console;
    NetEvent e = Request(peer.Url("/echo"), "password=hunter2", 3);
    // The echo proves that the password travelled both ways; without that, its absence from the
    // console would mean little.
    EXPECT_EQ(e.payload.bytes(), "POST password=hunter2");
    EXPECT_FALSE(console.Contains("hunter2"));
}

// Requests run side by side on their own workers; each answer keeps its own tag.
TEST_F(HostHttpTest, ConcurrentRequestsKeepTheirTags) {
    HttpPeer peer;
    ASSERT_GT(peer.port(), 0);
    events_.clear();
    // The slow request is sent first and expected last, which shows that answers arrive as they
    // finish and not in the order of sending.
    Platform::HttpRequest(peer.Url("/slow"), "", "1");
    for (int k = 2; k <= 6; ++k) Platform::HttpRequest(peer.Url("/echo"), "n=" + std::to_string(k), std::to_string(k));
    activity().WaitIdle();
    engine::Engine::Step();
    // Keys 1 to 6 make six answers, and the single frame above must deliver them all. The check is
    // fatal because back() needs a non-empty list.
    ASSERT_EQ(events_.size(), 6u);
    EXPECT_EQ(events_.back().key, 1) << "the slow answer comes last";
    for (const NetEvent& e : events_) {
        if (e.key != 1) {
            EXPECT_EQ(e.payload.bytes(), "POST n=" + std::to_string(e.key));
        }
    }
}

// Ending the host (a new app start) abandons running requests at once, without an answer.
TEST_F(HostHttpTest, ResetAbandonsRunningRequests) {
    testsupport::PeerProcess peer({"/usr/bin/python3", testsupport::PeerScript("http_peer.py"), "--report"});
    const int port = peer.ReadPort();
    ASSERT_GT(port, 0);
    events_.clear();
    Platform::HttpRequest("http://127.0.0.1:" + std::to_string(port) + "/answer?sleep=3&text=late", "", "1");
    // Waiting for the peer's report makes sure that Reset meets a request already being served,
    // not one still to start.
    ASSERT_TRUE(peer.WaitFor("request GET /answer")) << "the request is in flight";
    const auto start = std::chrono::steady_clock::now();
    activity().Reset();
    // The peer holds its answer for 3 seconds, so a Reset that waited for it would exceed this
    // bound.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // A frame is run so that an answer wrongly left in the queue would show up in events_.
    engine::Engine::Step();
    EXPECT_TRUE(events_.empty());
}

// The parts follow each other with no separator or length, so a body may itself contain marker
// text, as the /binary case does. An empty body still leaves its marker in place.
TEST(HttpRetMessage, IsTheThreeMarkedParts) {
    EXPECT_EQ(host::HttpRetMessage(0, "ok", "12"), "HttpRetCode:0HttpRetData:okHttpExtData:12");
    EXPECT_EQ(host::HttpRetMessage(-1, "", "vossasdk1"), "HttpRetCode:-1HttpRetData:HttpExtData:vossasdk1");
}

}  // namespace
