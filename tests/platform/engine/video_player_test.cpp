// The video player stand-in on the virtual clock: a file URL plays for the MP4's own length into its
// render texture, then stops or loops, telling its end each time; unreadable sources fail loudly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/VideoPlayer.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

using engine::Engine;
using engine::VideoPlayer;

namespace {

// Plays videos by advancing the engine's clock in fixed steps and watching what the player
// reports. Handlers on the player append to the fixture's ends_ and errors_, so a test reads these
// lists after each advance. Tests that run several rounds clear the list they count, since all
// rounds share it.
class VideoPlayerTest : public testsupport::EngineTest {
protected:
    // The handlers capture the fixture, and the player keeps the address of texture_, so the
    // player must not run on after the fixture is gone.
    VideoPlayer& Make(const std::string& url) {
        auto* vp = engine::GameObject::Create("Video").AddComponent<VideoPlayer>();
        vp->source = VideoPlayer::Source::Url;
        vp->url = url;
        vp->targetTexture = &texture_;
        vp->loopPointReached.push_back([this](VideoPlayer& p) { ends_.push_back(p.time()); });
        vp->errorReceived.push_back([this](VideoPlayer&, const std::string& why) { errors_.push_back(why); });
        return *vp;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        const auto path = root_ / name;
        testsupport::Put(path, bytes);
        return path.string();
    }

    engine::RenderTexture texture_{64, 32};
    std::vector<double> ends_;
    std::vector<std::string> errors_;
};

TEST_F(VideoPlayerTest, AFileUrlPlaysForTheMoviesLengthThenStopsOrLoops) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        ends_.clear();
        VideoPlayer& vp = Make("file://" + File("clip.mp4", testsupport::Mp4(1.5)));
        vp.isLooping = loop;
        vp.Play();
        EXPECT_DOUBLE_EQ(vp.length(), 1.5);
        // The clock reads 1.4 s here, short of the 1.5 s movie. The next advance takes it to 1.6
        // s, past the first end, and the last to 3.1 s, past a second end at 3.0 s that only a
        // looping player reaches.
        Engine::Advance(1.4, 0.1);
        EXPECT_TRUE(vp.isPlaying());
        EXPECT_TRUE(ends_.empty());
        Engine::Advance(0.2, 0.1);
        ASSERT_EQ(ends_.size(), 1u);
        EXPECT_EQ(vp.isPlaying(), loop);
        Engine::Advance(1.5, 0.1);
        EXPECT_EQ(ends_.size(), loop ? 2u : 1u);
        // 1.5 s in steps of 0.1 s makes 15 frames, the least one full play draws.
        EXPECT_GE(texture_.framesDrawn(), 15);
        // The old player goes before the next round, so it cannot add its ends to that round's
        // list.
        engine::Destroy(vp.gameObject());
        Engine::Step();
    }
}

TEST_F(VideoPlayerTest, AClipPlaysForItsSetLengthAndPauseHoldsTheClock) {
    // The player gets only a pointer to the clip, so the clip has to live as long as it plays.
    engine::VideoClip clip("intro", 0.5);
    auto* vp = engine::GameObject::Create("Video").AddComponent<VideoPlayer>();
    vp->clip = &clip;
    vp->loopPointReached.push_back([this](VideoPlayer& p) { ends_.push_back(p.time()); });
    vp->Play();
    Engine::Advance(0.2, 0.1);
    vp->Pause();
    // Twice the clip's length passes while paused, so a clock that ran on would have reported an
    // end.
    Engine::Advance(1.0, 0.1);
    EXPECT_TRUE(ends_.empty());
    EXPECT_TRUE(vp->isPaused());
    // Play goes on from 0.2 s: 0.4 s more makes 0.6 s, past the end at 0.5 s. Started again from
    // zero it would stop short and report no end.
    vp->Play();
    Engine::Advance(0.4, 0.1);
    EXPECT_EQ(ends_.size(), 1u);
    EXPECT_FALSE(vp->isPlaying());
}

TEST_F(VideoPlayerTest, AnUnreadableUrlIsAnErrorAndDoesNotPlay) {
    const std::string cases[] = {(root_ / "missing.mp4").string(), File("text.mp4", "not a movie at all"),
                                 File("cut.mp4", testsupport::Mp4(2).substr(0, 30))};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        errors_.clear();
        // One capture per case, so a message from an earlier URL cannot satisfy the check.
        testsupport::ConsoleCapture console;
        VideoPlayer& vp = Make(url);
        vp.Play();
        EXPECT_FALSE(vp.isPlaying());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_TRUE(console.Contains("VideoPlayer: " + errors_[0]));
        // Longer than the 2 s of the cut movie, so a player that had started anyway would show an
        // end.
        Engine::Advance(3, 0.5);
        EXPECT_TRUE(ends_.empty());
    }
}

}  // namespace
