// The resumable download handler on real files, fed the engine's events directly (no request: the
// status each chunk arrives with is the one it judges by).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/WebDownloadHandler.h"
#include "support/Files.h"

using Com::Vossa::Framework::Manager::WebDownloadHandler;
namespace fs = std::filesystem;

namespace {

// Drives the download handler by hand: length, chunks, then the end, the order in which a request
// would deliver them. Heard collects what the callbacks report, and the tests compare that with
// the temporary and target files on disk. Data gathers in a ".temp" file, which takes the target's
// name only when the download is whole. Bytes() gives a view into the string and copies nothing,
// so the string has to live until the call that reads it returns.
std::span<const std::uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// What the five callbacks heard.
struct Heard {
    // Total sizes as announced, the part already on disk included.
    std::vector<std::int64_t> sizes;
    std::vector<float> progress;
    std::vector<std::string> paths;
    int pauses = 0;
    int completes = 0;
    int errors = 0;

    // The callbacks hold this object's address, so it must stay where it is once attached. Each
    // one also records the path it was given, which lets a test check the spelling across
    // different callbacks.
    void Attach(WebDownloadHandler& h) {
        h.RegisteReceiveTotalLengthBack([this](const std::string& p, std::int64_t s) { sizes.push_back(s); paths.push_back(p); });
        h.RegisteProgressBack([this](const std::string& p, float v) { progress.push_back(v); paths.push_back(p); });
        h.RegisteErrorBack([this](const std::string& p, int, const std::string&) { ++errors; paths.push_back(p); });
        h.RegistePauseBack([this](const std::string& p) { ++pauses; paths.push_back(p); });
        h.RegisteCompleteBack([this](const std::string& p) { ++completes; paths.push_back(p); });
    }
};

class WebDownloadHandlerTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder_{"handler"};
    // Ends in a slash because the handler's folder and the relative name are simply joined.
    std::string Root() const { return folder_.path().string() + "/"; }
};

// The total is the part on disk plus the announced rest: 1000 + 500 gives 1500, and progress ends
// at 1500 / 1500. In the second row 150 bytes arrive for an announced 100, and progress stays at
// 1.0 instead of rising to 1.5.
TEST_F(WebDownloadHandlerTest, AResumedFileCountsItsPartAndIsRenamedWhole) {
    struct Case {
        const char* name;
        std::string partial;    // the temporary file before the request
        std::string announced;  // the response body (its length announced)
        std::string sent;       // what actually arrives
        bool target;            // a target file is there already
        float lastProgress;
    };
    const Case cases[] = {
        {"1,000 bytes resumed with 500", std::string(1000, 'p'), std::string(500, 'r'), std::string(500, 'r'), false, 1.0f},
        {"more bytes than announced", "", std::string(100, 'a'), std::string(150, 'a'), false, 1.0f},
        {"an old target is replaced", "", "new", "new", true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index gives each case its own file, so no temporary file or target carries
        // over.
        const std::string rel = std::string("c/") + std::to_string(&c - cases) + ".bytes";
        // The partial file has to exist before the handler is made, since DownedLength is checked
        // straight after construction.
        if (!c.partial.empty()) testsupport::Put(Root() + rel + ".temp", c.partial);
        if (c.target) testsupport::Put(Root() + rel, "old file");
        WebDownloadHandler h(Root(), rel);
        Heard heard;
        heard.Attach(h);
        EXPECT_EQ(h.DownedLength(), static_cast<std::int64_t>(c.partial.size()));
        h.ReceiveContentLength(c.announced.size());
        EXPECT_EQ(heard.sizes, std::vector<std::int64_t>{static_cast<std::int64_t>(c.partial.size() + c.announced.size())});
        ASSERT_TRUE(h.ReceiveData(Bytes(c.sent), 206));
        for (float p : heard.progress) EXPECT_LE(p, 1.0f);
        ASSERT_FALSE(heard.progress.empty());
        EXPECT_EQ(heard.progress.back(), c.lastProgress);
        h.CompleteContent();
        EXPECT_EQ(heard.completes, 1);
        // Shows both that the new bytes were appended behind the part and that an old target was
        // replaced, not extended.
        EXPECT_EQ(testsupport::Slurp(Root() + rel), c.partial + c.sent);
        EXPECT_FALSE(fs::exists(Root() + rel + ".temp"));
        EXPECT_TRUE(h.Closed());
        EXPECT_FALSE(h.ReceiveData(Bytes("late"), 206)) << "a closed handler refuses every chunk";
    }
}

// Both the folder and the name carry a backslash. The file still lands in a real music folder, and
// callers that match on the path see one spelling.
TEST_F(WebDownloadHandlerTest, BackslashesBecomeSlashesInEveryCallback) {
    const std::string save = folder_.path().string() + "\\";
    WebDownloadHandler h(save, "music\\a.ogg");
    Heard heard;
    heard.Attach(h);
    h.ReceiveContentLength(2);
    h.ReceiveData(Bytes("ab"), 206);
    h.CompleteContent();
    ASSERT_FALSE(heard.paths.empty());
    for (const auto& p : heard.paths) EXPECT_EQ(p, "music/a.ogg");
    EXPECT_EQ(testsupport::Slurp(Root() + "music/a.ogg"), "ab");
}

// Answers that are not the file: the temporary file never takes the target's name.
TEST_F(WebDownloadHandlerTest, OnlyAWhole200Or206BecomesTheTarget) {
    struct Case {
        const char* name;
        long status;        // of the chunk, or of the end when no chunk came
        std::string body;   // empty: the end comes without a chunk
        std::int64_t expected;
    };
    const Case cases[] = {
        {"bare 404", 404, "", 4},
        {"404 page", 404, "<html>not found</html>", 4},
        {"bare 500", 500, "", 4},
        {"200 shorter than expected", 200, "ab", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rel = std::string("s/") + std::to_string(&c - cases) + ".bytes";
        WebDownloadHandler h(Root(), rel);
        h.SetContentLength(c.expected);
        Heard heard;
        heard.Attach(h);
        if (!c.body.empty()) {
            // A status of 300 or more makes ReceiveData return false, which ends the transfer. The
            // short 200 answer goes on, and only the end finds 2 bytes where 4 were expected.
            const bool goOn = h.ReceiveData(Bytes(c.body), c.status);
            EXPECT_EQ(goOn, c.status < 300);
        } else {
            // The end of an answer without a body: the status the handler saw last is none.
            EXPECT_FALSE(h.Closed());
        }
        // An end without the whole file is reported as one pause, not as an error or a completion.
        h.CompleteContent();
        EXPECT_EQ(heard.completes, 0);
        EXPECT_EQ(heard.pauses, 1);
        EXPECT_EQ(heard.errors, 0);
        EXPECT_FALSE(fs::exists(Root() + rel));
    }
}

TEST_F(WebDownloadHandlerTest, LengthsPast2GiBAreKept) {
    // 3 GiB is 3221225472, above the 2147483647 a 32-bit signed integer can hold, so a narrowed
    // length anywhere would show. The ll suffix keeps the shift itself from overflowing an int.
    constexpr std::int64_t kPartial = 3ll << 30;
    const std::string temp = Root() + "big.bytes.temp";
    testsupport::Put(temp, "");
    ASSERT_EQ(truncate(temp.c_str(), kPartial), 0);  // sparse: no 3 GiB written
    WebDownloadHandler h(Root(), "big.bytes");
    Heard heard;
    heard.Attach(h);
    EXPECT_EQ(h.DownedLength(), kPartial);
    h.ReceiveContentLength(1000);
    EXPECT_EQ(heard.sizes, std::vector<std::int64_t>{kPartial + 1000});
    ASSERT_TRUE(h.ReceiveData(Bytes(std::string(1000, 'z')), 206));
    EXPECT_EQ(heard.progress.back(), 1.0f);
    // CompleteContent is not called, so the data is still under the temporary name. The chunk was
    // appended after the 3 GiB, not written at the start.
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(temp)), kPartial + 1000);
}

// A regular file takes the place of the folder, so the folder cannot be created and the
// constructor throws. ADD_FAILURE is reached only if it does not.
TEST_F(WebDownloadHandlerTest, ATargetFolderThatCannotBeMadeFailsAsAnInputOutputError) {
    testsupport::Put(Root() + "blocked", "a file where a folder should be");
    try {
        WebDownloadHandler h(Root(), "blocked/x.bytes");
        ADD_FAILURE() << "made a handler under a file";
    } catch (const Com::Vossa::Framework::Manager::DownloadIoError& e) {
        EXPECT_STREQ(e.what(), "Create Directory Failed!");
    }
}

}  // namespace
