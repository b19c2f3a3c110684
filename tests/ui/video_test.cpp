// Full-screen video: which path the movie player gets (a downloaded copy, the built-in name, a URL
// unchanged), what is logged, and the defaults of the short form.
#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "platform/engine/Screen.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "ui/VideoManager.h"

using Com::Vossa::Framework::Manager::DownloadManager;
using Com::Vossa::Framework::Manager::VideoManager;
using Com::Vossa::Framework::Utils::BundleUtils;

namespace {

class Video : public uitest::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        Boot();
        engine::GameObject& go = *engine::GameObject::Find("GameManager");
        // One video downloaded completely, one only partly.
        testsupport::Put(BundleUtils::DownloadDataPath() + "downloadedfiles.txt",
                         R"({"common/video/opening.mp4": 1, "common/video/half.mp4": 0.5})");
        testsupport::Put(BundleUtils::DownloadDataPath() + "common/video/opening.mp4", "movie");
        go.AddComponent<DownloadManager>()->Init();
        video_ = go.AddComponent<VideoManager>();
    }
    const engine::FullScreenMovie& Last() const { return engine::Handheld::playedMovies().back(); }

    VideoManager* video_ = nullptr;
};

TEST_F(Video, ThePlayerGetsALocalCopyTheBuiltInNameOrTheUrl) {
    struct Case {
        const char* path;
        std::string played;
    };
    const Case cases[] = {
        {"opening.mp4", BundleUtils::DownloadDataPath() + "common/video/opening.mp4"},
        {"half.mp4", "common/video/half.mp4"},  // not complete: the built-in copy
        {"trailer.mp4", "common/video/trailer.mp4"},
        {"https://cdn.example.test/v/trailer.mp4", "https://cdn.example.test/v/trailer.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::ConsoleCapture console;
        video_->PlayFullScreenVideo(c.path, {0.2f, 0.4f, 0.6f, 1}, 2);
        EXPECT_EQ(Last().path, c.played);
        EXPECT_EQ(Last().controlMode, 2);
        EXPECT_FLOAT_EQ(Last().g, 0.4f);
        EXPECT_TRUE(console.Contains("Play Video at path:" + c.played));
    }
}

TEST_F(Video, TheShortFormPlaysOnBlackWithoutControls) {
    video_->PlayFullScreenVideo("trailer.mp4");
    EXPECT_EQ(Last().path, "common/video/trailer.mp4");
    EXPECT_EQ(Last().controlMode, 3);
    EXPECT_EQ(Last().r + Last().g + Last().b, 0);
    EXPECT_EQ(Last().a, 1);
}

}  // namespace
