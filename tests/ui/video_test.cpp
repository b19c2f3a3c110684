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
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UITexture.h"
#include "ui/VideoManager.h"
#include "ui/VideoPlayerCtrl.h"

using Com::Vossa::Framework::Manager::DownloadManager;
using Com::Vossa::Framework::Manager::VideoManager;
using Com::Vossa::Framework::Utils::BundleUtils;

namespace {

// Runs the video manager beside a real download manager, so the choice of path rests on the
// download record written in SetUp().
class Video : public uitest::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        Boot();
        engine::GameObject& go = *engine::GameObject::Find("GameManager");
        // One video downloaded completely, one only partly.
        testsupport::Put(BundleUtils::DownloadDataPath() + "downloadedfiles.txt",
                         R"({"common/video/opening.mp4": 1, "common/video/half.mp4": 0.5})");
        // Only the complete video gets a file. The record and the file are both on disk before
        // DownloadManager::Init() runs on the next line.
        testsupport::Put(BundleUtils::DownloadDataPath() + "common/video/opening.mp4", "movie");
        go.AddComponent<DownloadManager>()->Init();
        video_ = go.AddComponent<VideoManager>();
    }
    // The list must not be empty, because back() on an empty one is undefined; call this after a
    // video has been played.
    const engine::FullScreenMovie& Last() const { return engine::Handheld::playedMovies().back(); }

    VideoManager* video_ = nullptr;
};

TEST_F(Video, ThePlayerGetsALocalCopyTheBuiltInNameOrTheUrl) {
    struct Case {
        const char* path;
        std::string played;
    };
    // A bare file name is looked up under common/video/, and the download folder is put in front
    // only when the record says 1. The last row already is a URL and must pass through with
    // nothing added.
    const Case cases[] = {
        {"opening.mp4", BundleUtils::DownloadDataPath() + "common/video/opening.mp4"},
        {"half.mp4", "common/video/half.mp4"},  // not complete: the built-in copy
        {"trailer.mp4", "common/video/trailer.mp4"},
        {"https://cdn.example.test/v/trailer.mp4", "https://cdn.example.test/v/trailer.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new capture for each row means the logged path has to come from this row's call and
        // not from an earlier one.
        testsupport::ConsoleCapture console;
        video_->PlayFullScreenVideo(c.path, {0.2f, 0.4f, 0.6f, 1}, 2);
        EXPECT_EQ(Last().path, c.played);
        EXPECT_EQ(Last().controlMode, 2);
        // The three colour channels differ, so a swapped order would show up in green.
        EXPECT_FLOAT_EQ(Last().g, 0.4f);
        EXPECT_TRUE(console.Contains("Play Video at path:" + c.played));
    }
}

TEST_F(Video, TheShortFormPlaysOnBlackWithoutControls) {
    video_->PlayFullScreenVideo("trailer.mp4");
    EXPECT_EQ(Last().path, "common/video/trailer.mp4");
    EXPECT_EQ(Last().controlMode, 3);
    // Alpha is checked separately below, because a fully transparent black would give the same
    // sum.
    EXPECT_EQ(Last().r + Last().g + Last().b, 0);
    EXPECT_EQ(Last().a, 1);
}

}  // namespace

// The download screen's welcome-video panel on a template of its own, with the built-in video.
namespace {

class WelcomeVideo : public uitest::UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        // The movie lasts five seconds; the times used in the tests below are chosen around that
        // end.
        testsupport::Put(appFolder_ / "StreamingAssets/common/video/WelcomeWhenZip.mp4", testsupport::Mp4(5));
        Boot();
        // The tree is complete before Init() runs, so the controller can find its texture and both
        // buttons among the children.
        engine::GameObject& panel = engine::BuildObjectTree(
            {{"name", "VideoPanel"},
             {"components", {{{"type", "VideoPlayerCtrl"}}}},
             {"children",
              {{{"name", "renderTexture"}, {"components", {{{"type", "UITexture"}}}}},
               {{"name", "btnSkip"}, {"components", {{{"type", "UIButton"}}}}},
               {{"name", "btnStop"}, {"components", {{{"type", "UIButton"}}}}}}}},
            engine::GameObject::Find("GUI"));
        ctrl_ = panel.GetComponent<VideoPlayerCtrl>();
        ctrl_->Init();
        // Counts the hides instead of setting a flag, because the tests have to tell one callback
        // from two.
        ctrl_->hideCallBack = [this] { ++hidden_; };
    }
    // True when both buttons and the texture are active. A false result therefore proves that at
    // least one is hidden, not that all three are.
    bool ControlsShown() const {
        return ctrl_->btnSkip->gameObject().activeSelf() && ctrl_->btnStop->gameObject().activeSelf() &&
               ctrl_->uiTexture->gameObject().activeSelf();
    }
    bool Playing() const { return ctrl_->vp->isPlaying(); }

    VideoPlayerCtrl* ctrl_ = nullptr;
    int hidden_ = 0;
};

TEST_F(WelcomeVideo, PlaysTheBuiltInVideoIntoTheRenderTextureUntilItsEnd) {
    // The URL and the render texture are in place after Init(), before PlayVideo() is called.
    EXPECT_EQ(ctrl_->vp->url, (appFolder_ / "StreamingAssets/common/video/WelcomeWhenZip.mp4").string());
    EXPECT_EQ(ctrl_->uiTexture->mainTexture(), ctrl_->renderTexture.get());
    ctrl_->PlayVideo();
    EXPECT_TRUE(ControlsShown());
    // 4.9 s lies just before the end of the five-second movie, and the further 0.2 s takes the
    // clock to 5.1 s, just past it. The end alone must stop the player and hide the panel once.
    engine::Engine::Advance(4.9, 0.1);
    EXPECT_TRUE(Playing());
    EXPECT_EQ(hidden_, 0);
    engine::Engine::Advance(0.2, 0.1);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(hidden_, 1);
    // Five seconds in steps of 0.1 s make about 50 frames; the limit of 40 leaves room for a few
    // at the start and end.
    EXPECT_GT(ctrl_->renderTexture->framesDrawn(), 40);
}

TEST_F(WelcomeVideo, TheUrlHasNoDoubledSlashWhenTheBuiltInFolderEndsInOne) {
    engine::AppSettings settings;
    settings.packedFolder = (appFolder_ / "StreamingAssets").string() + "/";
    // The engine is set up anew with the changed folder, so the test asks the static VideoUrl()
    // and no longer touches ctrl_.
    ResetEngine(settings);
    const std::string url = VideoPlayerCtrl::VideoUrl();
    EXPECT_EQ(url, (appFolder_ / "StreamingAssets/common/video/WelcomeWhenZip.mp4").string());
}

TEST_F(WelcomeVideo, ASecondPressOfStopWithinOneSecondStopsTheVideo) {
    struct Case {
        double gap;
        bool stops;
    };
    // The gaps lie on both sides of one second. Even the longest row plays for just 0.5 + 1.2 =
    // 1.7 s, so the five-second movie cannot end by itself and be mistaken for a stop.
    for (const Case c : {Case{0.3, true}, Case{0.9, true}, Case{1.2, false}}) {
        SCOPED_TRACE(c.gap);
        hidden_ = 0;
        ctrl_->PlayVideo();
        engine::Engine::Advance(0.5, 0.1);
        toolkit::UICamera::Tap(&ctrl_->btnStop->gameObject());
        EXPECT_TRUE(Playing()) << "a single press stops nothing";
        engine::Engine::Advance(c.gap, 0.1);
        toolkit::UICamera::Tap(&ctrl_->btnStop->gameObject());
        EXPECT_EQ(Playing(), !c.stops);
        EXPECT_EQ(ControlsShown(), !c.stops);
        EXPECT_EQ(hidden_, c.stops ? 1 : 0);
        // In the last row the video is still playing here, so it is stopped by hand. The hides
        // were counted above, and the counter is cleared at the start of the next row.
        ctrl_->StopVideo();
        engine::Engine::Advance(1.5, 0.1);  // the next row's first press is a first one again
    }
}

TEST_F(WelcomeVideo, SkipStopsAfterAThirdOfASecondAndTheHideCallbackRunsOnce) {
    ctrl_->PlayVideo();
    toolkit::UICamera::Tap(&ctrl_->btnSkip->gameObject());
    // The second tap falls while the first skip is still pending and must not lead to a second
    // hide.
    toolkit::UICamera::Tap(&ctrl_->btnSkip->gameObject());
    // After 0.2 s the third of a second has not passed; after 0.4 s in total it has.
    engine::Engine::Advance(0.2, 0.1);
    EXPECT_TRUE(Playing());
    engine::Engine::Advance(0.2, 0.1);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(ControlsShown());
    EXPECT_TRUE(ctrl_->gameObject().activeSelf()) << "the panel's object stays";
    EXPECT_EQ(hidden_, 1);

    // A video that ends while a skip is pending: still one hide.
    hidden_ = 0;
    ctrl_->PlayVideo();
    engine::Engine::Advance(4.9, 0.1);
    // The skip pressed at 4.9 s falls due at about 5.2 s, but the movie ends at 5.0 s. By 5.4 s
    // both have had their turn, and the hide callback must have run once.
    toolkit::UICamera::Tap(&ctrl_->btnSkip->gameObject());
    engine::Engine::Advance(0.5, 0.1);
    EXPECT_EQ(hidden_, 1);
}

}  // namespace
