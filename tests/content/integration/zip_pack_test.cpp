// The first-run pack against a real nginx: packs made with the zip tool, fetched, resumed,
// verified against their fingerprint files and unpacked into the update folder.
#include "content/DownloadZipManager.h"
#include "content/ZipPackFixture.h"
#include "core/UnzipJob.h"
#include "support/HttpPeer.h"

using namespace zippacktest;
using Com::Vossa::Framework::Manager::DownloadZipManager;

namespace {

constexpr const char* kZip = "small_android.zip";
constexpr const char* kMd5 = "small_androidzip.md5";
const std::string kZipUri = std::string("/android/") + kZip;
const std::string kMd5Uri = std::string("/android/") + kMd5;

class FirstRunPack : public ZipPackTest {
protected:
    void SetUp() override {
        ZipPackTest::SetUp();
        if (serverRoot_.empty()) return;
        files_ = {{"lua/main.lua", "print('pack')"}, {"bundles/a.bytes", RandomBytes(1 << 20, 1)}, {"bundles/b.bytes", RandomBytes(300000, 2)}};
        pack_ = MakePack(kZip, files_);
        WriteFile(serverRoot_ / "android" / kMd5, FingerprintOf(pack_));
    }

    DownloadZipManager& Manager() {
        if (!manager_) {
            manager_ = engine::GameObject::Find("GameManager")->AddComponent<DownloadZipManager>();
            manager_->Init();
        }
        return *manager_;
    }
    void Start() {
        Manager().StartDownload(nginx_->BaseUrl(), [this](bool ok) { results_.push_back(ok); });
    }
    bool Done() const { return !results_.empty(); }
    bool Boxed() const { return !ui_->pending.empty(); }
    void ExpectUnpacked() {
        for (const auto& [path, bytes] : files_) EXPECT_EQ(ReadFile(UpdateFolder() / path), bytes) << path;
        EXPECT_EQ(results_, std::vector<bool>{true});
        EXPECT_EQ(Flag("updateSmallZipFinished"), 1);
        EXPECT_EQ(Flag("unzipSmallZipFinished"), 1);
    }

    std::map<std::string, std::string> files_;
    std::string pack_;
    DownloadZipManager* manager_ = nullptr;
    std::vector<bool> results_;
};

TEST_F(FirstRunPack, AFreshRunFetchesBothFilesUnpacksThemAndCallsBackTrueOnce) {
    Serve();
    WriteFile(UpdateFolder() / "stale.txt", "from an earlier pack");
    Start();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_FALSE(fs::exists(UpdateFolder() / "stale.txt"));
    EXPECT_EQ(ReadFile(ZipFolder() / kZip), pack_);
    EXPECT_EQ(ReadFile(ZipFolder() / kMd5), FingerprintOf(pack_));
    EXPECT_FALSE(fs::exists(ZipFolder() / (std::string(kMd5) + ".tmp")));
    EXPECT_TRUE(ui_->shown.empty());
    EXPECT_EQ(AnalyticsResults("engine_small_zip_download"), std::vector<std::string>{"success"});
    const auto log = Log();
    EXPECT_EQ(Statuses(log, kMd5Uri), std::vector<int>{206});
    EXPECT_EQ(Statuses(log, kZipUri), std::vector<int>{206});
    EXPECT_EQ(ui_->screens, 1);
    EXPECT_EQ(ui_->screen_.plays, std::vector<bool>{false});
    EXPECT_EQ(ui_->screen_.destroyed, 1);
    ASSERT_FALSE(ui_->screen_.unpacks.empty());
    EXPECT_EQ(ui_->screen_.unpacks.back(), (std::pair<float, int>{1.0f, 2}));
    for (int i = 0; i < 10; ++i) engine::Engine::Step();
    EXPECT_EQ(results_.size(), 1u);
}

TEST_F(FirstRunPack, APauseCancelsThePackAndTheFocusResumesItFromItsLengthOnDisk) {
    Serve("limit_rate 400k;");
    Start();
    const fs::path partial = ZipFolder() / kZip;
    ASSERT_TRUE(StepUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 200 * 1024; }));
    Manager().OnApplicationPause(true);
    for (int i = 0; i < 5; ++i) engine::Engine::Step();
    const auto held = fs::file_size(partial);
    ASSERT_LT(held, pack_.size());
    EXPECT_EQ(ReadFile(partial), pack_.substr(0, held));
    Manager().OnApplicationFocus(true);
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_EQ(ReadFile(partial), pack_);
    const auto log = Log();
    EXPECT_EQ(Statuses(log, kMd5Uri).size(), 2u);
    ASSERT_EQ(Statuses(log, kZipUri).size(), 2u);
    EXPECT_LE(log.back().bytes, pack_.size() - held);
}

// Partial packs already on disk with the accepted fingerprint, and what the server makes of them.
struct ResumeCase {
    const char* name;
    const char* directives;
    std::size_t onDisk;  // bytes of the pack present before the run (all: the whole pack)
    int status;          // what nginx answered the pack request
};

class FirstRunPackResume : public FirstRunPack, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(FirstRunPackResume, EndsWithThePackByteForByte) {
    const ResumeCase& c = GetParam();
    Serve(c.directives);
    const std::size_t onDisk = std::min(c.onDisk, pack_.size());
    WriteFile(ZipFolder() / kZip, pack_.substr(0, onDisk));
    // The accepted fingerprint is absent when the whole pack is there: otherwise the local
    // shortcut would skip every request.
    if (onDisk < pack_.size()) WriteFile(ZipFolder() / kMd5, FingerprintOf(pack_));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    EXPECT_TRUE(ui_->shown.empty()) << ui_->shown.front();
    ASSERT_TRUE(Done());
    ExpectUnpacked();
    EXPECT_EQ(ReadFile(ZipFolder() / kZip), pack_);
    EXPECT_EQ(Statuses(Log(), kZipUri), std::vector<int>{c.status});
}

INSTANTIATE_TEST_SUITE_P(Answers, FirstRunPackResume,
                         ::testing::Values(ResumeCase{"RangeHonoured", "", 500000, 206},
                                           ResumeCase{"RangeIgnored", "max_ranges 0;", 500000, 200},
                                           ResumeCase{"AlreadyWhole", "", std::string::npos, 416}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirstRunPack, AMatchingPackOnDiskIsUnpackedWithoutAnyRequest) {
    Serve();
    WriteFile(ZipFolder() / kZip, pack_);
    WriteFile(ZipFolder() / kMd5, FingerprintOf(pack_));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_TRUE(Log().empty());
}

TEST_F(FirstRunPack, AChangedFingerprintDropsThePartialPackAndFetchesTheNewOneFromZero) {
    Serve();
    const std::string old = RandomBytes(400000, 9);
    WriteFile(ZipFolder() / kZip, old.substr(0, 100000));
    WriteFile(ZipFolder() / kMd5, FingerprintOf(old));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_EQ(ReadFile(ZipFolder() / kMd5), FingerprintOf(pack_));
    EXPECT_EQ(Statuses(Log(), kZipUri), std::vector<int>{206});
    EXPECT_EQ(Log().back().bytes, pack_.size());
}

// A captive portal answers every URL with its own page: the page is no fingerprint, so it is
// neither accepted nor a reason to drop the pack already on disk.
TEST_F(FirstRunPack, AnHtmlPageInsteadOfTheFingerprintFileIsAFailedRequest) {
    WriteFile(serverRoot_ / "android" / kMd5, "<html><body>Sign in to the hotel network</body></html>");
    Serve();
    WriteFile(ZipFolder() / kZip, pack_.substr(0, 1000));
    WriteFile(ZipFolder() / kMd5, FingerprintOf(pack_));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 30));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"network failed"});
    EXPECT_EQ(ReadFile(ZipFolder() / kMd5), FingerprintOf(pack_));
    EXPECT_EQ(ReadFile(ZipFolder() / kZip), pack_.substr(0, 1000));
    EXPECT_FALSE(fs::exists(ZipFolder() / (std::string(kMd5) + ".tmp")));
    EXPECT_TRUE(Statuses(Log(), kZipUri).empty());
    EXPECT_EQ(Flag("updateSmallZipFinished"), 0);
}

// Error statuses leave no page in the pack and count by the retry rules: every failing fingerprint
// request shows a box and every fifth a second one; pack requests retry silently but every third.
TEST_F(FirstRunPack, RetriesCountRequestsStartedAndShowTheirBoxesByTheTable) {
    Serve("location = /android/small_androidzip.md5 { if (-f $document_root/md5fail) { return 404; } }"
          "location = /android/small_android.zip { if (-f $document_root/zipfail) { return 503; } }");
    WriteFile(serverRoot_ / "md5fail", "1");
    Start();
    // Fingerprint attempt n: its box, and after the 5th a second one; the 8th request succeeds.
    std::vector<std::string> boxes;
    for (int attempt = 1; attempt <= 7; ++attempt) {
        ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 20)) << attempt;
        EXPECT_EQ(Manager().DownloadMd5Times(), attempt);
        if (attempt == 7) {
            fs::remove(serverRoot_ / "md5fail");
            WriteFile(serverRoot_ / "zipfail", "1");
        }
        boxes.push_back(ui_->Confirm());
        if (attempt == 5) {
            ASSERT_TRUE(Boxed());
            boxes.push_back(ui_->Confirm());
        }
    }
    EXPECT_EQ(boxes, std::vector<std::string>(8, "network failed"));

    // The pack then fails three times: twice silently, the third with its box.
    ui_->shown.clear();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 20));
    EXPECT_EQ(Manager().DownloadMd5Times(), 8);
    EXPECT_EQ(Statuses(Log(), kMd5Uri), (std::vector<int>{404, 404, 404, 404, 404, 404, 404, 206}));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"network failed"});
    EXPECT_EQ(Manager().DownloadTimes(), 3);
    EXPECT_EQ(Statuses(Log(), kZipUri), std::vector<int>(3, 503));
    EXPECT_EQ(fs::exists(ZipFolder() / kZip) ? fs::file_size(ZipFolder() / kZip) : 0u, 0u);
    EXPECT_EQ(AnalyticsResults("engine_small_zip_download"), std::vector<std::string>(3, "fail_network_error"));
    fs::remove(serverRoot_ / "zipfail");
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_EQ(Manager().DownloadTimes(), 4);
}

TEST_F(FirstRunPack, FreeStorageEqualToThePackRefusesItAndOkStartsOverOnceThereIsRoom) {
    Serve();
    SetFreeStorage(static_cast<std::int64_t>(pack_.size()));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 20));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"no room"});
    EXPECT_EQ(Flag("updateSmallZipFinished"), 0);
    EXPECT_TRUE(Statuses(Log(), kZipUri).empty());
    SetFreeStorage(static_cast<std::int64_t>(pack_.size()) + 1);
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
}

// A pack whose end was cut off matches its (equally cut) fingerprint but is no archive: the unpack
// gives up at once, deletes both files and starts over from the fingerprint file on OK.
TEST_F(FirstRunPack, ATruncatedPackGivesUpAtOnceAndOkFetchesBothFilesAgain) {
    const std::string cut = pack_.substr(0, pack_.size() - 100);
    Publish(kZip, kMd5, cut);
    Serve();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 30));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"unzip failed, -66"});
    EXPECT_FALSE(fs::exists(ZipFolder() / kZip));
    EXPECT_FALSE(fs::exists(ZipFolder() / kMd5));
    EXPECT_EQ(Flag("updateSmallZipFinished"), 0);
    EXPECT_EQ(Flag("unzipSmallZipFinished"), 0);
    Publish(kZip, kMd5, pack_);
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
}

// An entry that would land outside the update folder fails the unpack with nothing written; the
// failure counts like any other that is not -66: six more tries, then the box.
TEST_F(FirstRunPack, APackWithAnEscapingEntryIsRefusedAndNothingLandsOutsideTheUpdateFolder) {
    const fs::path evil = root_ / "evil.zip";
    const std::string py = "import zipfile; z = zipfile.ZipFile('" + evil.string() + "', 'w'); z.writestr('ok.txt', 'ok');"
                           " z.writestr('../escaped.txt', 'out'); z.close()";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + py + "\"").c_str()), 0);
    Publish(kZip, kMd5, ReadFile(evil));
    Serve();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 30));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"unzip failed, " + std::to_string(Com::Vossa::Framework::Utils::UnzipJob::kUnsafeEntry)});
    EXPECT_FALSE(fs::exists(UpdateFolder().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(UpdateFolder() / "ok.txt"));
    EXPECT_EQ(Flag("unzipSmallZipFinished"), 0);
}

TEST_F(FirstRunPack, TheFlagSetWithThePackGoneAsksToDownloadAgain) {
    Serve();
    SetFlag("updateSmallZipFinished", 1);
    WriteFile(UpdateFolder() / "old.txt", "x");
    Start();
    ASSERT_TRUE(Boxed());
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"download again"});
    EXPECT_FALSE(fs::exists(UpdateFolder() / "old.txt"));
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
}

TEST_F(FirstRunPack, ASecondStartDuringARunIsIgnored) {
    Serve("limit_rate 1m;");
    Start();
    bool second = false;
    Manager().StartDownload(nginx_->BaseUrl(), [&](bool) { second = true; });
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    EXPECT_FALSE(second);
    EXPECT_EQ(Statuses(Log(), kMd5Uri).size(), 1u);
}

TEST_F(FirstRunPack, TheRunFinishesAndCallsBackWhenTheScreenIsGoneBeforeTheUnpackEnds) {
    ui_->makeScreen = false;
    Serve();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
}

TEST_F(FirstRunPack, AFailedWriteShowsTheStorageBoxAndOkStartsOver) {
    Serve();
    // A folder where the pack must go: opening it for writing fails as a full disk would.
    fs::create_directories(ZipFolder() / kZip);
    Start();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 30));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"no room"});
    EXPECT_EQ(Flag("updateSmallZipFinished"), 0);
    fs::remove_all(ZipFolder() / kZip);
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
}

// A server that sends part of an answer and then nothing: the request ends as a network error
// after the stall time-out instead of holding the flow for as long as the server keeps quiet.
TEST_F(FirstRunPack, AStalledConnectionTimesOutAsANetworkError) {
    testsupport::HttpPeer peer;
    ASSERT_TRUE(peer.running());
    Manager().stallTimeoutSeconds = 1;
    // The flow asks for "<base>android/<name>": the name lands in the query, which /stall ignores.
    Manager().StartDownload(peer.Url("/stall?sleep=60&x="), [this](bool ok) { results_.push_back(ok); });
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 10));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(8));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"network failed"});
    EXPECT_FALSE(fs::exists(ZipFolder() / kMd5));
}

}  // namespace
