// The engine's web requests against a real nginx on loopback: results, the download-handler event
// rules, abort, dispose, the texture handler and flow control.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "platform/engine/DownloadHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture.h"
#include "platform/engine/WebRequest.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/HttpPeer.h"
#include "support/NginxServer.h"

using engine::WebRequest;
using Result = engine::WebRequest::Result;
using testsupport::NginxServer;

namespace {

// Records every event in order, optionally refusing at the n-th chunk.
class RecordingHandler : public engine::DownloadHandler {
public:
    // Chunks are counted from 1, so the default of -1 matches none and the handler accepts
    // everything.
    explicit RecordingHandler(int refuseAtChunk = -1) : refuseAt_(refuseAtChunk) {}
    void ReceiveContentLength(std::uint64_t length) override {
        events.push_back("length " + std::to_string(length));
        // Stays true when no length is announced, so the check holds for such answers too.
        lengthBeforeData = chunks == 0;
    }
    // The chunk is counted and stored before the refusal is decided, so a refused chunk still
    // appears in chunks and body.
    bool ReceiveData(std::span<const std::uint8_t> chunk, long status) override {
        ++chunks;
        statuses.push_back(status);
        body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        // Chunks in a row become a single "data", which keeps the list independent of how the
        // transfer was split. A 15-byte body in three chunks gives "length 15", "data",
        // "complete".
        if (events.empty() || events.back() != "data") events.push_back("data");
        if (chunks == refuseAt_) return false;
        return true;
    }
    void CompleteContent() override { events.push_back("complete"); }

    std::vector<std::string> events;
    std::vector<long> statuses;
    std::string body;
    int chunks = 0;
    bool lengthBeforeData = true;

private:
    int refuseAt_;
};

// The same seed gives the same bytes on every run, and different seeds keep the served files
// distinct.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// A tiny valid 2x3 PNG, made by the engine's own encoder.
std::string PngBytes() {
    engine::Texture2D t(2, 3);
    // Marks the corner furthest from the origin, which the texture test reads back after the
    // download.
    t.SetPixel(1, 2, 0x11223344);
    auto bytes = t.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// Serves one folder of files from a single nginx for the whole suite, and steps the engine while
// real transfers run. The files are written once and the tests only read them, so none depends on
// another having run.
class WebRequestTest : public testsupport::EngineTest {
protected:
    static void SetUpTestSuite() {
        // Leaves the server pointer null and the folder path empty; SetUp then skips each test and
        // the suite's tear-down removes nothing.
        if (!NginxServer::Available()) return;
        root_ = testsupport::MakeTempFolder("webroot");
        Write("small.txt", "hello, loopback");
        Write("big.bin", RandomBytes(3 << 20, 1));
        Write("huge.bin", RandomBytes(48 << 20, 2));
        Write("image.png", PngBytes());
        Write("notimage.png", "not a png");
        // At the 2 KB a second set below, 200 KB would take about 100 s, so a request for these
        // files is still running when a test times it out or aborts it.
        Write("slow/stall.bin", RandomBytes(200 << 10, 3));
        Write("slow/timeout.bin", RandomBytes(200 << 10, 4));
        NginxServer::Options o;
        o.root = root_;
        // nginx exposes the X-Token request header as $http_x_token, so that location answers 200
        // only when the header arrives intact. The rate limit applies to the slow folder alone.
        o.serverDirectives = R"(
    location /slow/ { limit_rate 2k; }
    location = /needs-header { if ($http_x_token != "abc") { return 403; } return 200 "ok"; }
    location = /redirect { return 302 /small.txt; }
)";
        server_ = std::make_unique<NginxServer>(o);
    }
    static void TearDownTestSuite() {
        // The server is stopped before the folder it serves is removed.
        server_.reset();
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "nginx is not installed";
        EngineTest::SetUp();
    }

    static void Write(const std::string& rel, const std::string& bytes) { testsupport::Put(root_ / rel, bytes); }
    static std::string Read(const std::string& rel) { return testsupport::Slurp(root_ / rel); }
    // Takes the path without a leading slash.
    static std::string Url(const std::string& rel) { return server_->BaseUrl() + rel; }

    // Frames on the virtual clock until the request is done (at most `seconds` of real time).
    static bool RunUntilDone(const WebRequest& r, double seconds = 10) {
        // Measured on the real clock, because the transfer takes real time while the engine's
        // clock moves only by frames.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!r.isDone()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Engine::Step();
            // Frames on the virtual clock take almost no real time, so the pause gives the
            // transfer room to progress between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Keeps running frames for a stretch of real time whatever the request's state, so that a late
    // chunk or completion would have the chance to arrive and be noticed.
    static void StepFor(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            engine::Engine::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Static because the suite's set-up runs without a test object. Within this class the name
    // hides the root_ inherited from the engine fixture.
    static inline std::filesystem::path root_;
    static inline std::unique_ptr<NginxServer> server_;
};

TEST_F(WebRequestTest, OutcomesFollowTheEventRules) {
    // A time-out or low-speed limit of 0 means none. Status is what was received before the end: a
    // stalled transfer still reports 200 because its headers had arrived, while a refused
    // connection or scheme reports 0.
    struct Case {
        const char* name;
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        int timeout;
        int lowSpeedSeconds;
        Result result;
        long status;
        bool completes;
        std::string body;  // expected body when it completes; "*" skips the check
    };
    const Case cases[] = {
        {"plain GET", Url("small.txt"), {}, 10, 0, Result::Success, 200, true, "hello, loopback"},
        {"header sent", Url("needs-header"), {{"X-Token", "abc"}}, 10, 0, Result::Success, 200, true, "ok"},
        {"header missing", Url("needs-header"), {}, 10, 0, Result::ProtocolError, 403, true, "*"},
        {"not found", Url("nothing/here.bin"), {}, 10, 0, Result::ProtocolError, 404, true, "*"},
        {"redirect followed", Url("redirect"), {}, 10, 0, Result::Success, 200, true, "hello, loopback"},
        {"refused", "http://127.0.0.1:1/x", {}, 10, 0, Result::ConnectionError, 0, false, ""},
        {"time-out", Url("slow/timeout.bin"), {}, 1, 0, Result::ConnectionError, 200, false, ""},
        {"low-speed stall", Url("slow/stall.bin"), {}, 0, 1, Result::ConnectionError, 200, false, ""},
        {"scheme refused", "ftp://127.0.0.1/x", {}, 10, 0, Result::ConnectionError, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handler = std::make_shared<RecordingHandler>();
        auto r = WebRequest::Get(c.url);
        for (const auto& [k, v] : c.headers) r->SetRequestHeader(k, v);
        r->set_timeout(c.timeout);
        // The threshold is 100 KB a second held for one second, far above the 2 KB the server
        // sends. That case has no time-out, so this limit alone ends it.
        if (c.lowSpeedSeconds) r->SetLowSpeedTimeout(c.lowSpeedSeconds, 100 << 10);
        r->set_downloadHandler(handler);
        r->SendWebRequest();
        // Holds even for a refused scheme: the outcome is reported in a later frame, not inside
        // SendWebRequest.
        EXPECT_FALSE(r->isDone());
        ASSERT_TRUE(RunUntilDone(*r));
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->responseCode(), c.status);
        // Only transport failures carry an error text. A 403 or 404 is a ProtocolError, yet its
        // body is delivered, the handler completes and the error stays empty.
        const bool transportFailed = c.result == Result::ConnectionError;
        EXPECT_EQ(r->error().empty(), !transportFailed) << r->error();
        EXPECT_EQ(handler->isDone(), c.completes);
        // Length (when announced) before any data, at most once; completion last, only on success.
        EXPECT_TRUE(handler->lengthBeforeData);
        int lengths = 0, completes = 0;
        for (const auto& e : handler->events) {
            // Adds 1 when the event starts with "length"; searching backwards from position 0 can
            // match only at the beginning.
            lengths += e.rfind("length", 0) == 0;
            completes += e == "complete";
        }
        EXPECT_LE(lengths, 1);
        EXPECT_EQ(completes, c.completes ? 1 : 0);
        if (c.completes) {
            EXPECT_EQ(handler->events.back(), "complete");
            if (c.body != "*") {
                EXPECT_EQ(handler->body, c.body);
            }
            EXPECT_EQ(r->downloadedBytes(), handler->body.size());
            // Each chunk was handed over with the final status, so a handler can tell an error
            // page from the wanted body while it arrives.
            for (long s : handler->statuses) EXPECT_EQ(s, c.status);
        }
    }
}

TEST_F(WebRequestTest, BufferAndLengthMatchTheServedFile) {
    auto r = WebRequest::Get(Url("big.bin"));
    auto handler = std::make_shared<RecordingHandler>();
    r->set_downloadHandler(handler);
    r->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*r));
    const std::string expected = Read("big.bin");
    EXPECT_EQ(handler->events.front(), "length " + std::to_string(expected.size()));
    // Compared as a bool, so that a mismatch does not print two strings of 3 MB.
    EXPECT_TRUE(handler->body == expected);
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);

    // The default handler keeps the body.
    auto plain = WebRequest::Get(Url("small.txt"));
    plain->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*plain));
    // No handler was set on this request, so the cast checks that the default is the buffering
    // one.
    auto* buffer = dynamic_cast<engine::DownloadHandlerBuffer*>(plain->downloadHandler());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->text(), "hello, loopback");
}

TEST_F(WebRequestTest, FileUrlsAreRead) {
    auto r = WebRequest::Get("file://" + (root_ / "small.txt").string());
    r->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->result(), Result::Success);
    // A file has no HTTP status, so success has to be read from the result and not from the code.
    EXPECT_EQ(r->responseCode(), 0);
    EXPECT_EQ(static_cast<engine::DownloadHandlerBuffer*>(r->downloadHandler())->text(), "hello, loopback");
}

// What a caller narrows before sending: the body's size and whether file URLs are read.
TEST_F(WebRequestTest, BodyLimitAndFileUrlsAreTheCallersToNarrow) {
    struct Case {
        const char* name;
        std::string url;
        // 0 sets no limit, as the redirect case shows by receiving its whole body.
        std::uint64_t maxBodyBytes;
        bool fileUrls;
        Result result;
    };
    const std::string fileUrl = "file://" + (root_ / "small.txt").string();
    // "hello, loopback" is exactly 15 bytes, so the limit is inclusive; the 3 MB file is over its
    // 1 MB limit. Turning file URLs off must not get in the way of an ordinary HTTP redirect.
    const Case cases[] = {
        {"body past the limit", Url("big.bin"), 1u << 20, true, Result::ConnectionError},
        {"body exactly at the limit", Url("small.txt"), 15, true, Result::Success},
        {"file URL turned off", fileUrl, 0, false, Result::ConnectionError},
        {"redirect with file URLs off", Url("redirect"), 0, false, Result::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto handler = std::make_shared<RecordingHandler>();
        auto r = WebRequest::Get(c.url);
        r->set_maxBodyBytes(c.maxBodyBytes);
        r->set_allowFileUrls(c.fileUrls);
        r->set_downloadHandler(handler);
        r->SendWebRequest();
        ASSERT_TRUE(RunUntilDone(*r));
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_EQ(handler->isDone(), c.result == Result::Success);
        if (c.maxBodyBytes) {
            // Checked for the refused body too: the count must not go past the limit before the
            // transfer is stopped.
            EXPECT_LE(r->downloadedBytes(), c.maxBodyBytes);
        }
        if (c.result == Result::Success) {
            EXPECT_EQ(handler->body, "hello, loopback");
        } else {
            EXPECT_FALSE(r->error().empty());
        }
    }
}

// A request to a verified server is never redirected to a plain one, which sees nothing of it.
TEST_F(WebRequestTest, RedirectsFromHttpsNeverGoToPlainHttp) {
    testsupport::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    testsupport::PeerProcess tls({"/usr/bin/python3", testsupport::PeerScript("http_peer.py"), "--cert", certs.cert(), "--key", certs.key()});
    const std::string tlsHost = "127.0.0.1:" + std::to_string(tls.ReadPort());
    // The query marks this request in the nginx log, where other tests also fetch small.txt.
    const std::string toPlain = "/answer?status=302&location=" + Url("small.txt?from=tls");
    struct Case {
        const char* name;
        std::string url;
        Result result;
        std::string body;
    };
    // URL schemes ignore letter case, so the capitals must not slip past the rule. The last case
    // shows that a redirect which stays on https is still followed.
    const Case cases[] = {
        {"https to http", "https://" + tlsHost + toPlain, Result::ConnectionError, ""},
        {"scheme in capitals", "HTTPS://" + tlsHost + toPlain, Result::ConnectionError, ""},
        {"https to https", "https://" + tlsHost + "/answer?status=302&location=https://" + tlsHost + "/answer?text=secure",
         Result::Success, "secure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = WebRequest::Get(c.url);
        // The peer's certificate comes from the test's own authority, so the request has to be
        // told to accept that one.
        r->set_caFile(certs.ca());
        r->set_timeout(10);
        r->SendWebRequest();
        ASSERT_TRUE(RunUntilDone(*r));
        EXPECT_EQ(r->result(), c.result) << r->error();
        EXPECT_EQ(static_cast<engine::DownloadHandlerBuffer*>(r->downloadHandler())->text(), c.body);
        // The result alone would not show whether the plain server had been contacted before the
        // failure, so its log is counted as well.
        EXPECT_EQ(NginxServer::CountUri(server_->SettledAccessLog(), "/small.txt?from=tls"), 0);
    }
}

TEST_F(WebRequestTest, NothingReachesTheHandlerAfterItRefuses) {
    auto handler = std::make_shared<RecordingHandler>(/*refuseAtChunk=*/1);
    auto r = WebRequest::Get(Url("huge.bin"));
    r->set_downloadHandler(handler);
    r->SendWebRequest();
    ASSERT_TRUE(RunUntilDone(*r));
    // Frames go on after the end, so a chunk still queued when the handler refused would be
    // counted here.
    StepFor(0.2);
    // The one chunk is the refused one itself.
    EXPECT_EQ(handler->chunks, 1);
    EXPECT_FALSE(handler->isDone());
    EXPECT_EQ(r->result(), Result::DataProcessingError);
    EXPECT_FALSE(r->error().empty());
    // Less than the full 48 MB shows that the transfer was cut short and did not run on unseen.
    EXPECT_LT(r->downloadedBytes(), 48u << 20);
}

TEST_F(WebRequestTest, AbortAndDisposeStopDelivery) {
    for (bool dispose : {false, true}) {
        SCOPED_TRACE(dispose ? "dispose" : "abort");
        auto handler = std::make_shared<RecordingHandler>();
        auto r = WebRequest::Get(Url("slow/stall.bin"));
        r->set_downloadHandler(handler);
        r->SendWebRequest();
        StepFor(0.3);
        // How many chunks have come by now depends on timing, so only the lack of any more is
        // checked.
        const int before = handler->chunks;
        if (dispose) {
            r->Dispose();
            // The request lets go of its handler; the test's own shared pointer keeps it alive for
            // the checks below.
            EXPECT_EQ(r->downloadHandler(), nullptr);
            StepFor(0.5);
            // A disposed request never becomes done, so code waiting for isDone would wait for
            // ever.
            EXPECT_FALSE(r->isDone());
        } else {
            r->Abort();
            // An abort while running is reported in a later frame, unlike the one before sending,
            // which takes effect at once.
            ASSERT_TRUE(RunUntilDone(*r));
            EXPECT_EQ(r->result(), Result::ConnectionError);
            EXPECT_EQ(r->error(), "Request aborted");
            StepFor(0.3);
        }
        EXPECT_EQ(handler->chunks, before);
        EXPECT_FALSE(handler->isDone());
    }
    // Abort before sending ends the request at once.
    auto idle = WebRequest::Get(Url("small.txt"));
    idle->Abort();
    EXPECT_TRUE(idle->isDone());
    EXPECT_EQ(idle->result(), Result::ConnectionError);
}

TEST_F(WebRequestTest, TextureHandlerDecodesPng) {
    struct Case {
        const char* path;
        bool decodes;
    };
    for (const Case& c : {Case{"image.png", true}, Case{"notimage.png", false}}) {
        SCOPED_TRACE(c.path);
        auto handler = std::make_shared<engine::DownloadHandlerTexture>();
        auto r = WebRequest::Get(Url(c.path));
        r->set_downloadHandler(handler);
        r->SendWebRequest();
        ASSERT_TRUE(RunUntilDone(*r));
        // Success in both cases: the transfer went well, and a body that does not decode shows
        // only as a null texture and an error on the handler.
        EXPECT_EQ(r->result(), Result::Success);
        // An assertion and not an expectation, because the lines below use the texture pointer.
        ASSERT_EQ(handler->texture() != nullptr, c.decodes) << handler->error();
        if (c.decodes) {
            EXPECT_EQ(handler->texture()->width(), 2);
            EXPECT_EQ(handler->texture()->height(), 3);
            EXPECT_EQ(handler->texture()->GetPixel(1, 2), 0x11223344u);
        } else {
            EXPECT_FALSE(handler->error().empty());
        }
    }
}

// Without frames nobody takes the chunks: the worker must pause instead of buffering the body.
TEST_F(WebRequestTest, SlowFramesPauseTheTransfer) {
    // Adds up the bytes handed over in each frame and keeps the whole body for the final
    // comparison.
    class Counting : public engine::DownloadHandler {
    public:
        bool ReceiveData(std::span<const std::uint8_t> chunk, long) override {
            // Starts a new entry at the first chunk of a frame, so frames that deliver nothing
            // leave no entry.
            if (frameBytes.empty() || frameBytes.back().first != frame) frameBytes.emplace_back(frame, 0);
            frameBytes.back().second += chunk.size();
            md5.insert(md5.end(), chunk.begin(), chunk.end());
            return true;
        }
        int frame = 0;
        std::vector<std::pair<int, size_t>> frameBytes;
        // Holds the received bytes themselves, not a digest.
        std::vector<std::uint8_t> md5;
    };
    auto handler = std::make_shared<Counting>();
    auto r = WebRequest::Get(Url("huge.bin"));
    r->set_downloadHandler(handler);
    r->SendWebRequest();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!r->isDone() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a very slow frame
        // Raised before Step, so the chunks delivered inside it are booked to the new frame.
        ++handler->frame;
        engine::Engine::Step();
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), Result::Success);
    size_t most = 0;
    for (const auto& [frame, bytes] : handler->frameBytes) most = std::max(most, bytes);
    // At most the pause threshold plus one receive buffer piles up between two frames.
    EXPECT_LE(most, (8u << 20) + (1u << 20));
    // At no more than 9 MB a frame, 48 MB needs at least six deliveries, so more than four is
    // certain when the bound above holds.
    EXPECT_GT(handler->frameBytes.size(), 4u);
    // Compared whole, not printed: the body is 48 MB.
    EXPECT_TRUE(std::string(handler->md5.begin(), handler->md5.end()) == Read("huge.bin"));
}

}  // namespace
