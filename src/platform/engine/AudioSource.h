#pragma once
// The audio source stand-in: nothing is heard, but a source plays its clip on the clock for the
// clip's real length (its samples over its rate, from the WAVE file) scaled by pitch, loops or stops
// at its end, pauses, and keeps its volume. Time runs on unscaled frame time, as audio does.
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class AudioClip;
template <class T>
class TypeBuilder;

class AudioSource : public Component {
public:
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    AudioClip* clip() const { return clip_.get(); }
    // A new clip stops the one playing.
    void set_clip(AudioClip* clip);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays clip once beside the source's own clip (nothing else changes).
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // Times a clip was started on this source (Play and PlayOneShot).
    int playCount() const { return playCount_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    static void Bind(TypeBuilder<AudioSource>& b);

private:
    Ref<AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float oneShotLeft_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
