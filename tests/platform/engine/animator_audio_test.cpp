// The animator and audio stand-ins on the virtual clock: states, triggers, speed, events at clip
// times, and sources that play a WAVE file's real length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"
#include "support/Peers.h"

using engine::Animator;
using engine::AudioSource;
using engine::Engine;
using engine::GameObject;

namespace {

// Notes every animation event it receives with the clock's time.
class EventLog : public engine::Component {
public:
    // Entries read argument@frame, for example "start@16" for an event that arrived in frame 16.
    std::vector<std::string> seen;
    void Awake() override {
        RegisterMessage("OnEvent", [this](const std::string& arg) {
            // Turns seconds into a frame number at 30 frames a second. Adding 0.5 before the cast
            // rounds to the nearest frame, so a time that falls just short of 0.5 s still gives 15
            // and not 14.
            seen.push_back(arg + "@" + std::to_string(static_cast<int>(engine::Time::time() * 30 + 0.5)));
        });
    }
};

// Builds animators from short text descriptions: a state is name:seconds with an optional loop, an
// event is state@time:message:argument, and a transition is trigger>state. The message OnEvent is
// the one the log component registers, so the events land in its list.
class AnimatorTest : public testsupport::EngineTest {
protected:
    Animator& Make(float speed = 1) {
        GameObject& go = GameObject::Create("Anim");
        log_ = go.AddComponent<EventLog>();
        Animator& a = *go.AddComponent<Animator>();
        a.speed = speed;
        a.set_states({"idle:1:loop", "open:0.5", "spin:0.2:loop"});
        a.set_events({"open@0:OnEvent:start", "open@0.5:OnEvent:open", "spin@0.1:OnEvent:half"});
        a.set_transitions({"go>open"});
        return a;
    }
    // Not owned: it points at the component on the object Make created last, and is stale once the
    // engine is reset until Make runs again.
    EventLog* log_ = nullptr;
};

TEST_F(AnimatorTest, EventsFireAtClipTimesScaledBySpeed) {
    struct Case {
        float speed;
        int openFrame;  // the frame (at 30 per second) the event at 0.5 s of the clip fires in
    };
    // The clip time is divided by the speed. At speed 2 the event at 0.5 s is due after 0.25 s, or
    // 7.5 frames, and so fires in the eighth; at speed 0.5 it is due after 1 s, or 30 frames.
    for (const Case c : {Case{1, 15}, Case{2, 8}, Case{0.5f, 30}}) {
        SCOPED_TRACE(c.speed);
        ResetEngine();
        Animator& a = Make(c.speed);
        Engine::Step();  // wakes and enters the default state
        // Taken after the waking frame and just before Play, so the expected frames count from the
        // moment the clip starts. The event at 0 s fires in the first frame after that.
        const int start = static_cast<int>(engine::Time::time() * 30 + 0.5);
        a.Play("open");
        EXPECT_TRUE(a.IsPlaying());
        // Longer than the slowest case needs, as the 0.5 s clip lasts 1 s at half speed.
        Engine::Advance(2);
        ASSERT_EQ(log_->seen.size(), 2u);
        EXPECT_EQ(log_->seen[0], "start@" + std::to_string(start + 1));
        EXPECT_EQ(log_->seen[1], "open@" + std::to_string(start + c.openFrame));
        // A held clip stays at its end and fires nothing again.
        EXPECT_FALSE(a.IsPlaying());
        EXPECT_GE(a.normalizedTime(), 1.f);
    }
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventOncePerPass) {
    Animator& a = Make();
    Engine::Step();
    a.Play("spin");
    Engine::Advance(1.0);  // five passes of 0.2 s
    // The event sits in the middle of the clip, at 0.1, 0.3, 0.5, 0.7 and 0.9 s, so rounding at
    // the end of the second cannot add or lose one.
    EXPECT_EQ(log_->seen.size(), 5u);
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_LT(a.normalizedTime(), 1.f);
}

TEST_F(AnimatorTest, TriggerTakesItsTransitionOnceAndCommandsWaitForInitialisation) {
    // Make is not used here because the test needs an animator that has no states yet.
    GameObject& go = GameObject::Create("Anim");
    Animator& a = *go.AddComponent<Animator>();
    // No controller yet: refused.
    EXPECT_FALSE(a.isInitialized());
    a.SetTrigger("go");
    a.set_states({"idle:1:loop", "open:0.5"});
    a.set_transitions({"go>open"});
    EXPECT_TRUE(a.isInitialized());
    // The trigger set before the states existed was dropped, not kept for later; otherwise the
    // next frame would end in "open" instead of "idle".
    EXPECT_FALSE(a.GetBool("go"));
    Engine::Step();
    EXPECT_EQ(a.currentState(), "idle");
    a.SetTrigger("go");
    // No frame runs in between: the transition is taken inside SetTrigger.
    EXPECT_EQ(a.currentState(), "open");
    EXPECT_FALSE(a.GetBool("go"));  // used up
    a.SetInteger("n", 3);
    a.SetFloat("f", 0.25f);
    EXPECT_EQ(a.GetInteger("n"), 3);
    EXPECT_EQ(a.GetFloat("f"), 0.25f);
    go.SetActive(false);
    EXPECT_FALSE(a.isInitialized());
}

// WAVE files written by Python's wave module: the clip's length is the file's, and a source plays
// for that long on the clock.
TEST_F(AnimatorTest, SourcesPlayAWaveFilesOwnLength) {
    struct Case {
        int rate, channels, width, frames;
    };
    // The lengths are frames divided by rate: 0.5, 1.5, 0.1 and 2 s. Channels and sample width
    // vary as well, and must not change them.
    for (const Case c : {Case{8000, 1, 1, 4000}, Case{22050, 2, 2, 11025 * 3}, Case{44100, 1, 2, 4410}, Case{48000, 2, 3, 96000}}) {
        SCOPED_TRACE(c.rate);
        // The file is named after the rate, so the rates must differ for each case to have its own
        // file.
        const std::string path = (root_ / ("c" + std::to_string(c.rate) + ".wav")).string();
        const std::string said = testsupport::RunCommand(std::string(testsupport::Python()) + " " + testsupport::PeerScript("make_wav.py") + " " + path + " " +
                                                         std::to_string(c.rate) + " " + std::to_string(c.channels) + " " + std::to_string(c.width) + " " +
                                                         std::to_string(c.frames));
        // The script prints the length it wrote. An empty answer has to stop the test here,
        // because std::stof throws on an empty string.
        ASSERT_FALSE(said.empty());
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string why;
        auto clip = engine::AudioClip::Parse(bytes, &why);
        ASSERT_TRUE(clip) << why;
        EXPECT_FLOAT_EQ(clip->length(), std::stof(said));
        EXPECT_EQ(clip->channels(), c.channels);

        AudioSource& s = *GameObject::Create("Src").AddComponent<AudioSource>();
        // The source gets a plain pointer while clip keeps the ownership, so the clip has to live
        // as long as it is playing.
        s.set_clip(clip.get());
        s.Play();
        const double started = engine::Time::unscaledTime();
        while (s.isPlaying() && engine::Time::unscaledTime() - started < 10) Engine::Step();
        const double played = engine::Time::unscaledTime() - started;
        // The end is noticed only between frames, so the measured time may be off by one frame of
        // 1/30 s.
        EXPECT_NEAR(played, clip->length(), 1.0 / 30 + 1e-6);
    }
}

TEST_F(AnimatorTest, SourcePausesLoopsAndStops) {
    std::vector<std::uint8_t> bytes;
    const std::string path = (root_ / "l.wav").string();
    // 500 frames at 1000 per second make a clip of 0.5 s.
    ASSERT_FALSE(testsupport::RunCommand(std::string(testsupport::Python()) + " " + testsupport::PeerScript("make_wav.py") + " " + path + " 1000 1 1 500").empty());
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    auto clip = engine::AudioClip::Parse(bytes, nullptr);
    ASSERT_TRUE(clip);
    AudioSource& s = *GameObject::Create("Src").AddComponent<AudioSource>();
    s.set_clip(clip.get());
    s.loop = true;
    s.Play();
    // The extra 0.1 s stops inside the fifth pass, away from the point where the clip wraps.
    Engine::Advance(2.1);
    EXPECT_TRUE(s.isPlaying());  // four passes of 0.5 s, still going
    s.Pause();
    const float at = s.time();
    Engine::Advance(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), at);
    s.UnPause();
    Engine::Step();
    // The position was about 0.1 s into a 0.5 s clip, so one more frame moves it forward without
    // wrapping to the start.
    EXPECT_GT(s.time(), at);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
}

}  // namespace
