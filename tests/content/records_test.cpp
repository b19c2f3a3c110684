// The hot update's record layer: which paths a server list may name, which entries it may hold,
// and record files that a failed write never damages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/HotUpdateRecords.h"
#include "support/Files.h"

namespace hu = Com::Vossa::Framework::Manager::hotupdate;
namespace fs = std::filesystem;

namespace {

// Checks the record layer in the order data passes through it: which paths are acceptable, how
// file lists are parsed, and how records are written and read back. A server list is refused as a
// whole for one bad key or entry, while a local list just loses the entries that do not parse.
// Record files are replaced through a ".tmp" neighbour, and a record that cannot be read counts as
// empty. The parsers and path checks work on plain text; the file tests use a temp folder made for
// each test.
TEST(HotUpdatePaths, OnlyPlainRelativePathsPass) {
    using namespace std::string_view_literals;
    struct Case {
        // The cases with an embedded NUL need the sv suffix. A string_view made from a plain
        // literal ends at the first NUL, so "updatedfiles.txt\0" would turn into the ordinary name
        // and test something else.
        std::string_view path;
        bool safe;
    };
    // Record names are refused at the top level, in another letter case too ("FileList"), but pass
    // in a subfolder. Two dots in a row are refused even inside a name, as in "a..b", while a
    // single leading dot passes.
    const Case cases[] = {
        {"i6/ui/login.bytes", true},
        {"StreamingAssets", true},
        {"common/audio dir/bgm 1.bytes", true},
        {"", false},
        {"/etc/passwd", false},
        {"../outside.bytes", false},
        {"a/../../b", false},
        {"a/..", false},
        {"a..b", false},
        {"a\\b", false},
        {"a//b", false},
        {"a/", false},
        {"updatedfiles.txt", false},
        {"filelist_tmp.txt", false},
        {"filesign", false},
        {"FileList", false},
        // Spellings of a record file that the file system opens as that file.
        {"./updatedfiles.txt", false},
        {"./filelist_tmp.txt", false},
        {"updatedfiles.txt\0"sv, false},
        {"filesign\0.bytes"sv, false},
        {"a/./b.bytes", false},
        {"a/.", false},
        {".", false},
        {"a\0b"sv, false},
        {"a\nb.bytes", false},
        {"a\x7f.bytes", false},
        {".hidden/a.bytes", true},
        {"sub/updatedfiles.txt", true},
    };
    // PrintToString escapes NUL and control characters, so a failure message shows which path it
    // was.
    for (const auto& c : cases) EXPECT_EQ(hu::IsSafeRelativePath(c.path), c.safe) << testing::PrintToString(std::string(c.path));
}

TEST(HotUpdateLists, ServerListIsRefusedWholeForOneBadKeyOrEntry) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // Sizes must be non-negative integers that fit in 64 signed bits: 18446744073709551615 is 2^64
    // - 1 and is refused. "ok.bytes" is valid, yet its list is refused because of "/abs" beside
    // it.
    const Case cases[] = {
        {R"({"b.bytes": ["aa", 1], "a.bytes": ["bb", 2, 1]})", true},
        {R"({})", true},
        {R"({"big.bytes": ["cc", 9007199254740993]})", true},  // 2^53 + 1: 64-bit sizes stay exact
        {R"({"x.bytes": ["dd", 3, 0, "later"]})", true},       // elements past the flag are ignored
        {R"({"../escape.bytes": ["aa", 1]})", false},
        {R"({"ok.bytes": ["aa", 1], "/abs": ["aa", 1]})", false},
        {R"({"x.bytes": ["aa"]})", false},
        {R"({"x.bytes": "aa"})", false},
        {R"({"x.bytes": [1, 1]})", false},
        {R"({"x.bytes": ["aa", -1]})", false},
        {R"({"x.bytes": ["aa", 1.5]})", false},
        {R"({"x.bytes": ["aa", "12"]})", false},
        {R"({"x.bytes": ["aa", 1, "1"]})", false},
        {R"({"x.bytes": ["aa", 18446744073709551615]})", false},
        {R"(["aa", 1])", false},
        {R"({"x.bytes": ["aa", 1)", false},
    };
    for (const auto& c : cases) {
        std::string why;
        auto list = hu::ParseServerFileList(c.json, &why);
        EXPECT_EQ(list.has_value(), c.accepted) << c.json;
        if (!c.accepted) {
            EXPECT_FALSE(why.empty()) << c.json;
        }
    }
    // The server's order is the download order.
    auto list = hu::ParseServerFileList(R"({"z": ["1", 1], "a": ["2", 2], "m": ["3", 3, 1]})", nullptr);
    ASSERT_TRUE(list);
    std::vector<std::string> order;
    for (const auto& [path, entry] : *list) order.push_back(path);
    // "z", "a", "m" is not sorted, so a list type that ordered its keys would fail here.
    EXPECT_EQ(order, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(list->find("m")->Flag(), 1);
    EXPECT_EQ(list->find("z")->Flag(), 0);
    auto big = hu::ParseServerFileList(R"({"big.bytes": ["cc", 9007199254740993]})", nullptr);
    // As a double this size would round to 9007199254740992, so the check fails if the number
    // passes through floating point.
    EXPECT_EQ(big->find("big.bytes")->size, 9007199254740993LL);
}

TEST(HotUpdateLists, LocalListKeepsWhatParses) {
    // "bad" has no size and "worse" is no array; both are dropped while their neighbours stay.
    auto list = hu::ParseLocalFileList(R"({"good": ["aa", 1], "bad": ["aa"], "worse": 7, "flagged": ["bb", 2, 1]})");
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.count("good") && list.count("flagged"));
    EXPECT_TRUE(hu::ParseLocalFileList("not json").empty());
}

class RecordFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::MakeTempFolder("records");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RecordFiles, AtomicWriteReplacesWholeOrNotAtAll) {
    const std::string path = (dir_ / "sub" / "updatedfiles.txt").string();
    // The "sub" folder does not exist yet, so the write has to create it.
    ASSERT_TRUE(hu::WriteFileAtomically(path, std::string_view(R"({"a": "1"})")));
    ASSERT_TRUE(hu::WriteFileAtomically(path, std::string_view(R"({"b": "1"})")));
    EXPECT_EQ(hu::ReadRecordTable(path).count("b"), 1u);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // A failing write leaves the old record as it was.
    fs::create_directories(path + ".tmp");  // the temporary name is taken by a folder
    std::string error;
    EXPECT_FALSE(hu::WriteFileAtomically(path, std::string_view(R"({"c": "1"})"), &error));
    EXPECT_FALSE(error.empty());
    // The record still holds "b": the failed write must not have touched the target before its
    // temporary file was complete.
    EXPECT_EQ(hu::ReadRecordTable(path).count("b"), 1u);

    // A folder where a folder of the path must be: refused, nothing written.
    std::ofstream(dir_ / "file") << "x";
    EXPECT_FALSE(hu::WriteFileAtomically((dir_ / "file" / "r.txt").string(), std::string_view("{}"), &error));
}

TEST_F(RecordFiles, MissingTornOrForeignRecordsReadEmpty) {
    // In order: an object cut off after one complete entry, valid JSON that is no object, an empty
    // file, and bytes that are not UTF-8. The complete entry "a" is not rescued from the torn
    // text.
    const char* bodies[] = {R"({"a": ["aa", 1], "b": )", "[1, 2]", "", "\xff\xfe"};
    for (const char* body : bodies) {
        std::ofstream(dir_ / "r.txt", std::ios::binary | std::ios::trunc) << body;
        EXPECT_TRUE(hu::ReadRecordTable((dir_ / "r.txt").string()).empty()) << body;
        EXPECT_TRUE(hu::ReadFileTable((dir_ / "r.txt").string()).empty()) << body;
    }
    EXPECT_TRUE(hu::ReadRecordTable((dir_ / "none.txt").string()).empty());
}

TEST(HotUpdateSizes, MiBNeverBelowAHundredth) {
    EXPECT_FLOAT_EQ(hu::ToMiB(0), 0.01f);
    // 5000 / 1048576 is about 0.005, which is raised to 0.01.
    EXPECT_FLOAT_EQ(hu::ToMiB(5000), 0.01f);
    EXPECT_FLOAT_EQ(hu::ToMiB(3 * 1048576), 3.0f);
    // 2^63 / 2^20 is 2^43, about 8.8e12, so the largest size must come out without overflowing.
    EXPECT_GT(hu::ToMiB(std::numeric_limits<std::int64_t>::max()), 8e12f);
}

}  // namespace
