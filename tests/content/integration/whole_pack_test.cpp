// The whole-resource pack against a real nginx, through the host's background download service
// (which downloads from nginx on its own worker) and, after a service failure or where there is no
// service, through the engine request.
#include "content/EngineMobileDownloading.h"
#include "content/UpdateResourceManager.h"
#include "content/ZipPackFixture.h"
#include "platform/host/BackgroundDownloadService.h"

using namespace zippacktest;
using Com::Vossa::Framework::Manager::cdnUrlResourceManager;
using Com::Vossa::Framework::Manager::updateResourceManager;
using host::BackgroundDownloadService;

namespace {

constexpr const char* kZip = "android.zip";
constexpr const char* kMd5 = "androidzip.md5";
// Comes to /android/android.zip, the path looked up in the server's log to count requests for the
// pack and read their status codes.
const std::string kZipUri = std::string("/android/") + kZip;

class WholePack : public ZipPackTest {
protected:
    // The base fixture goes first, because the server folder and the script host used below come
    // from it. With an empty serverRoot_ the rest is skipped, and TearDown makes the same test.
    void SetUp() override {
        ZipPackTest::SetUp();
        if (serverRoot_.empty()) return;
        // The service is one shared instance, so switches set by an earlier test, such as failing
        // or stuck, would otherwise carry over into this one.
        Service().Reset();
        // One small script and one 2 MiB block of random bytes, which hardly compress. The pack
        // therefore stays large enough to be caught halfway through a download.
        files_ = {{"lua/big.lua", "print('whole')"}, {"bundles/c.bytes", RandomBytes(2 << 20, 3)}};
        pack_ = MakePack(kZip, files_);
        WriteFile(serverRoot_ / "android" / kMd5, FingerprintOf(pack_));
        // Replaces the scripts' Event with a recorder that keeps the name of each broadcast, in
        // order, and drops its arguments. Events() reads the list back.
        host_->Scripts()->DoString("events = {} Event = {Broadcast = function(name, ...) events[#events + 1] = name end}");
    }
    void TearDown() override {
        if (!serverRoot_.empty()) Service().Reset();
        ZipPackTest::TearDown();
    }
    static BackgroundDownloadService& Service() { return BackgroundDownloadService::Instance(); }

    // Each answer is appended, not overwritten, so a callback that fires twice shows up as a
    // second entry in results_.
    void Check(bool inGame = false, int updateVer = 1) {
        cdnUrlResourceManager::checkUpdateZip(nginx_->BaseUrl(), updateVer, inGame, [this](bool ok) { results_.push_back(ok); });
    }
    updateResourceManager* Worker() const {
        cdnUrlResourceManager* c = cdnUrlResourceManager::Instance();
        return c ? c->Worker() : nullptr;
    }
    // True after either answer, success or not. Waits pair it with Boxed(), so an unexpected
    // message box ends the wait at once instead of running into the time limit.
    bool Done() const { return !results_.empty(); }
    bool Boxed() const { return !ui_->pending.empty(); }
    // The list is joined with commas in the script and split again here: "A,B" gives "A" from 0 to
    // the comma at 1, then "B" from 2 to the end. Empty text skips the loop and gives an empty
    // list, not one empty name. An event name containing a comma would be split in two.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        host_->Scripts()->DoString("eventsText = table.concat(events, ',')");
        const engine::Variant v = host_->Scripts()->GetValue("eventsText");
        std::string text = v.TryString() ? *v.TryString() : "";
        for (std::size_t start = 0; !text.empty() && start <= text.size();) {
            const std::size_t comma = text.find(',', start);
            out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return out;
    }
    // The shared end state of a successful run: every file unpacked byte for byte, exactly one
    // answer and that one true, the three finish flags set, and the cdnUrlResourceManager instance
    // already unregistered.
    void ExpectUnpacked() {
        for (const auto& [path, bytes] : files_) EXPECT_EQ(ReadFile(UpdateFolder() / path), bytes) << path;
        EXPECT_EQ(results_, std::vector<bool>{true});
        EXPECT_EQ(Flag("updateZipFinished"), 1);
        EXPECT_EQ(Flag("unzipFinished"), 1);
        EXPECT_EQ(Flag("unzipSmallZipFinished"), 1);
        EXPECT_EQ(cdnUrlResourceManager::Instance(), nullptr);
    }

    // Relative path to content, used both to build the pack and to check what was unpacked.
    std::map<std::string, std::string> files_;
    std::string pack_;
    std::vector<bool> results_;
};

TEST_F(WholePack, TheServiceFetchesThePackAndTheComponentsGoAfterTheCallback) {
    Serve();
    Check();
    // No frame has run since Check(), so the worker must be created inside the call itself.
    ASSERT_NE(Worker(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    EXPECT_TRUE(ui_->shown.empty());
    ExpectUnpacked();
    // The downloaded pack stays in its folder after unpacking.
    EXPECT_EQ(ReadFile(ZipFolder() / kZip), pack_);
    EXPECT_EQ(AnalyticsResults("background_zip_download"), std::vector<std::string>{"success"});
    EXPECT_TRUE(AnalyticsResults("engine_zip_download").empty());
    EXPECT_EQ(Events(), std::vector<std::string>{"ZIP_UPDATE_SUCCEED"});
    EXPECT_EQ(ui_->screen_.plays, std::vector<bool>{false});
    EXPECT_EQ(ui_->screen_.destroyed, 0);  // the scripts close it
    EXPECT_EQ(Service().Notifications(), std::vector<std::string>{"Game: done"});
    // Removal of the worker component is only checked after one more frame, as destruction need
    // not be complete when the callback runs.
    engine::Engine::Step();
    EXPECT_EQ(engine::GameObject::Find("GameManager")->GetComponent<updateResourceManager>(), nullptr);
    // Once unpacked, no pack is needed: the next check answers false at once.
    Check();
    // No frame is stepped between the check and this line, so false has to arrive during the call.
    EXPECT_EQ(results_, (std::vector<bool>{true, false}));
}

TEST_F(WholePack, ACheckWhileOneRunsHearsNothing) {
    // A stuck service keeps the first check running for the whole test, so the second is sure to
    // overlap it.
    Service().SetStuck(true);
    Serve();
    Check();
    bool second = false;
    // Called directly with a callback of its own, because Check() would put both answers into
    // results_ and hide which check was heard.
    cdnUrlResourceManager::checkUpdateZip(nginx_->BaseUrl(), 1, false, [&](bool) { second = true; });
    for (int i = 0; i < 20; ++i) engine::Engine::Step();
    EXPECT_FALSE(second);
    EXPECT_FALSE(Done());
}

// The process dies mid-download: the service's record outlives it, and the next run's check
// reuses that download instead of starting one of its own.
TEST_F(WholePack, AProcessRestartMidDownloadReusesTheServicesDownload) {
    // The limit slows the pack of about 2 MiB so that the restart below falls in the middle of the
    // download.
    Service().SetRateLimit(1 << 20);
    Serve();
    // Not a duplicate of this pack: the reuse must not count it.
    WriteFile(ZipFolder() / "small_android.zip", "the first-run pack stays where it is");
    Check();
    const fs::path partial = ZipFolder() / kZip;
    // Existence is tested first because file_size throws for a missing file. 300 * 1024 is 307200
    // bytes, well short of the whole pack.
    ASSERT_TRUE(StepUntil([&] { return fs::exists(partial) && fs::file_size(partial) > 300 * 1024; }, 20));
    // The old process goes: its components and its service connection.
    engine::Destroy(*cdnUrlResourceManager::Instance());
    // Worker() goes through the instance destroyed just above, so this line relies on destruction
    // being deferred until the next step. Stepping the engine between the two calls would leave
    // Worker() null here.
    engine::Destroy(*Worker());
    // Carries out both removals. If the old instance were still there, the next check would count
    // as overlapping and never be answered.
    engine::Engine::Step();
    Service().Restart();
    // Lifts the limit so that the rest of the pack arrives within the wait.
    Service().SetRateLimit(0);

    Check();
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    EXPECT_TRUE(ui_->shown.empty());
    ExpectUnpacked();
    EXPECT_EQ(ReadFile(partial), pack_);
    EXPECT_TRUE(fs::exists(ZipFolder() / "small_android.zip"));
    // One request from before the restart and one after it. Status 206, Partial Content, on the
    // second shows that a range was asked for; a third entry would mean that an extra download had
    // been started.
    const auto zips = Statuses(Log(), kZipUri);
    ASSERT_EQ(zips.size(), 2u);
    EXPECT_EQ(zips[1], 206);
}

// A failed service download: one box, then the engine request for good, from byte 0.
TEST_F(WholePack, AServiceFailureSwitchesToTheEngineRequestForGoodAfterOk) {
    Service().SetFailing(true);
    Serve();
    Check(true);
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 30));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"network failed"});
    // While the box is open nothing is settled: the failure flag still reads -1 and turns 1 only
    // on Confirm().
    EXPECT_EQ(Flag("updateZipFinished"), 0);
    EXPECT_EQ(Flag("bgDownloadHasFailed"), -1);
    ui_->Confirm();
    EXPECT_EQ(Flag("bgDownloadHasFailed"), 1);
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    // Still the one box from before: the engine request must finish without raising another.
    EXPECT_EQ(ui_->shown.size(), 1u);
    ExpectUnpacked();
    EXPECT_EQ(AnalyticsResults("background_zip_download"), std::vector<std::string>{"fail"});
    EXPECT_EQ(AnalyticsResults("engine_zip_download"), std::vector<std::string>{"success"});
    EXPECT_EQ(ui_->screens, 0);
    const auto events = Events();
    // Only the first and last events are fixed, as others may be broadcast between them.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "ZIP_UPDATE_SUCCEED");
    EXPECT_EQ(events.back(), "ZIP_SUCCEED");
}

// A service that takes no download would be waited for for ever: it counts as a failed one.
TEST_F(WholePack, AServiceThatGivesNoDownloadCountsAsAServiceFailure) {
    Service().SetRefusing(true);
    Serve();
    Check();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 20));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"network failed"});
    // The worker has to stop waiting once the box is up, or OK could not move it on to the engine
    // request.
    EXPECT_FALSE(Worker()->WaitingForService());
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    EXPECT_EQ(ui_->shown.size(), 1u);
    ExpectUnpacked();
    EXPECT_EQ(Flag("bgDownloadHasFailed"), 1);
}

TEST_F(WholePack, AChangedFingerprintWaitsForOkBeforeThePartialPackGoes) {
    Serve();
    const std::string old = RandomBytes(500000, 4);
    // Sets up an interrupted older download: the first 200000 of 500000 bytes, beside the
    // fingerprint of that whole older pack. It differs from the one the server publishes, so these
    // bytes must not be continued.
    WriteFile(ZipFolder() / kZip, old.substr(0, 200000));
    WriteFile(ZipFolder() / kMd5, FingerprintOf(old));
    // Set to 1, as after a confirmed service failure, so the check goes to the engine request
    // without trying the service.
    SetFlag("bgDownloadHasFailed", 1);
    Check();
    ASSERT_TRUE(StepUntil([&] { return Boxed(); }, 20));
    EXPECT_EQ(ui_->shown, std::vector<std::string>{"the pack changed"});
    EXPECT_EQ(ReadFile(ZipFolder() / kZip), old.substr(0, 200000));
    ui_->Confirm();
    ASSERT_TRUE(StepUntil([&] { return Done(); }, 30));
    ExpectUnpacked();
    // Exactly one request for the pack in the whole run, so none was made and dropped before OK.
    EXPECT_EQ(Statuses(Log(), kZipUri), std::vector<int>{206});
}

// The player's editor has no background service: the pack takes the engine request at once.
TEST_F(WholePack, WithoutTheServiceThePackTakesTheEngineRequest) {
    // Switching the platform rebuilds the engine, so the scene is made anew, host_ is pointed at
    // the new host, and the texts are loaded into its scripts again.
    ResetEngine(engine::AppSettings{.platform = engine::PlatformKind::Editor});
    host_ = &MakeScene();
    host_->Scripts()->DoString(kTexts);
    // Confirms the precondition: with a downloader present, the run would not prove anything about
    // the path without the service.
    ASSERT_EQ(EngineMobileDownloadPlugin::EngineMobileDownloading::Downloader(), nullptr);
    Serve();
    // Adds the component and calls Init directly instead of going through checkUpdateZip, with the
    // same address, version, in-game value and callback that Check() passes by default.
    auto* cdn = engine::GameObject::Find("GameManager")->AddComponent<cdnUrlResourceManager>();
    cdn->Init(nginx_->BaseUrl(), 1, false, [this](bool ok) { results_.push_back(ok); });
    ASSERT_TRUE(StepUntil([&] { return Done() || Boxed(); }, 30));
    EXPECT_TRUE(ui_->shown.empty());
    ExpectUnpacked();
    EXPECT_EQ(AnalyticsResults("engine_zip_download"), std::vector<std::string>{"success"});
    EXPECT_TRUE(AnalyticsResults("background_zip_download").empty());
}

}  // namespace
