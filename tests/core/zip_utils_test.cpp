// The zip toolkit against the outside tools: archives it writes are checked by unzip -t, zipinfo and
// Python's zipfile; archives written by zip (with -P too) are read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/FileUtils.h"
#include "core/MD5Helper.h"
#include "core/UnzipUtil.h"
#include "core/ZipUtils.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::FileUtils;
using Com::Vossa::Framework::Utils::MD5Helper;
using Com::Vossa::Framework::Utils::UnzipUtil;
using Com::Vossa::Framework::Utils::ZipUtils;
using testsupport::ConsoleCapture;
using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempFolder;

namespace {

// Packs and unpacks a small folder tree with the toolkit and compares the results with what
// command-line tools and Python scripts report. Outside commands run through one shell helper that
// returns status and text; archives and folders are turned into maps of name to content, so one
// comparison catches missing, extra and altered entries alike. Two recorder callbacks keep the
// order of the calls and can refuse entries. Console capture starts before the call whose messages
// are checked. Scratch files for commands are named by process id, so within one process commands
// must run one after another.
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The command's exit status and everything it printed.
int Sh(const std::string& command, std::string* output = nullptr) {
    // The same name serves every call of this process: each run overwrites the file and removes it
    // at the end.
    const std::string file = fs::temp_directory_path() / ("vossa-zip-out-" + std::to_string(::getpid()));
    // The redirection binds to the last command of a chain or pipe: in "cd x && zip ..." it is
    // zip's output that is kept. The value is the raw wait status, not the exit code (an exit with
    // 1 reads as 256 on Linux), so callers compare it with 0 and nothing else.
    const int status = std::system((command + " > '" + file + "' 2>&1").c_str());
    if (output) *output = Slurp(file);
    fs::remove(file);
    return status;
}

// Runs a Python script with its arguments.
int Python(const std::string& script, const std::string& args, std::string* output = nullptr) {
    // Going through a file spares the script from shell quoting; its own quotes and newlines would
    // otherwise clash with those of the command line.
    const fs::path file = fs::temp_directory_path() / ("vossa-zip-py-" + std::to_string(::getpid()) + ".py");
    Put(file, script);
    const int status = Sh("/usr/bin/python3 " + Q(file) + " " + args, output);
    fs::remove(file);
    return status;
}

// Name -> content of a Python zipfile reading of the archive (folders as "<dir>"), after its own
// CRC check of every entry.
std::map<std::string, std::string> PythonRead(const fs::path& zip, const std::string& password = "") {
    // An empty password argument becomes None, so setpassword is skipped for plain archives.
    // testzip returns the name of the first damaged entry, or None. Newlines in the content become
    // '|' to keep one entry on one output line: "root\n" arrives as "root|", and expectations must
    // be written that way.
    const std::string script =
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "pw = sys.argv[2].encode() or None\n"
        "if pw: z.setpassword(pw)\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    data = '<dir>' if i.is_dir() else z.read(i).decode()\n"
        "    print(i.filename + '\\t' + data.replace('\\n', '|'))\n";
    std::string out;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. After a failure the
    // map is still built from whatever was printed.
    EXPECT_EQ(Python(script, Q(zip) + " '" + password + "'", &out), 0) << out;
    std::map<std::string, std::string> entries;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        // Splits at the first tab, so content may hold further tabs. Lines without one, such as
        // most of a Python traceback, are skipped.
        if (tab != std::string::npos) entries[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return entries;
}

// Relative path -> content ("<dir>" for folders) below root.
std::map<std::string, std::string> Tree(const fs::path& root) {
    // Content stays raw here, newlines included, so a map from Tree and one from PythonRead differ
    // for "root\n" and are not interchangeable.
    return testsupport::Tree(root, [](const fs::path& f) { return Slurp(f); });
}

// Logs the writer's callbacks and turns away entries whose name contains refuse.
class Recorder : public ZipUtils::ZipCallback {
public:
    bool OnPreZip(const ZipUtils::ZipEntry& e) override {
        // Recorded before the decision, so pre also lists refused entries.
        pre.push_back(e.name);
        // The empty check is needed: find("") returns 0 for every name, which would refuse
        // everything.
        return refuse.empty() || e.name.find(refuse) == std::string::npos;
    }
    void OnPostZip(const ZipUtils::ZipEntry& e) override { post.push_back(e.name); }
    void OnFinished(bool r) override { finished.push_back(r); }
    std::string refuse;
    std::vector<std::string> pre, post;
    // A list rather than a flag: comparing it with {true} also proves that OnFinished came exactly
    // once.
    std::vector<bool> finished;
};

// Counterpart for reading. One switch accepts or refuses all entries alike; the byte total that a
// test reads comes from the base class.
class UnzipRecorder : public ZipUtils::UnzipCallback {
public:
    bool OnPreUnzip(const ZipUtils::ZipEntry& e) override { return accept; }
    void OnPostUnzip(const ZipUtils::ZipEntry& e) override { post.push_back(e.name); }
    void OnFinished(bool r) override { finished.push_back(r); }
    bool accept = true;
    std::vector<std::string> post;
    std::vector<bool> finished;
};

class ZipUtilsTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so no test sees another's files. The tree
    // holds what the filter rules tell apart: a ".meta" beside its file, a ".manifest", and nested
    // folders at two places.
    void SetUp() override {
        src_ = tmp_.path() / "src";
        Put(src_ / "root.txt", "root\n");
        Put(src_ / "art/a.png", "png bytes");
        Put(src_ / "art/a.png.meta", "meta");
        Put(src_ / "art/deep/b.lua", "return 1");
        Put(src_ / "bundles/x.manifest", "manifest");
        Put(src_ / "bundles/skip/y.txt", "skipped by filter");
    }
    TempFolder tmp_{"ziputils"};
    fs::path src_;
};

TEST_F(ZipUtilsTest, ArchivesReadByTheOutsideToolsWithAndWithoutPassword) {
    for (const std::string password : {"", "s3cret"}) {
        SCOPED_TRACE("password '" + password + "'");
        // The password is part of the name, giving out.zip and outs3cret.zip, so the second round
        // cannot pass on the first one's archive.
        const fs::path zip = tmp_.path() / ("out" + password + ".zip");
        Recorder cb;
        ASSERT_TRUE(ZipUtils::Zip({(src_ / "art").string(), (src_ / "root.txt").string()}, zip.string(), password, &cb));
        EXPECT_EQ(cb.finished, std::vector<bool>{true});
        // The folder's entry is announced first and completed after its contents.
        EXPECT_EQ(cb.pre.front(), "art/");
        // Depth first: "art/deep/" completes after b.lua, "art/" after everything in it, and
        // root.txt last because it was passed last.
        EXPECT_EQ(cb.post, (std::vector<std::string>{"art/a.png", "art/a.png.meta", "art/deep/b.lua", "art/deep/", "art/", "root.txt"}));

        std::string out;
        EXPECT_EQ(Sh("unzip -t " + (password.empty() ? "" : "-P " + password + " ") + Q(zip), &out), 0) << out;
        EXPECT_EQ(Sh("zipinfo " + Q(zip), &out), 0) << out;
        // zipinfo prints defN for a deflated entry, so this shows that at least one entry was
        // compressed and not merely stored.
        EXPECT_NE(out.find("defN"), std::string::npos) << out;
        // Folder names end in a slash because the archive's own entry names are compared, and
        // "root|" is "root\n" as PythonRead gives it.
        const std::map<std::string, std::string> want{{"art/", "<dir>"},           {"art/a.png", "png bytes"},
                                                      {"art/a.png.meta", "meta"},  {"art/deep/", "<dir>"},
                                                      {"art/deep/b.lua", "return 1"}, {"root.txt", "root|"}};
        EXPECT_EQ(PythonRead(zip, password), want);
        if (!password.empty()) {
            // unzip ignores a password that an archive does not need, so a failure here can only
            // come from entries that are really encrypted.
            EXPECT_NE(Sh("unzip -t -P wrong " + Q(zip), &out), 0) << "the entries are enciphered";
        }
    }
}

TEST_F(ZipUtilsTest, ZipExFiltersAndItsMetaRule) {
    // In the second case the filter removes bundles/skip/y.txt, and with a filter present
    // a.png.meta and x.manifest go as well. Folder entries are not filtered: "bundles/skip/"
    // stays, though empty.
    struct Case {
        std::vector<std::string> filters;
        std::vector<std::string> names;
    } cases[] = {
        // No filter: everything, ".meta" and ".manifest" included.
        {{}, {"art/", "art/a.png", "art/a.png.meta", "art/deep/", "art/deep/b.lua", "bundles/", "bundles/skip/",
              "bundles/skip/y.txt", "bundles/x.manifest", "root.txt"}},
        // A filter given with backslashes matches paths with slashes, and takes the side files too.
        {{"bundles\\skip"}, {"art/", "art/a.png", "art/deep/", "art/deep/b.lua", "bundles/", "bundles/skip/", "root.txt"}},
    };
    for (const Case& c : cases) {
        // Both cases write the same file, so the second also shows that an existing archive is
        // replaced and not added to.
        const fs::path zip = tmp_.path() / "ex.zip";
        ASSERT_TRUE(ZipUtils::ZipEx(src_.string(), zip.string(), c.filters));
        std::string out;
        // Sorting makes the comparison independent of the order in which the folder was walked.
        // The status checked is that of sort, the last in the pipe; a bad listing shows up in the
        // comparison of names below.
        ASSERT_EQ(Sh("zipinfo -1 " + Q(zip) + " | sort", &out), 0) << out;
        std::vector<std::string> names;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) names.push_back(line);
        EXPECT_EQ(names, c.names) << (c.filters.empty() ? "no filter" : c.filters[0]);
    }
}

TEST_F(ZipUtilsTest, ZipExtKeepsEachPathsFolderBelowTheSource) {
    const fs::path zip = tmp_.path() / "ext.zip";
    // One path of each kind: a file, a folder, one that does not exist, and one that exists
    // outside the source folder.
    const std::vector<std::string> paths{(src_ / "art/deep/b.lua").string(), (src_ / "bundles/skip").string(),
                                         (src_ / "gone.txt").string(), (tmp_.path() / "outside.txt").string()};
    // Must exist before the call: its absence from the archive then comes from where it lies, not
    // from being missing.
    Put(tmp_.path() / "outside.txt", "not below the source");
    ConsoleCapture console;
    // Neither the missing path nor the outside one makes the call fail, unlike Zip, which returns
    // false for a missing path.
    ASSERT_TRUE(ZipUtils::ZipExt(paths, zip.string(), src_.string()));
    EXPECT_TRUE(console.Contains("[ZipUtility.ZipExt]: 文件或目录不存在: " + (src_ / "gone.txt").string()));
    // Parents of a listed path get no entries of their own: there is "bundles/skip/" because it
    // was passed, but no "bundles/", "art/" or "art/deep/".
    EXPECT_EQ(PythonRead(zip), (std::map<std::string, std::string>{{"art/deep/b.lua", "return 1"},
                                                                   {"bundles/skip/", "<dir>"},
                                                                   {"bundles/skip/y.txt", "skipped by filter"}}));
}

TEST_F(ZipUtilsTest, ZipFailsWithoutWritingForAPathThatIsNeither) {
    const fs::path zip = tmp_.path() / "none.zip";
    Recorder cb;
    // The valid root.txt comes first on purpose: one bad path later in the list must still leave
    // no archive behind.
    EXPECT_FALSE(ZipUtils::Zip({(src_ / "root.txt").string(), (src_ / "missing").string()}, zip.string(), "", &cb));
    EXPECT_EQ(cb.finished, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(zip)) << "no half archive";
    // An empty list of paths and an empty target name are both failures, here without a callback.
    EXPECT_FALSE(ZipUtils::Zip({}, zip.string()));
    EXPECT_FALSE(ZipUtils::Zip({src_.string()}, ""));
}

TEST_F(ZipUtilsTest, ARefusedFolderLeavesOutAllOfIt) {
    const fs::path zip = tmp_.path() / "refused.zip";
    Recorder cb;
    // Matches "art/deep/" and the path of the file in it, so neither may appear, while the
    // siblings of the folder stay.
    cb.refuse = "deep";
    ASSERT_TRUE(ZipUtils::Zip({(src_ / "art").string()}, zip.string(), "", &cb));
    EXPECT_EQ(PythonRead(zip), (std::map<std::string, std::string>{
                                   {"art/", "<dir>"}, {"art/a.png", "png bytes"}, {"art/a.png.meta", "meta"}}));
}

TEST_F(ZipUtilsTest, ReadsArchivesOfTheZipToolFromEverySource) {
    const fs::path zip = tmp_.path() / "tool.zip";
    const fs::path locked = tmp_.path() / "locked.zip";
    // The cd makes the entry names relative to the source, "art/a.png" and not a full path.
    ASSERT_EQ(Sh("cd " + Q(src_) + " && zip -qr " + Q(zip) + " art root.txt"), 0);
    ASSERT_EQ(Sh("cd " + Q(src_) + " && zip -qr -P pass " + Q(locked) + " art root.txt"), 0);
    // Names without a trailing slash and a real newline, because this is compared with the
    // unpacked folder and not with PythonRead.
    const std::map<std::string, std::string> want{{"art", "<dir>"},           {"art/a.png", "png bytes"},
                                                  {"art/a.png.meta", "meta"}, {"art/deep", "<dir>"},
                                                  {"art/deep/b.lua", "return 1"}, {"root.txt", "root\n"}};
    const auto bytes = testsupport::SlurpBytes(zip);
    const auto lockedBytes = testsupport::SlurpBytes(locked);
    // The three kinds of source, a path, bytes in memory and a stream, must behave alike. The name
    // of a case is also its output folder, so it must be unique and free of slashes.
    struct Case {
        const char* name;
        std::function<bool(const std::string& out, UnzipRecorder&)> unzip;
    } cases[] = {
        {"path", [&](const std::string& out, UnzipRecorder& cb) { return ZipUtils::UnzipFile(zip.string(), out, "", &cb); }},
        {"bytes", [&](const std::string& out, UnzipRecorder& cb) { return ZipUtils::UnzipFile(bytes, out, "", &cb); }},
        {"stream", [&](const std::string& out, UnzipRecorder& cb) {
             std::ifstream in(zip, std::ios::binary);
             return ZipUtils::UnzipFile(in, out, "", &cb);
         }},
        {"zip -P, path", [&](const std::string& out, UnzipRecorder& cb) { return ZipUtils::UnzipFile(locked.string(), out, "pass", &cb); }},
        {"zip -P, bytes", [&](const std::string& out, UnzipRecorder& cb) { return ZipUtils::UnzipFile(lockedBytes, out, "pass", &cb); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = tmp_.path() / "out" / c.name;
        UnzipRecorder cb;
        ConsoleCapture console;
        EXPECT_TRUE(c.unzip(out.string(), cb));
        EXPECT_EQ(Tree(out), want);
        EXPECT_EQ(cb.finished, std::vector<bool>{true});
        // Four files are reported: a.png, a.png.meta, b.lua and root.txt. The entries for art and
        // art/deep bring no OnPostUnzip.
        EXPECT_EQ(cb.post.size(), 4u) << "files only";
        // The total is the size of the archive itself, not of the unpacked data. The archive is
        // chosen by the first letter of the case's name, so a new case that reads the locked one
        // must begin with 'z', and no other may.
        EXPECT_EQ(cb.totalSize.load(), static_cast<std::int64_t>(fs::file_size(c.name[0] == 'z' ? locked : zip)));
        EXPECT_TRUE(console.Contains("zipupdate download unzip output path:" + out.string()));
    }
}

TEST_F(ZipUtilsTest, AWrongOrMissingPasswordFails) {
    const fs::path locked = tmp_.path() / "locked.zip";
    ASSERT_EQ(Sh("cd " + Q(src_) + " && zip -q -P pass " + Q(locked) + " root.txt"), 0);
    for (const std::string password : {"", "wrong"}) {
        UnzipRecorder cb;
        ConsoleCapture console;
        EXPECT_FALSE(ZipUtils::UnzipFile(locked.string(), (tmp_.path() / "o").string(), password, &cb));
        // A failed extraction still reports its end, once, with false.
        EXPECT_EQ(cb.finished, std::vector<bool>{false});
        EXPECT_TRUE(console.Contains("zipupdate download unzip error: ")) << password;
    }
}

// An archive with names of our choosing, written by Python's zipfile.
fs::path Crafted(const fs::path& dir, const std::string& entriesPython) {
    const fs::path zip = dir / "crafted.zip";
    // Each line passed in must end in a newline, since z.close() follows directly. Python's
    // zipfile keeps names such as "../up.txt" as given on Linux, which lets the tests store paths
    // an ordinary zip run would not produce.
    const std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + entriesPython + "z.close()\n";
    EXPECT_EQ(Python(script, Q(zip)), 0);
    return zip;
}

TEST_F(ZipUtilsTest, EntriesThatEscapeTheFolderAreNotWritten) {
    // Covers climbing directly and through a subfolder, an absolute path, a drive letter and a
    // backslash, plus one good entry. The last is a symbolic link: the upper 16 bits of
    // external_attr hold the Unix mode, 0o120000 marks a link, create_system 3 means Unix, and the
    // content is the link's target.
    const fs::path zip = Crafted(tmp_.path(),
                                 "for n in ['../up.txt', 'a/../../up2.txt', '/abs.txt', 'C:/drive.txt', '..\\\\back.txt', 'ok/in.txt']:\n"
                                 "    z.writestr(n, 'x')\n"
                                 "i = zipfile.ZipInfo('link')\n"
                                 "i.external_attr = 0o120777 << 16\n"
                                 "i.create_system = 3\n"
                                 "z.writestr(i, '/etc')\n");
    // One level deeper than needed, so that "../up.txt" would land in box, where the comparison of
    // the whole tree would show it.
    const fs::path out = tmp_.path() / "box" / "out";
    ConsoleCapture console;
    // Refused entries are skipped with a message; they do not turn the result into a failure.
    EXPECT_TRUE(ZipUtils::UnzipFile(zip.string(), out.string()));
    EXPECT_EQ(Tree(tmp_.path() / "box"), (std::map<std::string, std::string>{{"out", "<dir>"}, {"out/ok", "<dir>"}, {"out/ok/in.txt", "x"}}));
    EXPECT_FALSE(fs::exists("/abs.txt"));
    EXPECT_TRUE(console.Contains("refuses entry ../up.txt"));
}

TEST_F(ZipUtilsTest, ALinkInsideTheFolderIsNotFollowed) {
    const fs::path zip = Crafted(tmp_.path(), "z.writestr('via/file.txt', 'x')\nz.writestr('ok.txt', 'y')\n");
    const fs::path out = tmp_.path() / "out";
    fs::create_directories(out);
    fs::create_directories(tmp_.path() / "elsewhere");
    // The name "via/file.txt" is harmless in itself; the link already on disk is what would carry
    // the write into elsewhere. The check therefore has to look at the target folder and not just
    // at the name.
    fs::create_directory_symlink(tmp_.path() / "elsewhere", out / "via");
    ConsoleCapture console;
    EXPECT_TRUE(ZipUtils::UnzipFile(zip.string(), out.string()));
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));
    EXPECT_EQ(Slurp(out / "ok.txt"), "y") << "the other entries go on";
    EXPECT_TRUE(console.Contains("refuses entry via/file.txt"));
}

TEST_F(ZipUtilsTest, RefusingEveryEntryLeavesTheFolderEmptyAndSucceeds) {
    const fs::path zip = tmp_.path() / "tool.zip";
    ASSERT_EQ(Sh("cd " + Q(src_) + " && zip -qr " + Q(zip) + " ."), 0);
    UnzipRecorder cb;
    cb.accept = false;
    const fs::path out = tmp_.path() / "out";
    EXPECT_TRUE(ZipUtils::UnzipFile(zip.string(), out.string(), "", &cb));
    // is_empty throws for a path that does not exist, so this also requires the output folder to
    // have been created. Empty means that refused folder entries are not made either.
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(cb.finished, std::vector<bool>{true});
}

TEST_F(ZipUtilsTest, RoundTripThroughOurOwnWriterAndReader) {
    const fs::path zip = tmp_.path() / "ours.zip";
    ASSERT_TRUE(ZipUtils::ZipEx(src_.string(), zip.string(), {}, "pw"));
    const fs::path out = tmp_.path() / "out";
    ASSERT_TRUE(ZipUtils::UnzipFile(zip.string(), out.string(), "pw"));
    // Compares folders as well as contents, so bundles/skip and art/deep must come back too.
    EXPECT_EQ(Tree(out), Tree(src_));
}

// Polls until the extraction ends; false means it was still running after 60 seconds, so a hang
// fails the test instead of blocking the run.
bool WaitFor(UnzipUtil& u) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (u.keepWaiting()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(ZipUtilsTest, BackgroundExtractionsEachReportTheirOwnEnd) {
    const fs::path good = tmp_.path() / "good.zip";
    ASSERT_EQ(Sh("cd " + Q(src_) + " && zip -qr " + Q(good) + " ."), 0);
    // Starts with the letters PK like a real archive, but has no structure behind them.
    Put(tmp_.path() / "bad.zip", "PK not an archive at all");
    ConsoleCapture console;
    // The constructor already starts the work. This one is waited for to its end before the next
    // begins, so that any state shared between extractions would show in the second.
    UnzipUtil bad((tmp_.path() / "bad.zip").string(), (tmp_.path() / "bad").string());
    ASSERT_TRUE(WaitFor(bad));
    UnzipUtil ok(good.string(), (tmp_.path() / "ok").string());
    EXPECT_TRUE(ok.keepWaiting() || ok.isFinished()) << "a new extraction does not inherit the last one's end";
    ASSERT_TRUE(WaitFor(ok));
    // Read after the second extraction succeeded: the first must still say finished and
    // unsuccessful.
    EXPECT_TRUE(bad.isFinished());
    EXPECT_FALSE(bad.isSuccessful());
    EXPECT_TRUE(ok.isFinished());
    EXPECT_TRUE(ok.isSuccessful());
    EXPECT_FALSE(ok.isUnziping());
    EXPECT_GT(ok.progress(), 0.f);
    EXPECT_LE(ok.progress(), 1.f);
    EXPECT_EQ(Tree(tmp_.path() / "ok"), Tree(src_));
    EXPECT_TRUE(console.Contains("zipupdate download unzip OnFinished!"));
    EXPECT_TRUE(console.Contains("zipupdate download unzip fail: "));
}

TEST_F(ZipUtilsTest, DisposeStopsBetweenEntriesWithoutAnError) {
    // 1 ms rest per file: 2,000 files take two seconds or more.
    const fs::path many = tmp_.path() / "many";
    for (int i = 0; i < 2000; ++i) Put(many / ("f" + std::to_string(i) + ".txt"), "data");
    const fs::path zip = tmp_.path() / "many.zip";
    ASSERT_EQ(Sh("cd " + Q(many) + " && zip -qr " + Q(zip) + " ."), 0);
    const fs::path out = tmp_.path() / "out";
    ConsoleCapture console;
    // The loop below waits until f10.txt is on disk, so that the stop falls in the middle of the
    // work; it also ends if the extraction does, so it cannot spin forever.
    auto u = std::make_unique<UnzipUtil>(zip.string(), out.string());
    while (!fs::exists(out / "f10.txt") && u->keepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = std::chrono::steady_clock::now();
    u->Dispose();
    // Well below the two seconds a full run needs, so Dispose cannot be waiting for the remaining
    // entries.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
    // The archive is flat, so counting one level of the folder counts every file written.
    const auto written = std::distance(fs::directory_iterator(out), fs::directory_iterator());
    EXPECT_LT(written, 2000);
    EXPECT_FALSE(console.Contains("zipupdate download unzip fail"));
    EXPECT_FALSE(u->keepWaiting()) << "a stopped extraction has ended";
    EXPECT_FALSE(u->isSuccessful());
    // At about 1 ms per file, a worker still running would add several files in this time and
    // change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), written) << "nothing after the stop";
}

TEST_F(ZipUtilsTest, Directory2ZipDirectoryNamesFilesUnderTheArchiveFolder) {
    const fs::path zip = tmp_.path() / "d2z.zip";
    ConsoleCapture console;
    // The filter returns true for files to keep. The result is 1 on success and, as the last check
    // shows, 0 for a folder that does not exist.
    const int result = FileUtils::Directory2ZipDirectory(9, (src_ / "art").string(), zip.string(), "pack/art",
                                                         [](const std::string& p) { return p.find(".meta") == std::string::npos; });
    EXPECT_EQ(result, 1);
    // Names are the given archive folder plus the path below the source: art/deep/b.lua becomes
    // pack/art/deep/b.lua. No folder entries are written.
    EXPECT_EQ(PythonRead(zip), (std::map<std::string, std::string>{{"pack/art/a.png", "png bytes"}, {"pack/art/deep/b.lua", "return 1"}}));
    std::string out;
    EXPECT_EQ(Sh("unzip -t " + Q(zip), &out), 0) << out;
    // The logged number counts files after the filter: a.png and b.lua, without a.png.meta.
    EXPECT_TRUE(console.Contains("Directory2ZipDirectory, files Length:2"));
    EXPECT_EQ(FileUtils::Directory2ZipDirectory(6, (src_ / "none").string(), zip.string(), "x", nullptr), 0);
}

TEST_F(ZipUtilsTest, Md5OfAJsonFilesCanonicalText) {
    const fs::path json = tmp_.path() / "list.json";
    // Keys are out of order at both levels, "b" before "a" and "z" before "y", with uneven spacing
    // and a line break. Sorting applies to keys alone; the array keeps its order.
    Put(json, "{ \"b\" : [1, 2.5, \"t\"],\n  \"a\": {\"z\": null, \"y\": true} }\n");
    // Keys sorted, no spaces: the same text whatever the file's layout.
    EXPECT_EQ(ZipUtils::caculatMd5(json.string()),
              MD5Helper::GetMd5Hash(std::string_view(R"({"a":{"y":true,"z":null},"b":[1,2.5,"t"]})")));
}

}  // namespace
