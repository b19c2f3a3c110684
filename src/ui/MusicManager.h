#pragma once
// The game's audio on the "GameManager" object: one looping music channel (the audio source on the
// same object), sounds on a source the caller names or through the toolkit's sound player, and a
// table of preloaded voice clips. Three switches, music, sound and voice, live in the preference
// store (1 on, anything else off; 1 when never written). Main thread only.
//
// References: at most one music holds a reference (a new one drops the one before, StopMusic the
// current one). A sound's reference is held while it plays and dropped when its playback ends (its
// source stops, takes another clip or goes; through the toolkit's player, once the clip's length
// has passed). Voices stay loaded.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "core/ManagerInit.h"
#include "platform/engine/Assets.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/Variant.h"

namespace engine {
template <class T>
class TypeBuilder;

}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class MusicManager : public engine::Component, public IManagerInit {
public:
    std::map<std::string, engine::Ref<engine::AudioClip>> voices;
    std::optional<std::string> musicName;
    std::optional<std::string> soundName;
    engine::Ref<engine::AudioSource> soundSource;

    bool MusicEnabled() const;
    void SetMusicEnabled(bool on);
    bool SoundEnabled() const;
    void SetSoundEnabled(bool on);
    bool VoiceEnabled() const;
    void SetVoiceEnabled(bool on);

    // The audio source on this object, found on first use.
    engine::AudioSource* audioSource();

    void Init() override;
    void PlayMusic(const std::string& name);
    void StopMusic();
    void PauseMusic();
    void UnPauseMusic();
    bool IsPlaying();
    bool IsPlayingMusic(const std::string& bgmName);
    float GetVolume();
    float SetVolume(float vol, float t);
    void PlaySound(engine::AudioSource* source, const std::string& name, CallbackFloat cb, float volume);
    void StopSound();
    bool IsPlayingSound(const std::string& name) const;
    void AddVoice(const std::string& key, const std::string& path);
    void AddVoiceWithTable(const engine::Table& tb);
    engine::AudioClip* GetVoice(const std::string& key) const;
    void Clear();

    // Sounds whose references are still held, oldest first (asset names).
    std::vector<std::string> heldSounds() const;

    void Update() override;

    static void Bind(engine::TypeBuilder<MusicManager>& b);

private:
    struct HeldSound {
        std::string asset;
        engine::Ref<engine::AudioSource> source;  // null: the toolkit's player
        engine::Ref<engine::AudioClip> clip;
        double endsAt = 0;  // the toolkit's player only: real seconds
        bool started = false;
    };
    void ReleaseEndedSounds();

    engine::Ref<engine::AudioSource> audioSource_;
    bool audioLooked_ = false;
    std::vector<HeldSound> held_;
    // Each music request is numbered; an answer for an older request than the latest is dropped.
    uint64_t musicRequest_ = 0;
    struct Fade {
        float from = 1, to = 1, duration = 0, elapsed = 0;
    };
    std::optional<Fade> fade_;
};

// Plays sound cues named by animation events on its own audio source.
class AudioSourceEventPlayer : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;

    void Play(const std::string& cueName) { PlayForward(cueName); }
    void PlayForward(const std::string& cueName);

    void Awake() override;

    static void Bind(engine::TypeBuilder<AudioSourceEventPlayer>& b);
};

}  // namespace Com::Vossa::Framework::Manager
