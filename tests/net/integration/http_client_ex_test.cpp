// The asynchronous HTTP client against the Python HTTP peer: what goes on the wire, what the
// callback hears and on which thread, failures and their warnings, uploads, many requests at once.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/HttpClientEx.h"
#include "net/HttpUploadingFile.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "support/HttpPeer.h"

namespace {

using Clock = std::chrono::steady_clock;
using Com::Vossa::Framework::Net::HttpUploadingFile;

// What one callback delivered. The text stays an optional so that a callback without text can be
// told from one with an empty string, a difference the failure table below relies on.
struct Answer {
    int status = 0;
    std::optional<std::string> text;
    std::thread::id thread;
};

// The callbacks of some requests, as they arrive on the completion threads.
class Answers {
public:
    // Makes the callback for one request; the tag tells its answer from the others. The action
    // captures this object, so an Answers must outlive the requests it collects for.
    HttpClientEx::Action Collect(int tag) {
        return [this, tag](int status, std::optional<std::string> text) {
            std::lock_guard lock(mutex_);
            // Counted apart from the answers: a second callback with the same tag would overwrite
            // the stored answer without a trace, but the count would go to 2.
            ++calls_[tag];
            answers_[tag] = Answer{status, std::move(text), std::this_thread::get_id()};
            arrived_.notify_all();
        };
    }
    // Counts distinct tags, not calls, so a repeated callback does not bring the wait closer to
    // its end. Answers that came before the call count too, as the predicate is checked first.
    // Returns false when the time runs out.
    bool WaitFor(size_t count, double seconds = 10) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return answers_.size() >= count; });
    }
    // Returns a copy made under the lock. A tag without an answer makes at() throw
    // std::out_of_range, so wait first.
    Answer Get(int tag) {
        std::lock_guard lock(mutex_);
        return answers_.at(tag);
    }
    // A tag that was never called back reads as 0.
    int Calls(int tag) {
        std::lock_guard lock(mutex_);
        return calls_[tag];
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<int, Answer> answers_;
    std::map<int, int> calls_;
};

// Each test gets its own console capture, peer and client. Members are destroyed in reverse order,
// so the client goes first, while the peer and the console capture still exist.
class HttpClientExTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpClientEx::RequestInfo> Info(const std::string& path) {
        return std::make_shared<HttpClientEx::RequestInfo>(peer_.Url(path));
    }
    // Makes the request and waits for its callback.
    Answer Run(const std::shared_ptr<HttpClientEx::RequestInfo>& info, double seconds = 10) {
        Answers answers;
        client_.HttpRequest(info, answers.Collect(0));
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. If nothing
        // arrived, Get below throws and the test fails there.
        EXPECT_TRUE(answers.WaitFor(1, seconds)) << info->Url;
        // Exactly once: nothing more comes a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(answers.Calls(0), 1) << info->Url;
        return answers.Get(0);
    }
    // The request as the peer's /echo saw it.
    nlohmann::json Echoed(const Answer& a) { return nlohmann::json::parse(a.text.value_or("{}")); }
    // Finds a header in the echo, which lists them as name and value pairs. Names are compared
    // without regard to case and the first match wins. The "<absent>" marker keeps a missing
    // header apart from an empty one.
    static std::string Header(const nlohmann::json& echo, const std::string& name) {
        for (const auto& h : echo["headers"])
            if (strcasecmp(h[0].get<std::string>().c_str(), name.c_str()) == 0) return h[1].get<std::string>();
        return "<absent>";
    }
    // The captured console lines that report a failed request; other output is ignored, so tests
    // can count the warnings exactly.
    std::vector<std::string> Warnings() {
        std::vector<std::string> out;
        for (const auto& l : console_.Lines())
            if (l.text.find("Http Exception!") != std::string::npos) out.push_back(l.text);
        return out;
    }

    testsupport::ConsoleCapture console_;
    testsupport::HttpPeer peer_;
    HttpClientEx client_;
};

// The table pairs the verb set by the caller with the one found in the request afterwards:
// PostData turns a GET into a POST, a POST without PostData becomes a GET, and HEAD stays as it
// is. In the second case the query's a%2Bb%2520c reaches the peer as a+b%20c, which the client
// then decodes to "a b c".
TEST_F(HttpClientExTest, AnswersComeBackWithZeroOnACompletionThread) {
    struct Case {
        std::string path;
        std::optional<std::string> postData;
        HttpClientEx::HttpVerb verb;
        std::string text;
        HttpClientEx::HttpVerb verbAfter;
    } cases[] = {
        {"/answer?text=hello", std::nullopt, HttpClientEx::HttpVerb::POST, "hello", HttpClientEx::HttpVerb::GET},
        {"/answer?text=a%2Bb%2520c", std::nullopt, HttpClientEx::HttpVerb::GET, "a b c", HttpClientEx::HttpVerb::GET},  // URL-decoded
        {"/answer?body=c4e3bac3&ct=text/plain;+charset=gb2312", std::nullopt, HttpClientEx::HttpVerb::GET, "\xe4\xbd\xa0\xe5\xa5\xbd",
         HttpClientEx::HttpVerb::GET},
        {"/answer?text=posted", std::string("k=v"), HttpClientEx::HttpVerb::GET, "posted", HttpClientEx::HttpVerb::POST},
        {"/answer?text=no+body+for+HEAD", std::nullopt, HttpClientEx::HttpVerb::HEAD, "", HttpClientEx::HttpVerb::HEAD},
    };
    for (const auto& c : cases) {
        auto info = Info(c.path);
        info->PostData = c.postData;
        info->Verb = c.verb;
        const Answer a = Run(info);
        EXPECT_EQ(a.status, 0) << c.path;
        EXPECT_EQ(a.text, c.text) << c.path;
        // The test's thread is waiting inside Run meanwhile, so the callback must come from
        // another one.
        EXPECT_NE(a.thread, std::this_thread::get_id()) << c.path;
        // The client writes the verb it settled on back into the caller's RequestInfo.
        EXPECT_EQ(info->Verb, c.verbAfter) << c.path;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(HttpClientExTest, RedirectsAreFollowedOnlyWhenAllowed) {
    struct Case {
        bool allow;
        std::string text;
        std::string location;  // of the answer's headers, kept in ResponseHeaders
    } cases[] = {
        {false, "see there", "/answer?text=moved"},
        {true, "moved", "<absent>"},
    };
    for (const auto& c : cases) {
        // The %3F and %3D keep the target's own query inside the location parameter, so the peer
        // redirects to /answer?text=moved. Unfollowed, the 302 counts as a success and its own
        // body is the text.
        auto info = Info("/answer?status=302&text=see+there&location=/answer%3Ftext%3Dmoved");
        info->Verb = HttpClientEx::HttpVerb::GET;
        info->AllowAutoRedirect = c.allow;
        const Answer a = Run(info);
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.text, c.text);
        std::string location = "<absent>";
        // ResponseHeaders may be unset, which reads here as no headers. After a followed redirect
        // they are those of the final answer, which has no Location.
        for (const auto& [n, v] : info->ResponseHeaders.value_or(HttpClientEx::Headers{}))
            if (n == "Location") location = v;
        EXPECT_EQ(location, c.location);
    }
}

TEST_F(HttpClientExTest, RequestCarriesItsSettingsAndAnEmptyPostHasNoBody) {
    auto info = Info("/echo");
    // Set but empty, which is not the same as unset: it still makes a POST, with a Content-Length
    // of 0. The GET further down leaves PostData unset and must send no Content-Length.
    info->PostData = std::string();
    info->DefaultLanguage = "th-TH";
    // The caller's own headers go out beside the fixed ones checked below.
    info->RequestHeaders = {{"X-Sign", "abc"}};
    const auto echo = Echoed(Run(info));
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], "");
    EXPECT_EQ(Header(echo, "Content-Length"), "0");
    EXPECT_EQ(Header(echo, "Accept-Language"), "th-TH");
    EXPECT_EQ(Header(echo, "Accept"), "*/*");
    EXPECT_EQ(Header(echo, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_NE(Header(echo, "User-Agent").find("Mozilla/5.0"), std::string::npos);
    EXPECT_EQ(Header(echo, "Connection"), "close");
    EXPECT_EQ(Header(echo, "X-Sign"), "abc");

    auto get = Info("/echo");
    get->Verb = HttpClientEx::HttpVerb::GET;
    const auto echoGet = Echoed(Run(get));
    EXPECT_EQ(echoGet["method"], "GET");
    EXPECT_EQ(Header(echoGet, "Content-Length"), "<absent>");
}

// One RequestInfo serves two requests, and after the first it also holds the answer's headers. The
// second goes to /echo, which shows whether any of them leaked into what was sent.
TEST_F(HttpClientExTest, ReusedRequestNeverResendsResponseHeaders) {
    // The answer's type, text/plain, differs from the one requests carry, so a leaked Content-Type
    // would show up in the second request.
    auto info = Info("/answer?text=first&ct=text/plain&cookie=seen%3D1");
    info->RequestHeaders = {{"X-Mine", "1"}};
    ASSERT_EQ(Run(info).status, 0);
    ASSERT_TRUE(info->ResponseHeaders.has_value());
    bool hasServer = false;
    for (const auto& [n, v] : *info->ResponseHeaders) hasServer = hasServer || n == "Server" || n == "Set-Cookie";
    EXPECT_TRUE(hasServer) << "the answer's headers are kept";

    // Just the URL changes; the ResponseHeaders of the first answer are still in place when the
    // request is sent again.
    info->Url = peer_.Url("/echo");
    const auto echo = Echoed(Run(info));
    EXPECT_EQ(Header(echo, "Server"), "<absent>");
    EXPECT_EQ(Header(echo, "Set-Cookie"), "<absent>");
    EXPECT_EQ(Header(echo, "Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Header(echo, "X-Mine"), "1");
    EXPECT_EQ(Header(echo, "Cookie"), "<absent>") << "without KeepContext nothing is kept";
}

TEST_F(HttpClientExTest, KeepContextSendsTheAnswersCookiesAndRefererNextTime) {
    auto info = Info("/answer?text=x&cookie=session=abc");
    info->KeepContext = true;
    ASSERT_EQ(Run(info).status, 0);
    ASSERT_TRUE(info->Context);
    ASSERT_EQ(info->Context->Cookies().size(), 1u);
    EXPECT_EQ(info->Context->Cookies()[0].name, "session");
    // Copied before the URL is replaced below, since the Referer must name the request that filled
    // the context.
    const std::string first = info->Url;
    EXPECT_EQ(info->Context->Referer(), first);

    info->Url = peer_.Url("/echo");
    const auto echo = Echoed(Run(info));
    EXPECT_EQ(Header(echo, "Cookie"), "session=abc");
    EXPECT_EQ(Header(echo, "Referer"), first);
}

// How far a request got decides what the callback hears. An unsupported scheme gives -1 and no
// text at all; a refusal, an error status or a timeout before the answer gives -1 and an empty
// text; a timeout in the middle of the body gives the real status and the bytes read so far. With
// nobody listening, the step named in the warning depends on whether there was a body to write.
TEST_F(HttpClientExTest, FailuresCallBackWithWhatThereIsAfterOneWarning) {
    struct Case {
        std::string url;
        bool withBody;
        int timeoutMs;
        int status;
        std::optional<std::string> text;
        std::string step;    // in the warning
        // Matched as a fragment: "onnect" fits both "Connect" and "connect".
        std::string reason;  // in the warning
    } cases[] = {
        {peer_.Url("/missing?token=t0ps3cret"), true, 5000, -1, "", "method:EndResponse", "(404) Not Found"},
        {peer_.Url("/answer?status=500&text=oops"), true, 5000, -1, "", "method:EndResponse", "(500)"},
        // Refused while the body was to be written, or while waiting for the answer.
        {"http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/", true, 5000, -1, "", "method:EndRequest", "onnect"},
        {"http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/", false, 5000, -1, "", "method:EndResponse", "onnect"},
        {peer_.Url("/answer?sleep=5&text=late"), true, 500, -1, "", "method:EndResponse", "timed out"},
        {peer_.Url("/stall?sent=10&sleep=5"), false, 700, 200, "xxxxxxxxxx", "method:ReadCallBack", "timed out"},
        {"file:///etc/hosts", true, 5000, -1, std::nullopt, "method:GetResponseAsync", "unsupported URL scheme 'file'"},
        {"ftp://127.0.0.1/x", true, 5000, -1, std::nullopt, "method:GetResponseAsync", "unsupported URL scheme 'ftp'"},
    };
    for (const auto& c : cases) {
        // Drops the lines of the earlier cases, so that the count of one below belongs to this
        // case.
        console_.Clear();
        auto info = std::make_shared<HttpClientEx::RequestInfo>(c.url);
        // Gives the check for "hunter2" below something to find if the body were ever logged.
        if (c.withBody) info->PostData = std::string("password=hunter2");
        info->Timeout = c.timeoutMs;
        const auto start = Clock::now();
        const Answer a = Run(info);
        // The slack stays well under the peer's sleep: the 500 ms case must end within 2 s while
        // the peer would answer after 5 s, so a client that ignored its timeout fails here.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), c.timeoutMs / 1000.0 + 1.5) << c.url;
        EXPECT_EQ(a.status, c.status) << c.url;
        EXPECT_EQ(a.text, c.text) << c.url;
        const auto warnings = Warnings();
        // ASSERT, because the lines below index the first warning.
        ASSERT_EQ(warnings.size(), 1u) << c.url;
        EXPECT_NE(warnings[0].find(c.step), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find("hunter2"), std::string::npos) << "never the body: " << warnings[0];
        EXPECT_EQ(warnings[0].find("t0ps3cret"), std::string::npos) << "never the query: " << warnings[0];
    }
}

TEST_F(HttpClientExTest, WarningCarriesTheLocalTimeUrlAndAMarkerForTheBody) {
    auto info = Info("/missing");
    Run(info);
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // "Http Exception! yyyy-MM-dd HH:mm:ss url:... data:..., method:... exception:..."
    const std::string& w = warnings[0];
    const size_t at = w.find("Http Exception! ");
    ASSERT_NE(at, std::string::npos);
    // The prefix "Http Exception! " is 16 characters long and the stamp 19. On a shorter line
    // substr returns less, and the size check below then stops before any character is indexed.
    const std::string stamp = w.substr(at + 16, 19);
    EXPECT_TRUE(stamp.size() == 19 && stamp[4] == '-' && stamp[7] == '-' && stamp[10] == ' ' && stamp[13] == ':' && stamp[16] == ':') << w;
    // The marker stands in the data field even though this request had no PostData set.
    EXPECT_NE(w.find(" url:" + peer_.Url("/missing") + " data:<not logged>, method:EndResponse exception:"), std::string::npos) << w;
}

TEST_F(HttpClientExTest, UploadsATenMebibyteFileIntact) {
    testsupport::TempFolder dir("upload");
    const std::string path = (dir.path() / "big.bin").string();
    std::string data(10 * 1024 * 1024, '\0');
    // A fixed seed gives the same bytes on each run. It must not be zero, or the shifts and xors
    // would yield nothing but zeros. The data mixes in zero bytes and bytes that are not text, so
    // treating the body as a string along the way would change its checksum.
    uint32_t x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    testsupport::Put(path, data);
    // md5sum prints 32 hex digits and then the file name; the digits alone go into the URL.
    const std::string md5 = testsupport::RunCommand("md5sum " + path).substr(0, 32);

    const HttpUploadingFile file(path, "file");
    EXPECT_EQ(file.FileName, "big.bin");
    EXPECT_EQ(file.FieldName, "file");
    ASSERT_EQ(file.Data.size(), data.size());

    auto info = Info("/upload?md5=" + md5);
    info->PostData = file.Data;
    info->ContentType = "application/octet-stream";
    // Allows more than the default 10 s for the large body. The expected count is 10 * 1024 * 1024
    // = 10485760.
    const Answer a = Run(info, 30);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.text, "ok 10485760");

    EXPECT_THROW(HttpUploadingFile((dir.path() / "absent.bin").string(), "file"), std::runtime_error);
    // The other constructor takes the bytes themselves, then the file name, and reads nothing from
    // disk.
    const HttpUploadingFile fromBytes("abc", "a.txt", "f");
    EXPECT_EQ(fromBytes.Data, "abc");
    EXPECT_EQ(fromBytes.FileName, "a.txt");
}

TEST_F(HttpClientExTest, AHundredRequestsRunAtOnce) {
    // Each answer takes 0.3 s: one after another they would take 30 s, six at a time 5 s.
    constexpr int kRequests = 100;
    Answers answers;
    const auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) {
        auto info = Info("/answer?sleep=0.3&text=n" + std::to_string(i));
        info->Verb = HttpClientEx::HttpVerb::GET;
        // Returns without waiting for the answer, so the loop starts all the requests. The tag and
        // the text share the number i, which exposes an answer delivered to the wrong callback.
        client_.HttpRequest(info, answers.Collect(i));
    }
    ASSERT_TRUE(answers.WaitFor(kRequests, 30));
    // Ten at a time would need ten rounds of 0.3 s, already 3 s, so passing takes more than ten
    // requests in flight together.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(answers.Get(i).status, 0) << i;
        EXPECT_EQ(answers.Get(i).text, "n" + std::to_string(i)) << i;
    }
}

}  // namespace

namespace {

// The same server and URL are tried with three CA settings, so the outcome depends on CaFile
// alone. A rejected certificate reaches the callback like other failures before an answer: -1 with
// an empty text.
TEST(HttpClientExTls, ServerCertificatesAreVerified) {
    const auto& certs = testsupport::TestCertificates::Shared();
    ASSERT_TRUE(certs.ok());
    testsupport::HttpPeer peer({.tls = &certs.pair("trusted")});
    ASSERT_TRUE(peer.running());
    struct Case {
        std::string caFile;
        int status;
        std::optional<std::string> text;
    } cases[] = {
        {certs.pair("trusted").ca, 0, "secure"},
        {certs.pair("other").ca, -1, ""},  // signed by a CA nobody here trusts
        {"", -1, ""},                      // the system's store does not know the test CA
    };
    HttpClientEx client;
    for (const auto& c : cases) {
        auto info = std::make_shared<HttpClientEx::RequestInfo>(peer.Url("/answer?text=secure"));
        info->CaFile = c.caFile;
        // New for each case: with tag 0 reused, an older object would satisfy WaitFor at once with
        // the previous answer.
        Answers answers;
        client.HttpRequest(info, answers.Collect(0));
        ASSERT_TRUE(answers.WaitFor(1));
        EXPECT_EQ(answers.Get(0).status, c.status) << c.caFile;
        EXPECT_EQ(answers.Get(0).text, c.text) << c.caFile;
    }
}

}  // namespace
