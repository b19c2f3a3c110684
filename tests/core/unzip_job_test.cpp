/*
 * Runs UnzipJob on real archives and checks what lands on disk. The archives come from the zip
 * tool run on a source tree below root_, or from Python scripts that write unusual ones. RunToEnd
 * starts the job, polls Update and answers the result code. Tree turns a folder into a map of its
 * contents, subfolders and links, so one comparison shows whether anything was added, lost or
 * changed. For refused or damaged archives that comparison has to show an untouched target.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#include "core/MD5Helper.h"
#include "core/UnzipJob.h"
#include "platform/engine/Console.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "support/Peers.h"

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::UnzipJob;
using testsupport::ConsoleCapture;
using namespace std::chrono_literals;

using testsupport::Slurp;
using testsupport::Put;

namespace {

// Single quotes keep the shell from splitting or expanding the path, on condition that the path
// holds no single quote itself.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

fs::path Fixture(const char* script) { return fs::path(VOSSA_SOURCE_DIR) / "tests/fixtures/unzip" / script; }

// The hash tells apart files of equal size. An empty file gives "0 " and the MD5 of no bytes,
// which differs from an empty string.
std::string Entry(const std::string& content) {
    return std::to_string(content.size()) + " " + Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(std::string_view(content));
}

// Relative path -> size and MD5 of the content ("<dir>" for folders, "-> target" for links) of
// everything below root.
std::map<std::string, std::string> Tree(const fs::path& root) {
    return testsupport::Tree(root, [](const fs::path& file) { return Entry(Slurp(file)); });
}

// Polls the job as the pack flows do, checking that the counters only move forward.
int RunToEnd(UnzipJob& job) {
    job.Start();
    std::int64_t last = 0;
    int lastEntries = 0;
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!job.Update()) {
        std::int64_t now = job.Progress2();
        EXPECT_GE(now, last);
        // The order of the reads matters: TotalBytes starts at 1 and gets its real value while the
        // worker runs, so reading it after Progress2 keeps the limit from being older than the
        // count.
        EXPECT_LE(now, std::max<std::int64_t>(job.TotalBytes(), 1));
        last = now;
        int entries = job.Progress();
        EXPECT_GE(entries, lastEntries);
        lastEntries = entries;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "unzip job did not finish";
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    return job.UnzipResult();
}

class UnzipJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = testsupport::MakeTempFolder("unzip");
        // A fatal failure in SetUp skips the test body, so no test writes to paths built on an
        // empty root_.
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Nested folders, an empty file and an empty folder, compressible and incompressible data,
    // files larger than one read of the extractor. Answers the total size.
    std::int64_t MakeSourceTree(const fs::path& src) {
        // The C++ standard fixes the output of mt19937, so seed 5 gives the same hardly
        // compressible bytes in every run.
        std::mt19937 rng(5);
        std::string random(1'500'000, '\0');
        for (auto& c : random) c = static_cast<char>(rng());
        std::string text;
        while (text.size() < 3'000'000) text += "a line of resource text that compresses well\n";
        Put(src / "top.txt", "top level");
        Put(src / "empty.txt", "");
        Put(src / "a/text.txt", text);
        Put(src / "a/b/c/deep.bin", random);
        Put(src / "a/b/with space.txt", "spaced");
        fs::create_directories(src / "emptydir");
        // 9 for "top level", 0 for the empty file, then the two large files and 6 for "spaced".
        // The 45-byte line is repeated until the text reaches 3,000,000, which takes 66,667 lines
        // or 3,000,015 bytes, so the total is 4,500,030. A change to the files above has to be
        // carried over to this sum.
        return 9 + 0 + static_cast<std::int64_t>(text.size() + random.size()) + 6;
    }

    fs::path root_;
};

}  // namespace

TEST_F(UnzipJobTest, ExtractsLikeTheUnzipTool) {
    const fs::path src = root_ / "src";
    const std::int64_t total = MakeSourceTree(src);
    struct Case {
        const char* name;
        const char* zipFlags;
    };
    const Case cases[] = {
        {"deflate", ""},
        {"stored", "-0"},
        {"level 9", "-9"},
        {"zip64", "-fz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path zip = root_ / (std::string(c.name) + ".zip");
        fs::path ours = root_ / "ours" / c.name;
        fs::path theirs = root_ / "theirs" / c.name;
        Shell("cd " + Quote(src) + " && zip -q -r " + c.zipFlags + " " + Quote(zip) + " .");
        fs::create_directories(theirs);
        Shell("unzip -qo " + Quote(zip) + " -d " + Quote(theirs));

        UnzipJob job(zip.string(), ours.string());
        EXPECT_EQ(RunToEnd(job), UnzipJob::kSucceeded);
        // The total counts uncompressed bytes, so it is the same 4,500,030 for all four ways of
        // packing.
        EXPECT_EQ(job.TotalBytes(), total);
        EXPECT_EQ(job.Progress2(), total);
        EXPECT_EQ(std::to_string(job.Progress()), testsupport::RunCommand("unzip -Z1 " + Quote(zip) + " | wc -l"));
        auto tree = Tree(ours);
        EXPECT_EQ(tree, Tree(theirs));
        EXPECT_EQ(tree.count("emptydir"), 1u);
        // If the file were missing, [] would add an empty string, which is not equal to Entry("")
        // and so still fails the check.
        EXPECT_EQ(tree["empty.txt"], Entry(""));
        job.Abort();
    }
}

TEST_F(UnzipJobTest, ExtractingAgainOverwritesEarlierFiles) {
    const fs::path src = root_ / "src";
    Put(src / "f.txt", "short");
    fs::path zip = root_ / "x.zip";
    Shell("cd " + Quote(src) + " && zip -q -r " + Quote(zip) + " .");
    fs::path out = root_ / "out";
    Put(out / "f.txt", "a much longer earlier version");
    Put(out / "other.txt", "kept");
    UnzipJob job(zip.string(), out.string());
    EXPECT_EQ(RunToEnd(job), UnzipJob::kSucceeded);
    // The old text has 29 characters and the new one 5, so a file written over without being cut
    // would keep a tail of 24.
    EXPECT_EQ(Slurp(out / "f.txt"), "short");
    EXPECT_EQ(Slurp(out / "other.txt"), "kept");
}

TEST_F(UnzipJobTest, AnInvalidArchiveGivesMinus66AndLeavesTheFolderAlone) {
    const fs::path src = root_ / "src";
    MakeSourceTree(src);
    fs::path good = root_ / "good.zip";
    Shell("cd " + Quote(src) + " && zip -q -r " + Quote(good) + " .");
    const std::string bytes = Slurp(good);

    struct Case {
        const char* name;
        std::optional<std::string> content;  // nullopt: no file at all
        bool folderExists;
    };
    // A zip's directory sits at its end, so half an archive has lost it, and a missing last byte
    // already cuts into the closing record.
    const Case cases[] = {
        {"truncated to half", bytes.substr(0, bytes.size() / 2), false},
        {"truncated by one byte", bytes.substr(0, bytes.size() - 1), true},
        {"not a zip", std::string("this is plain text, not an archive"), true},
        {"empty file", std::string(), false},
        {"missing", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path zip = root_ / "bad.zip";
        fs::remove(zip);
        // Asks whether there is a value, not whether it is empty: the empty string writes a file
        // of no bytes, while nullopt leaves nothing there after the remove above.
        if (c.content) Put(zip, *c.content);
        fs::path out = root_ / "out";
        fs::remove_all(out);
        if (c.folderExists) Put(out / "existing.txt", "before");
        const auto before = Tree(out);

        ConsoleCapture capture;
        UnzipJob job(zip.string(), out.string());
        EXPECT_EQ(RunToEnd(job), UnzipJob::kInvalidArchive);
        EXPECT_TRUE(job.IsDone());
        EXPECT_EQ(job.TotalBytes(), 1);
        EXPECT_EQ(fs::exists(out), c.folderExists);
        EXPECT_EQ(Tree(out), before);
        bool warned = false;
        for (const auto& l : capture.Lines()) warned |= l.type == engine::LogType::Warning && l.text.ends_with("zip is invalid");
        EXPECT_TRUE(warned);
    }
}

TEST_F(UnzipJobTest, EntriesThatLeaveTheFolderFailTheJobAndWriteNothing) {
    const char* kinds[] = {"dotdot", "nested-dotdot", "backslash-dotdot", "absolute", "symlink"};
    const fs::path script = Fixture("make_unsafe_zip.py");
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        fs::path zip = root_ / (std::string(kind) + ".zip");
        Shell("/usr/bin/python3 " + Quote(script) + " " + Quote(zip) + " " + kind);
        // The target sits two levels down so that "../" lands in a folder the test watches.
        fs::path watched = root_ / "watched";
        fs::path out = watched / "target";
        fs::remove_all(watched);
        fs::create_directories(watched);

        UnzipJob job(zip.string(), out.string());
        int result = RunToEnd(job);
        EXPECT_LT(result, 0);
        EXPECT_NE(result, UnzipJob::kInvalidArchive);
        EXPECT_EQ(result, UnzipJob::kUnsafeEntry);
        // Even an empty target would show up here as a folder, so nothing of it may remain once
        // the job has ended.
        EXPECT_EQ(Tree(watched), (std::map<std::string, std::string>{}));
        // Two levels above the target, outside what Tree(watched) sees.
        EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
        EXPECT_FALSE(fs::exists("/vossa-unzip-absolute-escape.txt"));
    }
}

TEST_F(UnzipJobTest, ASymbolicLinkMadeByTheZipToolIsRefused) {
    const fs::path src = root_ / "src";
    Put(root_ / "outside/secret.txt", "outside");
    Put(src / "ok.txt", "ok");
    fs::create_directory_symlink(root_ / "outside", src / "link");
    fs::path zip = root_ / "links.zip";
    // With -y the link itself is stored; without it zip would follow the link and pack secret.txt
    // as an ordinary file.
    Shell("cd " + Quote(src) + " && zip -q -r -y " + Quote(zip) + " .");
    fs::path out = root_ / "out";
    UnzipJob job(zip.string(), out.string());
    EXPECT_EQ(RunToEnd(job), UnzipJob::kUnsafeEntry);
    // The entry ok.txt is sound, yet one refused entry is enough to keep it from being written as
    // well.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(UnzipJobTest, ADamagedEntryGivesMinus66AndLeavesTheTargetAsItWas) {
    const char* kinds[] = {"crc", "deflate", "size-short", "size-long"};
    for (const char* kind : kinds) {
        fs::path zip = root_ / (std::string(kind) + ".zip");
        Shell("/usr/bin/python3 " + Quote(Fixture("make_damaged_zip.py")) + " " + Quote(zip) + " " + kind);
        for (bool targetExists : {true, false}) {
            SCOPED_TRACE(std::string(kind) + (targetExists ? ", over older files" : ", no target yet"));
            // The target's parent is watched too: nothing may be left beside the target either.
            fs::path watched = root_ / "watched";
            fs::path out = watched / "target";
            fs::remove_all(watched);
            fs::create_directories(watched);
            if (targetExists) {
                Put(out / "a.txt", "old a");
                Put(out / "sub/b.txt", "old b");
                Put(out / "kept.txt", "kept");
            }
            const auto before = Tree(watched);

            UnzipJob job(zip.string(), out.string());
            EXPECT_EQ(RunToEnd(job), UnzipJob::kInvalidArchive);
            EXPECT_EQ(job.Progress(), 2);  // the sound entries before the damaged one
            // Two entries were already counted by now, so their data must not stay in the target:
            // older files come out unchanged, and a target that did not exist still does not.
            EXPECT_EQ(Tree(watched), before);
        }
    }
}

TEST_F(UnzipJobTest, ALinkInTheTargetIsNeverFollowed) {
    struct Case {
        const char* name;
        const char* link;        // below the target
        const char* linkTarget;  // below the test's folder
        const char* entry;       // the archive's entry besides a sound "ok.txt"
        int result;
    };
    // What decides is the link's place. A folder link on the way to the entry would send
    // linkdir/x.txt to outside/x.txt, so the job is refused; a link standing where the file itself
    // goes is merely replaced.
    const Case cases[] = {
        {"folder link on the entry's way", "linkdir", "outside", "linkdir/x.txt", UnzipJob::kUnsafeEntry},
        {"folder link deeper down", "a/linkdir", "outside", "a/linkdir/b/x.txt", UnzipJob::kUnsafeEntry},
        {"folder link where the archive has a folder", "linkdir", "outside", "linkdir/", UnzipJob::kUnsafeEntry},
        {"file link in the entry's place", "f.txt", "outside/secret.txt", "f.txt", UnzipJob::kSucceeded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = root_ / "case";
        fs::remove_all(base);
        Put(base / "outside/secret.txt", "secret");
        const fs::path src = base / "src";
        Put(src / "ok.txt", "ok");
        if (std::string_view(c.entry).ends_with('/')) {
            fs::create_directories(src / c.entry);
        } else {
            Put(src / c.entry, "from the archive");
        }
        const fs::path zip = base / "x.zip";
        Shell("cd " + Quote(src) + " && zip -q -r " + Quote(zip) + " .");
        const fs::path out = base / "target";
        Put(out / "other.txt", "other");
        fs::create_directories((out / c.link).parent_path());
        fs::create_symlink(base / c.linkTarget, out / c.link);
        const auto outsideBefore = Tree(base / "outside");
        // Taken with the link in place, so the later comparison also proves that the link is still
        // there and that ok.txt did not arrive.
        const auto targetBefore = Tree(out);

        UnzipJob job(zip.string(), out.string());
        EXPECT_EQ(RunToEnd(job), c.result);
        EXPECT_EQ(Tree(base / "outside"), outsideBefore);
        if (c.result == UnzipJob::kSucceeded) {
            // The link itself is replaced; what it pointed at is not touched.
            EXPECT_FALSE(fs::is_symlink(out / c.link));
            EXPECT_EQ(Slurp(out / c.link), "from the archive");
            EXPECT_EQ(Slurp(out / "ok.txt"), "ok");
        } else {
            EXPECT_EQ(Tree(out), targetBefore);
        }
    }
}

TEST_F(UnzipJobTest, CountersBeforeTheJobRuns) {
    UnzipJob job((root_ / "none.zip").string(), (root_ / "out").string());
    // Starting at 1, the total can serve as a divisor before the archive is read: 0 of 1 is simply
    // no progress. An invalid archive leaves it at 1.
    EXPECT_EQ(job.TotalBytes(), 1);
    EXPECT_EQ(job.Progress2(), 0);
    EXPECT_EQ(job.Progress(), 0);
    EXPECT_EQ(job.UnzipResult(), 0);
    EXPECT_FALSE(job.IsDone());
    EXPECT_FALSE(job.Update());
}

TEST_F(UnzipJobTest, DestroyingARunningJobWaitsForItsWorker) {
    const fs::path src = root_ / "src";
    MakeSourceTree(src);
    fs::path zip = root_ / "x.zip";
    Shell("cd " + Quote(src) + " && zip -q -r -9 " + Quote(zip) + " .");

    // Tells the worker, which waits in its "begin to decompress" log line, that destruction began.
    struct ProbedJob : UnzipJob {
        ProbedJob(const fs::path& zip, const fs::path& out, std::atomic<bool>* destroying)
            : UnzipJob(zip.string(), out.string()), destroying_(destroying) {}
        // Runs before the base destructors, which are where the wait for the worker takes place.
        // That order is essential: the worker spins until it sees the flag, so setting it after
        // the wait would leave both sides waiting for each other. The flag is a local of the test,
        // so the worker can read it while the job is being taken apart.
        ~ProbedJob() override { destroying_->store(true); }
        std::atomic<bool>* destroying_;
    };
    for (bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst ? "aborted, then destroyed" : "destroyed");
        std::atomic<bool> destroying{false}, held{false}, resultLogged{false};
        const int sink = engine::Console::AddSink([&](engine::LogType, std::string_view text) {
            if (text.find("begin to decompress zip") != std::string_view::npos) {
                held = true;
                while (!destroying) std::this_thread::yield();
            }
            // The worker's last act, after it has tidied up.
            if (text.find("decompress result") != std::string_view::npos) resultLogged = true;
        });
        auto job = std::make_unique<ProbedJob>(zip, root_ / "out", &destroying);
        job->Start();
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!held && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        // If the log line did not come in time, the test still goes on to the destruction, which
        // sets the flag that a late worker would wait for.
        EXPECT_TRUE(held);
        EXPECT_FALSE(job->IsDone());
        if (abortFirst) job->Abort();
        job.reset();
        // Checked right after reset with no wait of its own, so it relies on the destructor having
        // let the worker finish first.
        EXPECT_TRUE(resultLogged);
        // The sink refers to the flags above, so it has to go before they leave scope.
        engine::Console::RemoveSink(sink);
        fs::remove_all(root_ / "out");
    }
}

TEST_F(UnzipJobTest, ADestinationThatCannotBeWrittenFailsWithAWriteError) {
    const fs::path src = root_ / "src";
    Put(src / "a/f.txt", "f");
    fs::path zip = root_ / "x.zip";
    Shell("cd " + Quote(src) + " && zip -q -r " + Quote(zip) + " .");
    struct Case {
        const char* name;
        fs::path out;
        fs::path blocker;  // a file where the extraction needs a folder
    };
    // The archive holds a/f.txt: the first blocker takes the place of the target folder, the
    // second that of its subfolder a.
    const Case cases[] = {
        {"destination is a file", root_ / "out1", root_ / "out1"},
        {"entry folder is a file", root_ / "out2", root_ / "out2/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.blocker, "in the way");
        UnzipJob job(zip.string(), c.out.string());
        EXPECT_EQ(RunToEnd(job), UnzipJob::kWriteFailed);
        EXPECT_EQ(Slurp(c.blocker), "in the way");
    }
}
