// The blocking HTTP client against real loopback servers: the Python peer (tests/peers/http_peer.py,
// also over TLS with certificates made by the openssl tool) and nginx.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/HttpClient.h"
#include "support/Files.h"
#include "support/HttpPeer.h"
#include "support/NginxServer.h"
#include "support/Peers.h"

using namespace Com::Vossa::Framework::Net;
using testsupport::HttpPeer;
using testsupport::NginxServer;

namespace {

// The two servers are started once and shared by the tests of the suite, so a test must not leave
// anything behind on them. The clients and contexts are made anew in each test.
class HttpClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        peer_ = new HttpPeer();
        port_ = peer_->port();
        if (NginxServer::Available())
            nginx_ = new NginxServer({{}, "    keepalive_timeout 0;\n    location = /moved { return 302 /file.bin; }\n"});
        std::string file;
        // Byte i is the letter 'a' + i % 26, so the content of a range can be worked out: offset
        // 10 is 'k', and offset 95 is 'r', since 95 - 78 = 17.
        for (int i = 0; i < 100; ++i) file += static_cast<char>('a' + i % 26);
        if (nginx_) nginx_->Serve("file.bin", file);
    }
    static void TearDownTestSuite() {
        delete peer_;
        delete nginx_;
    }
    // A failed ASSERT here keeps the test body from running, so the tests may use nginx_ without
    // checking it. A missing nginx therefore fails the tests rather than skipping them.
    void SetUp() override {
        ASSERT_GT(port_, 0);
        ASSERT_NE(nginx_, nullptr) << "nginx is not installed";
    }
    // Port 0 stands for the shared peer's port; the tests with a server of their own pass another.
    static std::string Url(const std::string& path, const char* scheme = "http", int port = 0) {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port ? port : port_) + path;
    }
    static std::string Header(const nlohmann::json& echo, const std::string& name) {
        for (const auto& h : echo["headers"])
            if (h[0].get<std::string>() == name) return h[1].get<std::string>();
        return "<none>";
    }

    static inline HttpPeer* peer_ = nullptr;
    static inline int port_ = 0;
    static inline NginxServer* nginx_ = nullptr;
};

TEST_F(HttpClientTest, APostCarriesItsBodyAndTheFixedHeaders) {
    struct Case {
        std::optional<std::string> body;
        HttpVerb verb;
        const char* method;
    } cases[] = {
        {std::string("a=1&b=%20x"), HttpVerb::GET, "POST"},  // a body makes it a POST
        {std::nullopt, HttpVerb::POST, "POST"},                // the default verb, empty body
        {std::string(5000, 'z'), HttpVerb::POST, "POST"},      // no 100-continue round trip
        {std::nullopt, HttpVerb::GET, "GET"},
    };
    for (const auto& c : cases) {
        HttpClient client(Url("/echo"));
        client.SetVerb(c.verb);
        client.SetPostData(c.body);
        const auto echo = nlohmann::json::parse(client.GetBytes());
        EXPECT_EQ(echo["method"], c.method);
        // This client's tests read the echoed body as hex digits, so the expected bytes are
        // converted the same way.
        EXPECT_EQ(echo["body"], testsupport::Hex(c.body.value_or("")));
        // The type and length belong to a request with a body, and an empty POST must still say
        // Content-Length 0. The GET case skips both checks.
        if (std::string(c.method) == "POST") {
            EXPECT_EQ(Header(echo, "Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(Header(echo, "Content-Length"), std::to_string(c.body.value_or("").size()));
        }
        EXPECT_EQ(Header(echo, "Accept-Language"), "zh-CN");
        EXPECT_EQ(Header(echo, "Accept"), "*/*");
        EXPECT_EQ(Header(echo, "Connection"), "close");
        EXPECT_EQ(Header(echo, "Expect"), "<none>");
        EXPECT_NE(Header(echo, "User-Agent").find("Mozilla/5.0"), std::string::npos);
        EXPECT_EQ(client.StatusCode(), 200);
    }
}

TEST_F(HttpClientTest, CookiesAndRefererTravelThroughAKeptContext) {
    auto context = std::make_shared<HttpClientContext>();
    // The cookie parameter decodes to "session=abc123; Path=/". The context must split it, keeping
    // abc123 as the value without the attribute. The last argument, keepContext, is what makes the
    // client store the cookie and the Referer.
    HttpClient first(Url("/answer?cookie=session%3Dabc123%3B%20Path%3D%2F&text=set"), context, true);
    EXPECT_EQ(first.GetString(), "set");
    ASSERT_EQ(context->Cookies().size(), 1u);
    EXPECT_EQ(context->Cookies()[0].name, "session");
    EXPECT_EQ(context->Cookies()[0].value, "abc123");
    EXPECT_EQ(context->Referer(), first.Url());

    // Shares the context object with the first client, which is the one link between the two
    // requests.
    HttpClient second(Url("/echo"), context, true);
    second.SetVerb(HttpVerb::GET);
    const auto echo = nlohmann::json::parse(second.GetBytes());
    EXPECT_EQ(Header(echo, "Cookie"), "session=abc123");
    EXPECT_EQ(Header(echo, "Referer"), first.Url());
    EXPECT_EQ(context->Cookies().size(), 1u) << "an answer without Set-Cookie keeps the stored cookie";

    // Without keepContext nothing is stored back; a cookie for another host is not sent.
    auto other = std::make_shared<HttpClientContext>();
    // The cookie belongs to example.org while the request goes to 127.0.0.1. The client below is
    // made without the keepContext argument, so the Referer must stay empty too.
    other->SetCookies({HttpCookie{"elsewhere", "1", "example.org"}});
    HttpClient third(Url("/echo"), other);
    EXPECT_EQ(Header(nlohmann::json::parse(third.GetBytes()), "Cookie"), "<none>");
    EXPECT_TRUE(other->Referer().empty());
}

// Statuses against both servers: a redirect is the answer, 4xx fails GetBytes but not Perform.
TEST_F(HttpClientTest, RedirectsAreNotFollowedAndErrorStatusesFail) {
    struct Case {
        std::string url;
        long status;
        bool getBytesThrows;
    } cases[] = {
        {Url("/answer?status=302&location=/echo&text=moved"), 302, false},
        {Url("/answer?status=404&text=nope"), 404, true},
        {Url("/answer?status=500&text=down"), 500, true},
        {nginx_->Url("/moved"), 302, false},
        {nginx_->Url("/absent.bin"), 404, true},
    };
    for (const auto& c : cases) {
        HttpClient client(c.url);
        client.SetVerb(HttpVerb::GET);
        // Perform hands back any of these statuses as a plain response, whereas GetBytes on the
        // same client turns 4xx and 5xx into an HttpError.
        HttpResponse r = client.Perform();
        EXPECT_EQ(r.status, c.status) << c.url;
        if (c.status == 302) {
            EXPECT_FALSE(r.Header("Location").empty());
            EXPECT_NO_THROW(client.GetBytes()) << c.url;
        }
        if (c.getBytesThrows) {
            // Written out instead of EXPECT_THROW because the kind and the status inside the error
            // matter as well. ADD_FAILURE is reached when nothing was thrown.
            try {
                client.GetBytes();
                ADD_FAILURE() << c.url;
            } catch (const HttpError& e) {
                EXPECT_EQ(e.kind(), HttpError::Kind::Status);
                EXPECT_EQ(e.status(), c.status);
            }
        }
    }
    // The text is the 302's own body; had the client gone on to /echo, it would be the echo's
    // JSON.
    HttpClient moved(Url("/answer?status=302&location=/echo&text=moved"));
    EXPECT_EQ(moved.GetString(), "moved");
}

// Both ends of a range are included: 10 to 14 is five bytes, "klmno". An end of 0 means up to the
// end of the file, so 95 gives bytes 95 to 99, "rstuv".
TEST_F(HttpClientTest, ByteRangesFromNginx) {
    struct Case {
        int64_t start, end;
        const char* body;
    } cases[] = {
        {10, 14, "klmno"},
        {95, 0, "rstuv"},  // to the end
    };
    for (const auto& c : cases) {
        HttpClient client(nginx_->Url("/file.bin"));
        client.Reset();
        client.SetStartPoint(c.start);
        client.SetEndPoint(c.end);
        std::vector<StatusUpdateEventArgs> updates;
        client.OnStatusUpdate([&](const StatusUpdateEventArgs& e) { updates.push_back(e); });
        EXPECT_EQ(client.GetBytes(), c.body);
        EXPECT_EQ(client.StatusCode(), 206);
        // Guards the back() calls below, which need at least one update. The last update must
        // report 5 of 5: the total is the length of the range, not the 100 bytes of the file.
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(updates.back().BytesGot(), 5);
        EXPECT_EQ(updates.back().BytesTotal(), 5);
    }
}

TEST_F(HttpClientTest, TransportFailuresAreErrorsOfTheirKind) {
    struct Case {
        std::string url;
        HttpError::Kind kind;
        // Seconds, used by the cases that give no value of their own. The first case sets 1,
        // shorter than the peer's sleep of 3.
        int timeout = 5;
    } cases[] = {
        {Url("/answer?sleep=3&text=late"), HttpError::Kind::Timeout, 1},
        {Url("/", "http", testsupport::FreeLoopbackPort()), HttpError::Kind::Transport},
        {"file:///etc/passwd", HttpError::Kind::BadUrl},
        {"ftp://127.0.0.1/x", HttpError::Kind::BadUrl},
        {"not a url", HttpError::Kind::BadUrl},
    };
    for (const auto& c : cases) {
        HttpClient client(c.url);
        client.SetTimeoutSeconds(c.timeout);
        const auto start = std::chrono::steady_clock::now();
        try {
            client.GetBytes();
            ADD_FAILURE() << c.url;
        } catch (const HttpError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.url << ": " << e.what();
        }
        // Lies between the 1 s timeout and the 3 s the peer sleeps, so it proves that the client
        // gave up by itself and did not wait for the late answer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << c.url;
    }
}

TEST_F(HttpClientTest, HttpsVerifiesTheServerCertificate) {
    const auto& certs = testsupport::TestCertificates::Shared();
    ASSERT_TRUE(certs.ok());
    HttpPeer tls({.tls = &certs.pair("trusted")});
    const int port = tls.port();
    ASSERT_GT(port, 0);
    // No CA file is set, so the test CA is unknown to this client. The error must be of the
    // Certificate kind, distinct from a plain Transport failure.
    HttpClient untrusted(Url("/answer?text=secret", "https", port));
    try {
        untrusted.GetBytes();
        ADD_FAILURE() << "an unknown CA was accepted";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.kind(), HttpError::Kind::Certificate) << e.what();
    }
    HttpClient trusted(Url("/answer?text=secret", "https", port));
    // Naming the CA that signed the server's certificate is the sole difference from the client
    // above.
    trusted.SetCaFile(certs.pair("trusted").ca);
    EXPECT_EQ(trusted.GetBytes(), "secret");
}

// The steps build on each other through one file: each expected content follows from what the step
// before left there.
TEST_F(HttpClientTest, SaveAsFileWritesTheBodyAsAsked) {
    const testsupport::TempFolder dir("save");
    const std::string file = (dir / "out.txt").string();
    auto read = [&] { return testsupport::Slurp(file); };
    const std::string url = Url("/answer?text=new");
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the client opens the file.
    std::ofstream(file) << "an older and much longer content";
    EXPECT_TRUE(HttpClient(url).SaveAsFile(file));
    EXPECT_EQ(read(), "new") << "an overwrite truncates";
    EXPECT_TRUE(HttpClient(url).SaveAsFile(file, FileExistsAction::Append));
    EXPECT_EQ(read(), "newnew");
    // With the file present, Cancel returns false and leaves the content alone.
    EXPECT_FALSE(HttpClient(url).SaveAsFile(file, FileExistsAction::Cancel));
    EXPECT_EQ(read(), "newnew");
    std::filesystem::remove(file);
    // With the file gone there is nothing to cancel for, so the same action writes the body and
    // returns true.
    EXPECT_TRUE(HttpClient(url).SaveAsFile(file, FileExistsAction::Cancel));
    EXPECT_EQ(read(), "new");
}

// The charset comes from the Content-Type header, or from the body when the header names none, as
// in the last case, whose meta tag also governs the two bytes after it. A charset name nobody
// knows does not fail the call. URL-decoding runs last: the first body arrives as a+b%20c and ends
// as "a b c".
TEST_F(HttpClientTest, GetStringDecodesByCharsetThenUrlDecodes) {
    struct Case {
        std::string query;
        const char* text;
    } cases[] = {
        {"ct=text/plain&text=a%2Bb%2520c", "a b c"},
        {"ct=text/html%3B%20charset%3Dgb2312&body=c4e3bac3", "\xe4\xbd\xa0\xe5\xa5\xbd"},
        {"ct=text/html%3B%20charset%3Dklingon&text=ok", "ok"},
        {"body=" + testsupport::Hex("<meta content=\"text/html; charset=gb2312\">") + "c4e3", "<meta content=\"text/html; charset=gb2312\">\xe4\xbd\xa0"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient(Url("/answer?" + c.query)).GetString(), c.text) << c.query;
}

}  // namespace
