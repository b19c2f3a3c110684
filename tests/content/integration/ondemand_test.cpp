// On-demand downloads against real servers: nginx with limit_rate (so downloads overlap and can be
// stopped half-way), Python's http.server (which ignores Range) and the loopback HTTP peer (bare
// status answers), with the reachability changed by the test. The kill test runs this program
// again as a child under strace, killed at a chosen write into its temporary file.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "content/ServedFixture.h"
#include "platform/engine/Reachability.h"
#include "support/ConsoleCapture.h"

// POSIX leaves this declaration to the program. RunChild copies the array so that a child gets the
// parent's environment plus its role.
extern char** environ;

using namespace updatetest;
using Com::Vossa::Framework::Manager::DownloadManager;
using Com::Vossa::Framework::Utils::BundleUtils;
using testsupport::PeerProcess;

namespace {

// The standard fixes the output of mt19937 for a given seed, so the same n and seed give the same
// bytes on every run. The tests use different seeds, so one file's bytes cannot pass for
// another's.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// Tests start paths such as "Music/0.ogg" while the file is served and stored as "music/0.ogg";
// Start uses this to find the target on disk. The cast to unsigned char is needed because tolower
// is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Everything one StartDownload's callbacks heard.
struct Calls {
    // One entry per size callback. The tests that check it expect a single entry with the full
    // length of the file, also when the download resumes from a partial file.
    std::vector<std::int64_t> sizes;
    // Fractions of the whole file in the order they were reported; a finished download ends with
    // 1.0.
    std::vector<float> progress;
    std::vector<std::pair<int, std::string>> errors;
    // A count rather than a flag, so that tests can wait for exactly one completion and also prove
    // that there was none.
    int completes = 0;
    // Set on any callback that saw the record call a file complete whose target is not there yet.
    bool recordedBeforeRename = false;
};

// Each test writes files under serverRoot_, calls Serve, then starts downloads through Start and
// steps the engine until the Calls show the outcome. Downloads land in the download folder under
// dataFolder_, first as "<path>.temp" and under their own name once complete.
class OnDemandDownload : public UpdateTest {
protected:
    void SetUp() override {
        // The skip returns before the base SetUp has run and leaves serverRoot_ empty. GoogleTest
        // still calls TearDown after it, which reads the empty path as a sign that there is no
        // base state to take down.
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        UpdateTest::SetUp();
        serverRoot_ = root_ / "server";
        fs::create_directories(serverRoot_);
        MakeScene();
    }
    void TearDown() override {
        // Reachability is static state that outlives the test. It is put back here rather than in
        // the test that changes it, because a failed ASSERT there would return early and leave the
        // next test on carrier data.
        engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        if (!serverRoot_.empty()) UpdateTest::TearDown();
        nginx_.reset();
    }

    void Put(const std::string& rel, const std::string& bytes) { WriteFile(serverRoot_ / rel, bytes); }
    // The directives go into the nginx configuration, mostly to slow the answers. The address is
    // handed to the manager at once, so the scene must already exist, and a test that wants
    // another server sets its own address afterwards.
    void Serve(const std::string& directives = {}) {
        nginx_ = std::make_unique<NginxServer>(NginxServer::Options{serverRoot_, directives});
        Downloads().SetUpdateUri(nginx_->BaseUrl());
    }

    // The component is made on first use and kept for the rest of the test. It is attached to the
    // scene's GameManager object, so MakeScene has to come first, and a new scene needs downloads_
    // set back to null.
    DownloadManager& Downloads() {
        if (!downloads_) {
            downloads_ = engine::GameObject::Find("GameManager")->AddComponent<DownloadManager>();
            downloads_->Init();
        }
        return *downloads_;
    }

    fs::path DownloadFolder() const { return dataFolder_ / "download"; }

    // The callbacks hold a reference to calls, so it must outlive the download or the download
    // must be stopped first. The size, progress and complete callbacks each run check, which
    // compares the manager's record with the disk at that very moment.
    void Start(const std::string& path, std::int64_t size, Calls& calls) {
        auto check = [this, &calls, path] {
            if (Downloads().Exist(path) && !fs::exists(BundleUtils::DownloadDataPath() + Lower(path))) calls.recordedBeforeRename = true;
        };
        Downloads().StartDownload(
            path, size, [&calls, check](const std::string&, std::int64_t s) { calls.sizes.push_back(s); check(); },
            [&calls, check](const std::string&, float p) { calls.progress.push_back(p); check(); },
            [&calls](const std::string&, int code, const std::string& message) { calls.errors.emplace_back(code, message); },
            [&calls, check](const std::string&) { ++calls.completes; check(); });
    }

    // Read from disk on each call, so it shows what a restarted process would find. A completed
    // path maps to 1, and indexing a missing path gives null, which does not equal 1.
    nlohmann::json Record() const { return ReadJson(DownloadFolder() / "downloadedfiles.txt"); }

    fs::path serverRoot_;
    std::unique_ptr<NginxServer> nginx_;
    // Not owned: the component belongs to the game object it was added to.
    DownloadManager* downloads_ = nullptr;
};

TEST_F(OnDemandDownload, SixStartsRunFiveAndTheSixthStartsWhenOneCompletes) {
    // At 128 KiB a second, 256 KiB takes about two seconds, so the first five downloads are still
    // running when the sixth is queued.
    constexpr std::size_t kSize = 256 * 1024;
    std::vector<std::string> bodies;
    for (int i = 0; i < 6; ++i) {
        bodies.push_back(RandomBytes(kSize, 10 + i));
        Put("music/" + std::to_string(i) + ".ogg", bodies.back());
    }
    Serve("limit_rate 128k;");
    Calls calls[6];
    for (int i = 0; i < 6; ++i) Start("Music/" + std::to_string(i) + ".ogg", kSize, calls[i]);
    // No engine step has run yet, so these checks show that StartDownload itself picks between the
    // active list and the waiting list. The starts used "Music/" and the queries use "music/",
    // which also shows that both spellings name one download.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Downloads().IsDownloading("music/" + std::to_string(i) + ".ogg")) << i;
    EXPECT_TRUE(Downloads().IsWaiting("music/5.ogg"));
    EXPECT_FALSE(Downloads().IsDownloading("music/5.ogg"));

    ASSERT_TRUE(StepUntil([&] { return std::all_of(std::begin(calls), std::end(calls), [](const Calls& c) { return c.completes == 1; }); }, 60));
    const auto log = nginx_->SettledAccessLog();
    // Exactly five: a higher number would break the limit, and a lower one would mean that the
    // downloads never really overlapped.
    EXPECT_EQ(NginxServer::MaxInFlight(log), 5);
    for (int i = 0; i < 6; ++i) {
        const std::string path = "music/" + std::to_string(i) + ".ogg";
        EXPECT_EQ(ReadFile(DownloadFolder() / path), bodies[i]) << path;
        EXPECT_FALSE(fs::exists(DownloadFolder() / (path + ".temp"))) << path;
        EXPECT_EQ(Record()[path], 1) << path;
        EXPECT_TRUE(Downloads().Exist(path));
        EXPECT_EQ(BundleUtils::RealPath(path), BundleUtils::DownloadDataPath() + path);
        EXPECT_TRUE(calls[i].errors.empty()) << path;
        EXPECT_FALSE(calls[i].recordedBeforeRename) << path;
        ASSERT_FALSE(calls[i].progress.empty());
        EXPECT_EQ(calls[i].progress.back(), 1.0f);
        EXPECT_EQ(calls[i].sizes, std::vector<std::int64_t>{static_cast<std::int64_t>(kSize)}) << path;
    }
}

TEST_F(OnDemandDownload, StopThenStartResumesFromThePartialFile) {
    // 1 MiB at 256 KiB a second takes about four seconds, so the stop just past 200 KiB falls well
    // inside the transfer.
    const std::string body = RandomBytes(1 << 20, 3);
    Put("voice/long.ogg", body);
    Serve("limit_rate 256k;");
    Calls first;
    Start("voice/long.ogg", static_cast<std::int64_t>(body.size()), first);
    ASSERT_TRUE(StepUntil([&] { return Downloads().GetDownloadedSize("voice/long.ogg") > 200 * 1024; }));
    Downloads().StopDownload("voice/long.ogg");
    EXPECT_FALSE(Downloads().IsDownloading("voice/long.ogg"));
    // A few frames after the stop, so that the partial size read next is one that stays put; the
    // prefix check and the byte count at the end both rest on it.
    for (int i = 0; i < 5; ++i) engine::Engine::Step();
    const std::int64_t partial = Downloads().GetDownloadedSize("voice/long.ogg");
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, static_cast<std::int64_t>(body.size()));
    // The partial file must be an exact prefix of the body, since the resumed download appends to
    // it.
    EXPECT_EQ(ReadFile(DownloadFolder() / "voice/long.ogg.temp"), body.substr(0, partial));
    EXPECT_FALSE(Downloads().Exist("voice/long.ogg"));
    EXPECT_LT(Downloads().GetDownloadProgress("voice/long.ogg"), 1.0f);

    Calls second;
    Start("voice/long.ogg", static_cast<std::int64_t>(body.size()), second);
    ASSERT_TRUE(StepUntil([&] { return second.completes == 1; }, 30));
    EXPECT_EQ(first.completes, 0);
    EXPECT_EQ(ReadFile(DownloadFolder() / "voice/long.ogg"), body);
    EXPECT_EQ(second.sizes, std::vector<std::int64_t>{static_cast<std::int64_t>(body.size())});
    const auto log = nginx_->SettledAccessLog();
    ASSERT_EQ(log.size(), 2u);
    // 206 means that the server honoured the Range header. The resumed answer may carry at most
    // what was missing: with 300000 of the 1048576 bytes on disk, that is 748576, and a download
    // begun again from zero would exceed it.
    EXPECT_EQ(log[1].status, 206);
    EXPECT_LE(log[1].bytes, body.size() - static_cast<std::uint64_t>(partial));
}

TEST_F(OnDemandDownload, ASecondStartKeepsTheRunningDownloadAndAnswersTheSecondCaller) {
    const std::string body = RandomBytes(300 * 1024, 4);
    Put("a.bytes", body);
    Serve("limit_rate 200k;");
    Calls first, second;
    Start("a.bytes", static_cast<std::int64_t>(body.size()), first);
    // The other spelling is deliberate: paths are compared without regard to case, so this is a
    // duplicate. Its error is checked before any engine step, which means it arrives inside the
    // StartDownload call.
    Start("A.bytes", static_cast<std::int64_t>(body.size()), second);
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(second.errors[0], (std::pair<int, std::string>{-1, "Duplicate Download!!!"}));
    EXPECT_TRUE(Downloads().IsDownloading("a.bytes"));
    ASSERT_TRUE(StepUntil([&] { return first.completes == 1; }, 30));
    EXPECT_TRUE(first.errors.empty());
    EXPECT_EQ(second.completes, 0);
    EXPECT_EQ(ReadFile(DownloadFolder() / "a.bytes"), body);
    // A single request proves that the second start neither restarted the running transfer nor
    // opened one of its own.
    EXPECT_EQ(nginx_->SettledAccessLog().size(), 1u);
}

TEST_F(OnDemandDownload, CarrierDataPausesAndALocalNetworkResumes) {
    // At 200 KiB a second these take about three and two and a half seconds, which leaves both
    // unfinished when the network changes.
    const std::string a = RandomBytes(600 * 1024, 5), b = RandomBytes(500 * 1024, 6);
    Put("m/a.ogg", a);
    Put("m/b.ogg", b);
    Serve("limit_rate 200k;");
    Calls ca, cb;
    Start("m/a.ogg", static_cast<std::int64_t>(a.size()), ca);
    Start("m/b.ogg", static_cast<std::int64_t>(b.size()), cb);
    // Both must have bytes on disk before the switch, so that the pause hits running transfers and
    // the later resume has something to continue from.
    ASSERT_TRUE(StepUntil([&] { return Downloads().GetDownloadedSize("m/a.ogg") > 0 && Downloads().GetDownloadedSize("m/b.ogg") > 0; }));

    engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    ASSERT_TRUE(StepUntil([&] { return Downloads().IsWaiting("m/a.ogg") && Downloads().IsWaiting("m/b.ogg"); }));
    EXPECT_FALSE(Downloads().IsDownloading("m/a.ogg"));
    EXPECT_FALSE(Downloads().IsDownloading("m/b.ogg"));
    // Paused for good: nothing moves while on carrier data.
    const std::int64_t heldA = Downloads().GetDownloadedSize("m/a.ogg");
    // Thirty frames give a paused download the chance to start again by mistake; an unchanged size
    // and a place in the waiting list show that it did not.
    for (int i = 0; i < 30; ++i) engine::Engine::Step();
    EXPECT_EQ(Downloads().GetDownloadedSize("m/a.ogg"), heldA);
    EXPECT_TRUE(Downloads().IsWaiting("m/a.ogg"));

    engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntil([&] { return ca.completes == 1 && cb.completes == 1; }, 30));
    EXPECT_EQ(ReadFile(DownloadFolder() / "m/a.ogg"), a);
    EXPECT_EQ(ReadFile(DownloadFolder() / "m/b.ogg"), b);
    EXPECT_TRUE(ca.errors.empty());
    EXPECT_TRUE(cb.errors.empty());
}

// A 416 from nginx carries an HTML page: the file is whole when its temporary file already has the
// expected length, and dropped when it is longer than that.
TEST_F(OnDemandDownload, RangeNotSatisfiableCompletesAWholeFileAndDropsAnOverlongOne) {
    const std::string body = RandomBytes(40000, 7);
    Put("whole.bytes", body);
    Put("long.bytes", body);
    Serve();
    // With 40000 bytes on disk the request asks for the range from byte 40000, one past the end of
    // the file, and the longer one asks from 40005. Neither can be satisfied, so nginx answers
    // both with 416 and only the expected size tells them apart.
    WriteFile(DownloadFolder() / "whole.bytes.temp", body);
    WriteFile(DownloadFolder() / "long.bytes.temp", body + "extra");
    Calls whole, overlong;
    Start("whole.bytes", static_cast<std::int64_t>(body.size()), whole);
    Start("long.bytes", static_cast<std::int64_t>(body.size()), overlong);
    ASSERT_TRUE(StepUntil([&] { return whole.completes == 1 && Downloads().IsWaiting("long.bytes"); }));
    for (const auto& a : nginx_->SettledAccessLog()) EXPECT_EQ(a.status, 416) << a.uri;
    EXPECT_EQ(ReadFile(DownloadFolder() / "whole.bytes"), body);
    EXPECT_TRUE(Downloads().Exist("whole.bytes"));
    // The overlong temporary file cannot be a prefix of the real one, so it is removed and the
    // download goes back to waiting with nothing kept, neither target nor record.
    EXPECT_FALSE(fs::exists(DownloadFolder() / "long.bytes.temp"));
    EXPECT_FALSE(fs::exists(DownloadFolder() / "long.bytes"));
    EXPECT_FALSE(Downloads().Exist("long.bytes"));
    EXPECT_EQ(overlong.completes, 0);
}

// A server that ignores Range answers 200 with the whole file: the partial file starts again
// rather than having the whole file appended to it.
TEST_F(OnDemandDownload, AServerIgnoringRangeRestartsThePartialFile) {
    const std::string body = RandomBytes(300 * 1024, 8);
    Put("ignored.bytes", body);
    // Port 0 lets the system pick a free port, which the server then prints. The -u switch turns
    // off Python's output buffering, without which that line could sit in the buffer and the wait
    // would time out.
    PeerProcess server({testsupport::Python(), "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", serverRoot_.string()});
    const auto line = server.WaitFor("Serving HTTP on", 10);
    ASSERT_TRUE(line) << "http.server did not start";
    const auto at = line->find(" port ");
    // The 6 is the length of " port ", and stoi stops at the first character that is not a digit,
    // so "port 43123 (http" gives 43123.
    const int port = std::stoi(line->substr(at + 6));
    Downloads().SetUpdateUri("http://127.0.0.1:" + std::to_string(port));
    // A thousand bytes that are not a prefix of the body. Were the 200 answer appended to them,
    // the file would begin with x's and hold 308200 bytes instead of 307200.
    WriteFile(DownloadFolder() / "ignored.bytes.temp", std::string(1000, 'x'));
    Calls calls;
    Start("ignored.bytes", static_cast<std::int64_t>(body.size()), calls);
    // Waiting also ends the loop, so a download that was paused instead of restarted fails on the
    // next line rather than running into the timeout.
    ASSERT_TRUE(StepUntil([&] { return calls.completes == 1 || Downloads().IsWaiting("ignored.bytes"); }, 30));
    EXPECT_EQ(calls.completes, 1);
    EXPECT_EQ(ReadFile(DownloadFolder() / "ignored.bytes"), body);
    EXPECT_EQ(calls.sizes, std::vector<std::int64_t>{static_cast<std::int64_t>(body.size())});
    ASSERT_FALSE(calls.progress.empty());
    // Counting the stale 1000 bytes on top of the whole file would report 308200 / 307200, a
    // little above 1.
    EXPECT_LE(*std::max_element(calls.progress.begin(), calls.progress.end()), 1.0f);
}

// Answers that must never become the target: each pauses the download (it waits again), and no
// file takes the target's name or counts as complete.
TEST_F(OnDemandDownload, ErrorAnswersAndFailedTransfersPauseWithoutATarget) {
    PeerProcess peer({testsupport::Python(), testsupport::PeerScript("http_peer.py")});
    const int peerPort = peer.ReadPort();
    ASSERT_GT(peerPort, 0);
    Put("present.bytes", "here");
    Serve();
    // A port nothing listens on: bind one, note it, close it.
    const int closedPort = [] {
        // The zeroed address has port 0, so bind takes a free port and getsockname tells which
        // one, in network byte order. The socket never listens, and once it is closed a connection
        // to that port is refused.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        return static_cast<int>(ntohs(a.sin_port));
    }();
    struct Case {
        const char* name;
        std::string base;
        std::string path;
    };
    const std::string peerBase = "http://127.0.0.1:" + std::to_string(peerPort) + "/";
    const Case cases[] = {
        {"nginx 404 page", nginx_->BaseUrl(), "missing.bytes"},
        {"bare 404", peerBase, "answer?status=404"},
        {"bare 416", peerBase, "answer?status=416"},
        {"bare 500", peerBase, "answer?status=500"},
        {"connection refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/", "refused.bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base address is changed for each case, so the same manager meets the nginx page, the
        // bare statuses and the refused connection in turn.
        Downloads().SetUpdateUri(c.base);
        Calls calls;
        Start(c.path, 4, calls);
        ASSERT_TRUE(StepUntil([&] { return Downloads().IsWaiting(c.path); })) << "the download never left the active list";
        EXPECT_FALSE(Downloads().IsDownloading(c.path));
        EXPECT_FALSE(fs::exists(DownloadFolder() / c.path));
        EXPECT_FALSE(Downloads().Exist(c.path));
        EXPECT_EQ(calls.completes, 0);
        // A paused download stays in the waiting list and could start again later. Its callbacks
        // refer to this round's calls, which ends with the loop body, so it is stopped first.
        Downloads().StopDownload(c.path);
    }
}

TEST_F(OnDemandDownload, AFileCompleteOnDiskCompletesAtOnceAndDeleteForgetsIt) {
    const std::string body = RandomBytes(5000, 9);
    // The file has its full 5000 bytes but no entry in the record. Start must accept it by what is
    // on disk, complete it within the call and add the missing entry.
    WriteFile(DownloadFolder() / "done/x.bytes", body);
    Serve();
    Calls calls;
    Start("done/x.bytes", static_cast<std::int64_t>(body.size()), calls);
    EXPECT_EQ(calls.completes, 1);
    EXPECT_EQ(calls.progress, std::vector<float>{1.0f});
    EXPECT_EQ(Record()["done/x.bytes"], 1);
    EXPECT_TRUE(BundleUtils::IsAssetExists("done/x.bytes"));
    EXPECT_EQ(BundleUtils::RealPath("done/x.bytes"), BundleUtils::DownloadDataPath() + "done/x.bytes");

    Downloads().DeleteDownload("Done/X.bytes");
    EXPECT_FALSE(Downloads().Exist("done/x.bytes"));
    EXPECT_FALSE(Record().contains("done/x.bytes"));
    EXPECT_FALSE(fs::exists(DownloadFolder() / "done/x.bytes"));
    // With the file and its record gone, the path resolves to the built-in content again.
    EXPECT_EQ(BundleUtils::RealPath("done/x.bytes"), BundleUtils::StreamingDataPath() + "done/x.bytes");
    // Neither the completion nor the delete may need the server.
    EXPECT_TRUE(nginx_->SettledAccessLog().empty());
}

TEST_F(OnDemandDownload, PathsOutsideTheDownloadFolderAreRefused) {
    Serve();
    // The third path first goes down and then climbs above the folder, so a check of the beginning
    // alone would not catch it. The last one stays inside the folder but is the name of the record
    // itself, which a download would overwrite.
    for (const std::string path : {"../escape.bytes", "/abs.bytes", "a/../../b.bytes", "downloadedfiles.txt"}) {
        SCOPED_TRACE(path);
        Calls calls;
        Start(path, 1, calls);
        ASSERT_EQ(calls.errors.size(), 1u);
        EXPECT_EQ(calls.errors[0].first, -4);
        EXPECT_FALSE(Downloads().IsDownloading(path));
    }
    EXPECT_TRUE(nginx_->SettledAccessLog().empty());
}

// Files the list marks as dynamic downloads come from the hot-update server into the update
// folder, and only with the MD5 the list gives them.
TEST_F(OnDemandDownload, DynamicFilesEnterTheUpdateFolderOnlyWithTheirListedMd5) {
    // The "=1" entries mark both files as dynamic in the published list. The list must be
    // published before InitManager, which reads it.
    ContentTree builtIn = BuiltIn();
    builtIn.Put("dyn/good.bytes", "the listed bytes");
    builtIn.Put("dyn/bad.bytes", "the listed bytes too");
    builtIn.Publish({"dyn/good.bytes=1", "dyn/bad.bytes=1"});
    InitManager();
    Put("dyn/good.bytes", "the listed bytes");
    Put("dyn/bad.bytes", "other bytes, same road");
    Serve();
    Manager().SetUpdateUri(nginx_->BaseUrl());
    Downloads().SetUpdateUri("http://127.0.0.1:1/");  // not asked: dynamic files use the update's server
    Calls good, bad;
    // 16 and 20 are the lengths of the two bodies as the list has them.
    Start("dyn/good.bytes", 16, good);
    Start("dyn/bad.bytes", 20, bad);
    ASSERT_TRUE(StepUntil([&] { return good.completes == 1 && !bad.errors.empty(); }));
    EXPECT_EQ(ReadFile(UpdateFolder() / "dyn/good.bytes"), "the listed bytes");
    EXPECT_TRUE(Manager().Exist("dyn/good.bytes"));
    EXPECT_EQ(BundleUtils::RealPath("dyn/good.bytes"), BundleUtils::UpdateDataPath() + "dyn/good.bytes");
    EXPECT_FALSE(fs::exists(UpdateFolder() / "dyn/bad.bytes"));
    EXPECT_FALSE(Manager().Exist("dyn/bad.bytes"));
    EXPECT_EQ(bad.completes, 0);
    EXPECT_FALSE(Downloads().Exist("dyn/good.bytes")) << "the update manager records dynamic files, not the download record";

    // The delete goes to the download manager, yet it must also take the file out of the update
    // folder and out of the update manager's record.
    Downloads().DeleteDownload("dyn/good.bytes");
    EXPECT_FALSE(fs::exists(UpdateFolder() / "dyn/good.bytes"));
    EXPECT_FALSE(Manager().Exist("dyn/good.bytes"));
}

// With a game manager up and full logging off, only the lines that are always printed show.
TEST_F(OnDemandDownload, PerChunkLinesPrintOnlyWithFullLogging) {
    const std::string body = RandomBytes(200 * 1024, 13);
    Put("chunks.bytes", body);
    Serve("limit_rate 400k;");
    auto* gm = engine::GameObject::Find("GameManager")->GetComponent<coretest::TestGameHost>();
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full logging" : "ordinary logging");
        gm->forceLog = full;  // the game manager sets the log gate every frame
        // Without this the second round would find the finished file of the first and complete at
        // once, with no transfer and so no chunks to log.
        Downloads().DeleteDownload("chunks.bytes");
        testsupport::ConsoleCapture console;
        Calls calls;
        Start("chunks.bytes", static_cast<std::int64_t>(body.size()), calls);
        ASSERT_TRUE(StepUntil([&] { return calls.completes == 1; }, 30));
        // More than the final report must have come in; otherwise the missing chunk line in the
        // first round would prove nothing.
        EXPECT_GT(calls.progress.size(), 1u);
        EXPECT_EQ(console.Contains("OnProgressCallback -> AddToUpdatedFileList chunks.bytes"), full);
        EXPECT_TRUE(console.Contains("OnCompleteCallback -> AddToUpdatedFileList chunks.bytes"));
    }
}

// ---- a kill during a download ----

constexpr const char* kStrace = "/usr/bin/strace";
// Shared by parent and child: the parent serves a body of this length and the child passes it as
// the expected size. At 200 KiB a second it takes about three seconds.
constexpr std::size_t kKillSize = 600 * 1024;

// An unset variable becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// This test again, as a child with its role in the environment; its exit status.
int RunChild(const std::vector<std::string>& env, const std::vector<std::string>& wrapper) {
    // Every child runs the kill test's child role.
    std::vector<std::string> args = wrapper;
    // The link is resolved here in the parent, since under the wrapper /proc/self/exe would name
    // strace. The wrapper's words come first, so its program becomes argv[0]; with an empty
    // wrapper this test program is started directly.
    args.insert(args.end(), {fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=OnDemandDownload.ASigkillDuringADownloadThenARestartCompletesTheFile"});
    // The pointers refer to the strings in args, as those in envp do to envs, so neither vector
    // may change from here until the spawn. Both arrays must end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.emplace_back(*e);
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output, sent to /dev/null to keep its test report out
    // of the parent's. Its standard error still shows.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a full path, as kStrace and the
    // resolved link are.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    // This is the raw wait status, to be read with WIFEXITED, WIFSIGNALED and their companions,
    // not an exit code.
    return status;
}

TEST_F(OnDemandDownload, ASigkillDuringADownloadThenARestartCompletesTheFile) {
    // The role check comes before everything else in the body, so a child never starts children of
    // its own. The sync and rename test below uses this same child role.
    if (!Env("VOSSA_ONDEMAND_CHILD").empty()) {
        // The child: one download to its end, in the data folder the parent named.
        ResetEngine({.appFolder = appFolder_, .dataFolder = Env("VOSSA_ONDEMAND_DATA")});
        MakeScene();
        // Downloads() must attach a new manager to the scene just made, so that it reads its state
        // from the parent's data folder.
        downloads_ = nullptr;
        Downloads().SetUpdateUri(Env("VOSSA_ONDEMAND_URL"));
        Calls calls;
        Start("kill/big.bytes", kKillSize, calls);
        const bool done = StepUntil([&] { return calls.completes == 1; }, 60);
        // Leaves at once, without TearDown or the test framework's report. The parent learns the
        // outcome from the exit status alone: 0 for a completed download, 3 for one that did not
        // finish in time.
        std::_Exit(done ? 0 : 3);
    }
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    const std::string body = RandomBytes(kKillSize, 11);
    Put("kill/big.bytes", body);
    Serve("limit_rate 200k;");
    // Both children use this folder, which is how the second one finds the partial file and the
    // record left by the first.
    const fs::path data = root_ / "child-data";
    fs::create_directories(data);
    const std::vector<std::string> env = {"VOSSA_ONDEMAND_CHILD=1", "VOSSA_ONDEMAND_DATA=" + data.string(), "VOSSA_ONDEMAND_URL=" + nginx_->BaseUrl()};
    // Killed at its third write into the temporary file: part of the file is on disk.
    const int killed = RunChild(env, {kStrace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e", "inject=pwrite64:signal=SIGKILL:when=3"});
    // strace ends itself with the signal that killed its child, so the status seen here tells of
    // the download's kill even though the parent started strace.
    ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "the child ended before its kill: status " << killed;
    const fs::path temp = data / "download" / "kill/big.bytes.temp";
    ASSERT_TRUE(fs::exists(temp));
    const std::string partial = ReadFile(temp);
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), body.size());
    // What survived the kill must be a true prefix, because the restart appends to it and never
    // fetches those bytes again.
    EXPECT_EQ(partial, body.substr(0, partial.size()));
    EXPECT_FALSE(fs::exists(data / "download" / "kill/big.bytes"));

    // The same environment but no wrapper, so this run goes to its end undisturbed.
    const int restarted = RunChild(env, {});
    ASSERT_TRUE(WIFEXITED(restarted) && WEXITSTATUS(restarted) == 0) << restarted;
    EXPECT_EQ(ReadFile(data / "download" / "kill/big.bytes"), body);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(ReadJson(data / "download" / "downloadedfiles.txt")["kill/big.bytes"], 1);
    // The restart asked for the rest only.
    const auto log = nginx_->SettledAccessLog();
    // The log may also hold the killed request, hence any rather than all. With 200000 of the
    // 614400 bytes on disk, the match is a 206 of exactly 414400 bytes.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const NginxServer::Access& a) {
        return a.status == 206 && a.bytes == body.size() - partial.size();
    }));
}

// Seen from outside: the finished file's bytes are synced before its rename, and the record that
// calls it complete is renamed into place only after that.
TEST_F(OnDemandDownload, TheFileIsSyncedAndRenamedBeforeTheRecordCallsItComplete) {
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    const std::string body = RandomBytes(kKillSize, 12);
    Put("kill/big.bytes", body);
    Serve();
    const fs::path data = root_ / "child-data";
    const fs::path trace = root_ / "trace.txt";
    fs::create_directories(data);
    const std::vector<std::string> env = {"VOSSA_ONDEMAND_CHILD=1", "VOSSA_ONDEMAND_DATA=" + data.string(), "VOSSA_ONDEMAND_URL=" + nginx_->BaseUrl()};
    // The -y switch prints the path behind each descriptor, as in fsync(7</dir/big.bytes.temp>),
    // without which a sync could not be tied to its file. The -f switch follows the child's
    // threads as well.
    const int status = RunChild(env, {kStrace, "-f", "-qq", "-y", "-o", trace.string(), "-e", "trace=fsync,fdatasync,rename,renameat,renameat2"});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(ReadFile(data / "download" / "kill/big.bytes"), body);

    // The line numbers of the three steps.
    int synced = -1, renamed = -1, recorded = -1, n = 0;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line); ++n) {
        // Both names are searched for, since "fdatasync(" does not contain "fsync(".
        const bool sync = line.find("fsync(") != std::string::npos || line.find("fdatasync(") != std::string::npos;
        // Descriptor paths end with ">", while rename takes quoted names that end with a quotation
        // mark, so the two searches cannot match each other's lines. Only the first sync is kept.
        if (sync && line.find("big.bytes.temp>") != std::string::npos && synced < 0) synced = n;
        if (line.find("rename") != std::string::npos && line.find("big.bytes.temp\"") != std::string::npos) renamed = n;
        // The closing quotation mark limits the match to the record's final name, not a longer
        // temporary one. Only successful calls count, and a later match replaces an earlier one,
        // so the last rename of the record is compared.
        if (line.find("rename") != std::string::npos && line.find("downloadedfiles.txt\"") != std::string::npos &&
            line.find(" = 0") != std::string::npos)
            recorded = n;
    }
    ASSERT_GE(synced, 0) << "the temporary file is never synced";
    ASSERT_GE(renamed, 0) << "the temporary file is never renamed";
    ASSERT_GE(recorded, 0) << "the record is never renamed into place";
    EXPECT_LT(synced, renamed);
    EXPECT_LT(renamed, recorded);
}

}  // namespace
