// The wrapper of the host's background download service: the calls it makes and what it caches.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/EngineMobileDownloading.h"
#include "platform/engine/Engine.h"
#include "platform/host/Activity.h"
#include "platform/host/BackgroundDownloadService.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

namespace {

using namespace EngineMobileDownloadPlugin;
using host::BackgroundDownloadService;

class DownloadWrapper : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        BackgroundDownloadService::Instance().Reset();
        BackgroundDownloadService::Instance().SetStuck(true);
        host::Activity::Current().Reset();
    }
    void TearDown() override {
        BackgroundDownloadService::Instance().Reset();
        EngineTest::TearDown();
    }
};

// An operation made in the first frames reads the service at once: a value never fetched is no
// cached default, and after that the service is asked at most once every 6 frames.
TEST_F(DownloadWrapper, TheStateIsFetchedOnFirstReadThenCachedForFiveFrames) {
    auto op = EngineMobileDownloading::StartDownload(
        DownloadParameter("http://127.0.0.1:1/pack.zip", (root_ / "p.zip").string(), false, "t", "d", nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(op);
    EXPECT_EQ(op->GetState(), DownloadState::Pending);
    EXPECT_TRUE(op->keepWaiting());
    BackgroundDownloadService::Instance().SetStuck(false);
    // The stuck download now starts and fails (nothing listens on port 1); the cached state holds
    // until six frames have passed.
    for (int i = 0; i < 5; ++i) {
        engine::Engine::Step();
        EXPECT_EQ(op->GetState(), DownloadState::Pending) << i;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine::Engine::Step();
    EXPECT_EQ(op->GetState(), DownloadState::Failed);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->GetError(), std::optional<std::string>("Download Failed"));
    EXPECT_EQ(op->GetProgress(), -1.0f);
}

TEST_F(DownloadWrapper, DeleteExistingRemovesTheFileBeforeTheServiceIsCalledAndUnknownUrlsGiveNoOperation) {
    const auto file = root_ / "old.zip";
    testsupport::Put(file, "old bytes");
    auto op = EngineMobileDownloading::StartDownload(
        DownloadParameter("http://127.0.0.1:1/pack.zip", file.string(), true, "t", "d", nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(op);
    EXPECT_FALSE(std::filesystem::exists(file) && std::filesystem::file_size(file) > 0);
    EXPECT_EQ(EngineMobileDownloading::GetCurrentDownloadStatus("http://127.0.0.1:1/other.zip"), nullptr);
    auto same = EngineMobileDownloading::GetCurrentDownloadStatus("http://127.0.0.1:1/pack.zip");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->ID(), op->ID());
}

}  // namespace
