#include "support/Files.h"
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "support/ConsoleCapture.h"

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::FileUtils;
using testsupport::ConsoleCapture;

using testsupport::Slurp;
using testsupport::Put;
using testsupport::Tree;

namespace {

size_t CountType(const ConsoleCapture& capture, engine::LogType type) {
    size_t n = 0;
    for (const auto& l : capture.Lines()) n += l.type == type;
    return n;
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::MakeTempFolder("files");
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        Debugger::SetGameManagerExists(false);
    }
    std::string P(const std::string& rel) const { return (root_ / rel).string(); }

    fs::path root_;
};

}  // namespace

TEST_F(FileUtilsTest, ReadsOfAMissingFileAnswerNullAndLogOneError) {
    ConsoleCapture capture;
    EXPECT_EQ(FileUtils::Read(P("missing.txt")), std::nullopt);
    EXPECT_EQ(CountType(capture, engine::LogType::Error), 1u);
    EXPECT_EQ(FileUtils::ReadBytes(P("missing.bin")), std::nullopt);
    EXPECT_EQ(CountType(capture, engine::LogType::Error), 2u);
    std::vector<std::uint8_t> buffer(4);
    EXPECT_EQ(FileUtils::ReadBytes(P("missing.bin"), buffer, 0), 0);
    EXPECT_EQ(CountType(capture, engine::LogType::Error), 3u);
    EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST_F(FileUtilsTest, ReadDropsTheByteOrderMarkAndDecodesItsEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"plain", "h\xC3\xA9llo", "h\xC3\xA9llo"},
        {"utf8 mark", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
        {"utf16le", "\xFF\xFEh\0\xE9\0"s, "h\xC3\xA9"},
        {"utf16be", "\xFE\xFF\0h\0\xE9"s, "h\xC3\xA9"},
        {"utf16le pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},  // U+1F600
        {"utf32le", "\xFF\xFE\0\0h\0\0\0"s, "h"},
        {"utf32be", "\0\0\xFE\xFF\0\0\0h"s, "h"},
        {"mark only", "\xEF\xBB\xBF", ""},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        Put(P("t.txt"), c.bytes);
        EXPECT_EQ(FileUtils::Read(P("t.txt")), c.text) << c.name;
    }
}

TEST_F(FileUtilsTest, ReadBytesIntoAnArrayStopsWhenFullOrAtTheEnd) {
    Put(P("f.bin"), "abcdef");
    struct Case {
        size_t arraySize;
        int offset;
        int count;
        std::string filled;
    };
    const Case cases[] = {
        {10, 0, 6, std::string("abcdef\0\0\0\0", 10)},
        {4, 0, 4, "abcd"},
        {5, 2, 3, std::string("\0\0abc", 5)},
        {3, 3, 0, std::string(3, '\0')},
        {3, 4, 0, std::string(3, '\0')},  // offset past the array: an error, nothing read
        {3, -1, 0, std::string(3, '\0')},
    };
    for (const auto& c : cases) {
        ConsoleCapture capture;
        std::vector<std::uint8_t> array(c.arraySize, 0);
        EXPECT_EQ(FileUtils::ReadBytes(P("f.bin"), array, c.offset), c.count) << c.offset;
        EXPECT_EQ(std::string(array.begin(), array.end()), c.filled) << c.offset;
        EXPECT_EQ(CountType(capture, engine::LogType::Error), (c.offset < 0 || c.offset > 3) ? 1u : 0u) << c.offset;
    }
}

TEST_F(FileUtilsTest, WriteModes) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        int mode;
        bool ok;
        std::optional<std::string> after;
    };
    const std::string data = "new";
    const Case cases[] = {
        {"create new", std::nullopt, 1, true, "new"},
        {"create new over a file", "old content", 1, false, "old content"},
        {"create truncates, no stale tail", "old content", 2, true, "new"},
        {"create on missing", std::nullopt, 2, true, "new"},
        {"open keeps the tail", "old content", 3, true, "new content"},
        {"open needs the file", std::nullopt, 3, false, std::nullopt},
        {"open or create keeps the tail", "old content", 4, true, "new content"},
        {"open or create on missing", std::nullopt, 4, true, "new"},
        {"truncate", "old content", 5, true, "new"},
        {"truncate needs the file", std::nullopt, 5, false, std::nullopt},
        {"append", "old", 6, true, "oldnew"},
        {"append creates", std::nullopt, 6, true, "new"},
        {"unknown mode", "old", 7, false, "old"},
    };
    for (const auto& c : cases) {
        fs::path file = P("w.txt");
        fs::remove(file);
        if (c.before) Put(file, *c.before);
        ConsoleCapture capture;
        EXPECT_EQ(FileUtils::Write(file.string(), std::optional<std::string_view>(data), c.mode), c.ok) << c.name;
        EXPECT_EQ(CountType(capture, engine::LogType::Warning), c.ok ? 0u : 1u) << c.name;
        EXPECT_EQ(fs::exists(file), c.after.has_value()) << c.name;
        if (c.after) {
            EXPECT_EQ(Slurp(file), *c.after) << c.name;
        }
    }
}

TEST_F(FileUtilsTest, WriteMakesMissingFoldersAndRefusesNullOrBlockedPaths) {
    EXPECT_TRUE(FileUtils::Write(P("a/b/one.txt"), std::optional<std::string_view>("x"), FileUtils::Create));
    EXPECT_EQ(Slurp(P("a/b/one.txt")), "x");

    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255};
    EXPECT_TRUE(FileUtils::Write(P("bytes.bin"), bytes, FileUtils::Create));
    EXPECT_EQ(Slurp(P("bytes.bin")), std::string("\0\1\2\xFF", 4));

    EXPECT_FALSE(FileUtils::Write(P("null.txt"), std::optional<std::string_view>(), FileUtils::Create));
    EXPECT_FALSE(FileUtils::Write(P("null.bin"), std::optional<std::span<const std::uint8_t>>(), FileUtils::Create));
    EXPECT_FALSE(fs::exists(P("null.txt")) || fs::exists(P("null.bin")));

    // A file where a folder must go.
    Put(P("blocker"), "file");
    ConsoleCapture capture;
    EXPECT_FALSE(FileUtils::Write(P("blocker/inner/x.txt"), std::optional<std::string_view>("x"), FileUtils::Create));
    EXPECT_FALSE(FileUtils::MakeSureDirExist(P("blocker")));
    EXPECT_EQ(CountType(capture, engine::LogType::Warning), 2u);
    EXPECT_TRUE(FileUtils::MakeSureDirExist(P("m/n/o")));
    EXPECT_TRUE(fs::is_directory(P("m/n/o")));
}

TEST_F(FileUtilsTest, CopyDirectoryCopiesTheTreeAndReportsNewPaths) {
    Put(P("src/top.txt"), "top");
    Put(P("src/sub/inner.txt"), "inner");
    Put(P("src/sub/deeper/deep.bin"), std::string("\0deep", 5));
    fs::create_directories(P("src/empty"));
    Put(P("dst/top.txt"), "an older and longer copy");

    // The same target paths whether or not the folders end in a separator.
    for (const char* slash : {"", "/"}) {
        std::vector<std::string> processed;
        ASSERT_TRUE(FileUtils::CopyDirectory(P("src") + slash, P("dst") + slash, {}, [&](const std::string& p) {
            processed.push_back(fs::path(p).lexically_normal().string());
            return false;
        }));
        EXPECT_EQ(Tree(root_ / "dst"), Tree(root_ / "src")) << slash;
        std::sort(processed.begin(), processed.end());
        EXPECT_EQ(processed, (std::vector<std::string>{P("dst/sub/deeper/deep.bin"), P("dst/sub/inner.txt"), P("dst/top.txt")}));
    }
    EXPECT_EQ(Tree(root_ / "src").size(), 6u);  // the source is unchanged
}

TEST_F(FileUtilsTest, CopyFilters) {
    Put(P("src/keep.txt"), "k");
    Put(P("src/skip.log"), "s");
    Put(P("src/cache/c.txt"), "c");
    Put(P("src/data/d.txt"), "d");

    // Rejecting the source copies nothing.
    EXPECT_FALSE(FileUtils::CopyDirectory(P("src"), P("none"), [](const std::string&) { return false; }));
    EXPECT_FALSE(fs::exists(P("none")));
    EXPECT_FALSE(FileUtils::CopyDirectory(P("missing"), P("none")));

    // A rejected file or subfolder is left out; its siblings are still copied.
    auto filter = [](const std::string& p) {
        auto name = fs::path(p).filename().string();
        return name != "skip.log" && name != "cache";
    };
    EXPECT_TRUE(FileUtils::CopyDirectory(P("src"), P("dst"), filter));
    EXPECT_EQ(Tree(root_ / "dst"), (std::map<std::string, std::string>{{"data", "<dir>"}, {"data/d.txt", "d"}, {"keep.txt", "k"}}));

    // CopyFiles takes the top level only.
    EXPECT_TRUE(FileUtils::CopyFiles(P("src"), P("flat")));
    EXPECT_EQ(Tree(root_ / "flat"), (std::map<std::string, std::string>{{"keep.txt", "k"}, {"skip.log", "s"}}));
    ConsoleCapture capture;
    EXPECT_FALSE(FileUtils::CopyFiles(P("missing"), P("flat2")));
    EXPECT_EQ(CountType(capture, engine::LogType::Warning), 1u);
}

TEST_F(FileUtilsTest, MoveDirectoryReplacesTargetsAndLeavesEmptiedFolders) {
    Put(P("src/a.txt"), "a-new");
    Put(P("src/sub/b.txt"), "b-new");
    Put(P("dst/a.txt"), "a-old and longer");
    Put(P("dst/other.txt"), "untouched");
    std::vector<std::string> processed;
    ASSERT_TRUE(FileUtils::MoveDirectory(P("src"), P("dst"), {}, [&](const std::string& p) {
        processed.push_back(p);
        return true;
    }));
    EXPECT_EQ(Tree(root_ / "dst"), (std::map<std::string, std::string>{
                                       {"a.txt", "a-new"}, {"other.txt", "untouched"}, {"sub", "<dir>"}, {"sub/b.txt", "b-new"}}));
    EXPECT_EQ(Tree(root_ / "src"), (std::map<std::string, std::string>{{"sub", "<dir>"}}));
    EXPECT_EQ(processed.size(), 2u);
}

TEST_F(FileUtilsTest, AFailedMoveKeepsBothCopies) {
    Put(P("src/a.txt"), "source");
    fs::create_directories(P("dst/a.txt/occupied"));  // a folder in the file's place cannot be replaced
    ConsoleCapture capture;
    EXPECT_FALSE(FileUtils::MoveFiles(P("src"), P("dst")));
    EXPECT_EQ(CountType(capture, engine::LogType::Warning), 1u);
    EXPECT_EQ(Slurp(P("src/a.txt")), "source");
    EXPECT_TRUE(fs::is_directory(P("dst/a.txt/occupied")));
}

TEST_F(FileUtilsTest, MovesAcrossFileSystemsReplaceTheTarget) {
    fs::path shm = "/dev/shm";
    struct stat a {}, b {};
    if (stat(shm.c_str(), &a) != 0 || stat(root_.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    std::string pattern = (shm / "vossa-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path other = pattern;
    Put(other / "a.txt", "from another file system");
    Put(P("dst/a.txt"), "old");
    EXPECT_TRUE(FileUtils::MoveFiles(other.string(), P("dst")));
    EXPECT_EQ(Slurp(P("dst/a.txt")), "from another file system");
    EXPECT_FALSE(fs::exists(other / "a.txt"));
    EXPECT_EQ(Tree(root_ / "dst").size(), 1u);  // no temporary left behind

    Put(other / "b.txt", "b");
    EXPECT_TRUE(FileUtils::RenameFile((other / "b.txt").string(), P("dst/a.txt")));
    EXPECT_EQ(Slurp(P("dst/a.txt")), "b");
    fs::remove_all(other);
}

TEST_F(FileUtilsTest, RenameFile) {
    Put(P("old.txt"), "old");
    Put(P("src.txt"), "src");
    EXPECT_TRUE(FileUtils::RenameFile(P("missing.txt"), P("old.txt")));
    EXPECT_EQ(Slurp(P("old.txt")), "old");  // a missing source changes nothing

    EXPECT_TRUE(FileUtils::RenameFile(P("src.txt"), P("old.txt")));
    EXPECT_EQ(Slurp(P("old.txt")), "src");
    EXPECT_FALSE(fs::exists(P("src.txt")));

    Put(P("x.txt"), "x");
    fs::create_directories(P("folder/inside"));
    EXPECT_THROW(FileUtils::RenameFile(P("x.txt"), P("folder")), fs::filesystem_error);
    EXPECT_EQ(Slurp(P("x.txt")), "x");
}

TEST_F(FileUtilsTest, RenameFilesReplacesTheNameAtEveryLevel) {
    Put(P("d/a.tmp"), "1");
    Put(P("d/sub/b.tmp"), "2");
    Put(P("d/sub/c.tmp.tmp"), "3");
    Put(P("d/locked/e.tmp"), "4");
    Put(P("d/keep.txt"), "5");
    auto filter = [](const std::string& p) { return fs::path(p).filename() != "locked"; };
    FileUtils::RenameFiles(P("d"), ".tmp", ".bin", filter);
    EXPECT_EQ(Tree(root_ / "d"), (std::map<std::string, std::string>{{"a.bin", "1"},
                                                                     {"keep.txt", "5"},
                                                                     {"locked", "<dir>"},
                                                                     {"locked/e.tmp", "4"},
                                                                     {"sub", "<dir>"},
                                                                     {"sub/b.bin", "2"},
                                                                     {"sub/c.bin.bin", "3"}}));
    EXPECT_NO_THROW(FileUtils::RenameFiles(P("missing"), "a", "b", filter));
    EXPECT_THROW(FileUtils::RenameFiles(P("d"), "a", "b", {}), std::invalid_argument);
    EXPECT_THROW(FileUtils::RenameFiles(P("d"), "", "b", filter), std::invalid_argument);
}

TEST_F(FileUtilsTest, ClearDirectoryEmptiesWithoutFollowingLinks) {
    Put(P("outside/precious.txt"), "keep me");
    Put(P("d/readonly.txt"), "r");
    fs::permissions(P("d/readonly.txt"), fs::perms::owner_read);
    Put(P("d/sub/deeper/x.txt"), "x");
    fs::create_symlink(root_ / "outside", P("d/link-to-dir"));
    fs::create_symlink(root_ / "outside/precious.txt", P("d/sub/link-to-file"));
    fs::permissions(P("outside/precious.txt"), fs::perms::owner_read);

    Debugger::SetGameManagerExists(true);  // the line is printed even without full logging
    ConsoleCapture capture;
    EXPECT_TRUE(FileUtils::ClearDirectory(P("d")));
    EXPECT_TRUE(fs::is_directory(P("d")));
    EXPECT_TRUE(fs::is_empty(P("d")));
    EXPECT_EQ(Slurp(P("outside/precious.txt")), "keep me");
    // The link's target kept its permissions: clearing never reached through the link.
    EXPECT_EQ(fs::status(P("outside/precious.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_TRUE(capture.Contains("ClearDirectory dir:" + P("d")));

    EXPECT_FALSE(FileUtils::ClearDirectory(P("missing")));
}

TEST_F(FileUtilsTest, ClearingALinkRemovesTheLinkOnly) {
    Put(P("outside/keep.txt"), "keep");
    Put(P("outside/sub/deep.txt"), "deep");
    const auto before = Tree(root_ / "outside");
    for (const char* slash : {"", "/"}) {
        fs::create_directory_symlink(root_ / "outside", P("link"));
        EXPECT_TRUE(FileUtils::ClearDirectory(P("link") + slash)) << slash;
        EXPECT_FALSE(fs::exists(fs::symlink_status(P("link")))) << slash;
        EXPECT_EQ(Tree(root_ / "outside"), before) << slash;
    }
}

TEST_F(FileUtilsTest, CopiesAndMovesNeverWriteThroughALinkInTheDestination) {
    using Transfer = bool (*)(const std::string&, const std::string&, const FileUtils::FilterFunc&, const FileUtils::FilterFunc&);
    struct Case {
        const char* name;
        Transfer transfer;
        const char* link;        // below dst
        const char* linkTarget;  // below the test's folder
        bool ok;                 // true: the link was replaced by the source's file
    };
    const Case cases[] = {
        {"copy over a file link", FileUtils::CopyFiles, "a.txt", "outside/secret.txt", true},
        {"move over a file link", FileUtils::MoveFiles, "a.txt", "outside/secret.txt", true},
        {"tree copy over a file link below", FileUtils::CopyDirectory, "sub/a.txt", "outside/secret.txt", true},
        {"tree copy into a folder link", FileUtils::CopyDirectory, "sub", "outside", false},
        {"tree move into a folder link", FileUtils::MoveDirectory, "sub", "outside", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* d : {"src", "dst", "outside"}) fs::remove_all(P(d));
        Put(P("src/a.txt"), "a.txt");
        Put(P("src/sub/a.txt"), "sub/a.txt");
        Put(P("outside/secret.txt"), "secret");
        fs::create_directories(fs::path(P("dst")) / fs::path(c.link).parent_path());
        fs::create_symlink(root_ / c.linkTarget, fs::path(P("dst")) / c.link);
        const auto outside = Tree(root_ / "outside");

        ConsoleCapture capture;
        EXPECT_EQ(c.transfer(P("src"), P("dst"), {}, {}), c.ok);
        EXPECT_EQ(Tree(root_ / "outside"), outside);
        const fs::path link = fs::path(P("dst")) / c.link;
        if (c.ok) {
            EXPECT_FALSE(fs::is_symlink(link));
            EXPECT_EQ(Slurp(link), c.link);
        } else {
            EXPECT_TRUE(fs::is_symlink(link));
            EXPECT_EQ(Slurp(P("src/sub/a.txt")), "sub/a.txt");  // a refused move keeps its source
            EXPECT_EQ(CountType(capture, engine::LogType::Warning), 1u);
        }
    }
}

TEST_F(FileUtilsTest, CheckDirectoryReadonlyGivesWriteBackToMatchingFiles) {
    Put(P("d/a.dat"), "a");
    Put(P("d/sub/b.dat"), "b");
    Put(P("d/c.txt"), "c");
    for (const char* f : {"d/a.dat", "d/sub/b.dat", "d/c.txt"}) fs::permissions(P(f), fs::perms::owner_read);
    FileUtils::CheckDirectoryReadonly(P("d"), "*.dat");
    auto writable = [&](const char* f) { return (fs::status(P(f)).permissions() & fs::perms::owner_write) != fs::perms::none; };
    EXPECT_TRUE(writable("d/a.dat"));
    EXPECT_TRUE(writable("d/sub/b.dat"));
    EXPECT_FALSE(writable("d/c.txt"));
    EXPECT_NO_THROW(FileUtils::CheckDirectoryReadonly(P("missing"), "*"));
}

TEST_F(FileUtilsTest, ExistenceSizeAndDeletion) {
    Put(P("f.txt"), "12345");
    fs::create_directories(P("dir/inner"));
    Put(P("dir/inner/x"), "x");
    EXPECT_TRUE(FileUtils::FileExists(P("f.txt")));
    EXPECT_FALSE(FileUtils::FileExists(P("dir")));
    EXPECT_TRUE(FileUtils::DirectoryExists(P("dir")));
    EXPECT_TRUE(FileUtils::IsDir(P("dir")));
    EXPECT_FALSE(FileUtils::DirectoryExists(P("f.txt")));
    EXPECT_EQ(FileUtils::GetFileSizeBytes(P("f.txt")), 5);
    EXPECT_EQ(FileUtils::GetFileSizeBytes(P("missing")), -1);
    EXPECT_EQ(FileUtils::GetFileSizeBytes(P("dir")), -1);

    EXPECT_TRUE(FileUtils::DeleteFile(P("missing")));
    EXPECT_TRUE(FileUtils::DeleteFile(P("dir")));  // not a file: left alone
    EXPECT_TRUE(fs::exists(P("dir")));
    EXPECT_TRUE(FileUtils::DeleteFile(P("f.txt")));
    EXPECT_FALSE(fs::exists(P("f.txt")));
    EXPECT_TRUE(FileUtils::DeleteDirectory(P("dir")));
    EXPECT_FALSE(fs::exists(P("dir")));
    EXPECT_TRUE(FileUtils::DeleteDirectory(P("dir")));
}

TEST_F(FileUtilsTest, GetAllFilesMatchesNamePatterns) {
    for (const char* f : {"a.txt", "b.TXT", "c.txt.bak", "noext", "sub/d.txt", "sub/deep/e.txt", "sub/f.png"}) Put(P(f), f);
    struct Case {
        const char* filter;
        int option;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.txt", 0, {"a.txt"}},
        {"*.txt", 1, {"a.txt", "sub/d.txt", "sub/deep/e.txt"}},
        {"*", 0, {"a.txt", "b.TXT", "c.txt.bak", "noext"}},
        {"*.*", 0, {"a.txt", "b.TXT", "c.txt.bak", "noext"}},
        {"?.txt*", 0, {"a.txt", "c.txt.bak"}},
        {"*e*", 1, {"noext", "sub/deep/e.txt"}},
        {"none", 1, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const auto& n : c.names) expected.push_back(P(n));
        EXPECT_EQ(FileUtils::GetAllFiles(root_.string(), c.filter, c.option), expected) << c.filter << " " << c.option;
    }
    EXPECT_THROW(FileUtils::GetAllFiles(P("missing"), "*", 0), fs::filesystem_error);
}

TEST_F(FileUtilsTest, WriteLogKeepsNothing) { EXPECT_FALSE(FileUtils::WriteLog("line", 2)); }
