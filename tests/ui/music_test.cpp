// The music manager over real bundles of WAVE files written by Python's wave module: lengths the
// sound callback reports, the music channel, the switches, and the references it holds.
#include <fstream>
#include <iterator>

#include "UiFixture.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/toolkit/UITools.h"
#include "core/Util.h"
#include "support/Peers.h"
#include "ui/MusicManager.h"

using namespace uitest;
using Com::Vossa::Framework::Manager::MusicManager;
using Com::Vossa::Framework::Utils::BundleUtils;

namespace {

// The length in seconds is frames / rate, whatever the channels and width are: 4000 frames at a
// rate of 8000 last 0.5 s. The name includes the folder, as BundleUtils::ResPath() receives it.
struct Wav {
    std::string name;
    int rate, channels, width, frames;
};

// Tests call Start() themselves because each needs other clips; until then music_ and source_ are
// null.
class Music : public UiTest {
public:
    // Writes each clip as the bundle of its resource name, then boots the managers.
    void Start(const std::vector<Wav>& clips) {
        for (const Wav& w : clips) {
            // One scratch file serves every clip and is overwritten on each pass, so its bytes are
            // read before the next clip is written.
            const std::string file = (root_ / "wav.tmp").string();
            const std::string said = testsupport::RunCommand(std::string(testsupport::Python()) + " " + testsupport::PeerScript("make_wav.py") + " " + file + " " +
                                                             std::to_string(w.rate) + " " + std::to_string(w.channels) + " " + std::to_string(w.width) + " " +
                                                             std::to_string(w.frames));
            // The expected length is the number the script prints, so it does not depend on the
            // code under test. std::stof throws if the output does not begin with a number, which
            // ends the test here.
            lengths_[w.name] = std::stof(said);
            std::ifstream in(file, std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            const std::string bundle = engine::bundle::Lower(BundleUtils::ResPath(w.name));
            // The asset is named after the last part of the path. Without a slash, find_last_of
            // gives npos, npos + 1 wraps to 0 and the whole name is used.
            const std::string asset = bundle.substr(bundle.find_last_of('/') + 1);
            testsupport::Put(appFolder_ / "StreamingAssets" / bundle, engine::bundle::Write({{asset, engine::AssetKind::AudioClip, bytes}}));
            bundles_.push_back({bundle, {}});
        }
        Boot();
        engine::GameObject& go = *engine::GameObject::Find("GameManager");
        // The audio source goes on first, so it is already on the object when the manager is added
        // and initialised. The tests watch the music channel through this source.
        music_ = go.AddComponent<engine::AudioSource>() ? go.AddComponent<MusicManager>() : nullptr;
        source_ = go.GetComponent<engine::AudioSource>();
        music_->Init();
    }
    // Takes the full resource name, such as "common/Audios/a.wav", while PlaySound() is given the
    // part after "common/Audios/".
    int Refs(const std::string& name) const { return bm_->RefCount(BundleUtils::ResPath(name)); }

    std::map<std::string, float> lengths_;
    MusicManager* music_ = nullptr;
    engine::AudioSource* source_ = nullptr;
};

TEST_F(Music, SoundCallbackReportsTheFilesLength) {
    // The rows mix mono and stereo with three sample widths, so a length worked out from bytes
    // must divide by both. For b that is 33075 * 2 * 2 = 132300 bytes over 22050 * 2 * 2 per
    // second, or 1.5 s.
    const std::vector<Wav> clips = {{"common/Audios/a.wav", 8000, 1, 1, 4000},
                                    {"common/Audios/b.wav", 22050, 2, 2, 33075},
                                    {"common/Audios/c.wav", 44100, 1, 2, 4410},
                                    {"common/Audios/d.wav", 48000, 2, 3, 72000}};
    Start(clips);
    for (const Wav& w : clips) {
        SCOPED_TRACE(w.name);
        // No length is negative, so -1 marks a callback that has not run yet. The lambda writes to
        // this local, which is why the wait comes before the end of the pass.
        float got = -1;
        music_->PlaySound(nullptr, w.name.substr(std::string("common/Audios/").size()), [&](float len) { got = len; }, 1);
        ASSERT_TRUE(testsupport::StepUntil([&] { return got >= 0; }, 5));
        EXPECT_FLOAT_EQ(got, lengths_[w.name]);
    }
    // Through the toolkit's player, each at volume 1.
    EXPECT_EQ(toolkit::UISoundPlayer::Instance().plays().size(), clips.size());
}

TEST_F(Music, SoundOffAnswersZeroAndPlaysNothing) {
    Start({{"common/Audios/a.wav", 8000, 1, 1, 800}});
    music_->SetSoundEnabled(false);
    EXPECT_FALSE(toolkit::UITools::soundIsEnable);
    // Starting at -1 proves that the 0 below came from the callback. No engine step lies between,
    // so the answer has to arrive inside PlaySound() itself.
    float got = -1;
    music_->PlaySound(source_, "a.wav", [&](float len) { got = len; }, 1);
    EXPECT_EQ(got, 0.f);
    EXPECT_FALSE(source_->isPlaying());
    // The fallback passed here is 1, so reading 0 shows that the switch was really stored and is
    // not just missing.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Com::Vossa::Framework::Utils::Util::GetAppKey("sound"), 1), 0);
}

TEST_F(Music, SoundReferenceIsHeldWhilePlayingAndDroppedAtItsEnd) {
    // One second of sound on a source of its own, then half a second through the toolkit's player.
    Start({{"common/Audios/long.wav", 8000, 1, 1, 8000}, {"common/Audios/short.wav", 8000, 1, 1, 4000}});
    // A separate source lets the test read this sound's state and volume directly, apart from the
    // music channel and the toolkit's player.
    engine::AudioSource* own = engine::GameObject::Create("Voice").AddComponent<engine::AudioSource>();
    bool heard = false;
    music_->PlaySound(own, "long.wav", [&](float) { heard = true; }, 0.5f);
    ASSERT_TRUE(testsupport::StepUntil([&] { return heard; }, 5));
    EXPECT_TRUE(own->isPlaying());
    EXPECT_EQ(own->volume, 0.5f);
    EXPECT_TRUE(music_->IsPlayingSound("long.wav"));
    heard = false;
    music_->PlaySound(nullptr, "short.wav", [&](float) { heard = true; }, 1);
    ASSERT_TRUE(testsupport::StepUntil([&] { return heard; }, 5));
    // A later request does not take the playing sound's reference away.
    EXPECT_EQ(Refs("common/Audios/long.wav"), 1);
    EXPECT_EQ(Refs("common/Audios/short.wav"), 1);
    // The short sound lasts 4000 / 8000 = 0.5 s and is over after 0.6 s, while the long one still
    // has part of its second left. Its reference must therefore survive the release of the other.
    engine::Engine::Advance(0.6);
    EXPECT_EQ(Refs("common/Audios/short.wav"), 0);
    EXPECT_EQ(Refs("common/Audios/long.wav"), 1);
    // Together with the 0.6 s above this makes at least 1.1 s, past the end of the one-second
    // sound.
    engine::Engine::Advance(0.5);
    EXPECT_FALSE(own->isPlaying());
    EXPECT_EQ(Refs("common/Audios/long.wav"), 0);
    EXPECT_TRUE(music_->heldSounds().empty());
}

TEST_F(Music, LatestMusicRequestWinsAndHoldsTheOnlyReference) {
    Start({{"common/Audios/music/a", 8000, 1, 1, 8000}, {"common/Audios/music/b", 8000, 1, 1, 4000}});
    music_->PlayMusic("a");
    music_->PlayMusic("b");  // before a has answered
    // musicName stays empty until a request has been answered, so it serves as the signal to wait
    // for.
    ASSERT_TRUE(testsupport::StepUntil([&] { return music_->musicName.has_value(); }, 5));
    // The extra time gives the overtaken request for a the chance to answer late; it must neither
    // replace b nor keep a reference.
    engine::Engine::Advance(0.2);
    EXPECT_EQ(music_->musicName, "b");
    ASSERT_NE(source_->clip(), nullptr);
    // The length tells the clips apart: a lasts 1 s and b 0.5 s.
    EXPECT_FLOAT_EQ(source_->clip()->length(), 0.5f);
    EXPECT_TRUE(source_->loop);
    EXPECT_TRUE(music_->IsPlayingMusic("b"));
    EXPECT_EQ(Refs("common/Audios/music/a"), 0);
    EXPECT_EQ(Refs("common/Audios/music/b"), 1);
    // The same music again goes on; a switch write stops it and drops its reference.
    music_->PlayMusic("b");
    EXPECT_TRUE(music_->IsPlaying());
    // Music was playing, so the switch was on already. Writing the same value still stops the
    // channel, so callers cannot treat this as a call without effect.
    music_->SetMusicEnabled(true);
    EXPECT_FALSE(music_->IsPlaying());
    EXPECT_FALSE(music_->musicName.has_value());
    EXPECT_EQ(Refs("common/Audios/music/b"), 0);
}

TEST_F(Music, VolumeAnswersTheValueBeforeAndFades) {
    Start({});
    struct Step {
        float vol, time, answer, now;
    };
    // The three calls run without an engine step between them. The answers go 1, 0.5, 0.5: the
    // first call sets 0.5 at once, the second fades from 0.5 to 0.5, and the third starts a
    // one-second fade to 0 that has not moved yet.
    for (const Step s : {Step{0.5f, 0, 1, 0.5f}, Step{0.5f, 2, 0.5f, 0.5f}, Step{0.f, 1, 0.5f, 0.5f}}) EXPECT_EQ(music_->SetVolume(s.vol, s.time), s.answer);
    engine::Engine::Advance(0.5);
    // Halfway from 0.5 to 0 is 0.25; the tolerance allows for the size of the engine's steps. Once
    // the fade is over the value has to be exactly 0.
    EXPECT_NEAR(music_->GetVolume(), 0.25f, 0.03f);
    engine::Engine::Advance(0.6);
    EXPECT_EQ(music_->GetVolume(), 0.f);
    EXPECT_FALSE(music_->IsPlayingSound("x"));
}

TEST_F(Music, VoicesLoadOnceByKey) {
    Start({{"common/Audios/v1.wav", 8000, 1, 1, 800}});
    music_->AddVoice("hello", "v1.wav");
    // Adding the same key again must not take a second reference, as the count of 1 below shows.
    // The voice is also there without any engine step, so AddVoice() has loaded it by the time it
    // returns.
    music_->AddVoice("hello", "v1.wav");
    EXPECT_NE(music_->GetVoice("hello"), nullptr);
    EXPECT_EQ(music_->GetVoice("never"), nullptr);
    EXPECT_EQ(Refs("common/Audios/v1.wav"), 1);
}

TEST_F(Music, MissingMusicStaysSilentAndCuesPlayOnTheirOwnSource) {
    Start({{"common/Audios/sfx/click.wav", 8000, 1, 1, 800}});
    music_->PlayMusic("absent");
    // The name is recorded even though nothing could be loaded, so a set musicName does not mean
    // that music is playing.
    ASSERT_TRUE(testsupport::StepUntil([&] { return music_->musicName.has_value(); }, 5));
    EXPECT_EQ(music_->musicName, "absent");  // not tried again until another music
    EXPECT_FALSE(music_->IsPlaying());
    EXPECT_EQ(source_->clip(), nullptr);

    engine::GameObject& fx = engine::GameObject::Create("Fx");
    auto* cues = fx.AddComponent<Com::Vossa::Framework::Manager::AudioSourceEventPlayer>();
    // The player has its source as soon as it is added, before any engine step. The lines below
    // dereference it, hence the assertion.
    ASSERT_TRUE(cues->audioSource);
    EXPECT_FALSE(cues->audioSource->loop);
    // The event carries the bare cue name; the player turns "click" into "sfx/click.wav" before it
    // reaches the manager.
    fx.SendMessage("PlayForward", "click");
    ASSERT_TRUE(testsupport::StepUntil([&] { return cues->audioSource->isPlaying(); }, 5));
    EXPECT_EQ(music_->soundName, "sfx/click.wav");
    EXPECT_FLOAT_EQ(cues->audioSource->clip()->length(), lengths_["common/Audios/sfx/click.wav"]);
    // The flag is static and outlives this test's objects, so it is switched back on at the end.
    toolkit::UITools::soundIsEnable = false;
    // Stopping the first cue makes sure that a playing source below could only come from the
    // second message.
    cues->audioSource->Stop();
    fx.SendMessage("Play", "click");
    engine::Engine::Step();
    EXPECT_FALSE(cues->audioSource->isPlaying());
    toolkit::UITools::soundIsEnable = true;
}

}  // namespace
