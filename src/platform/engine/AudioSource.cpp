/*
 * Keeps a playback clock for a clip without producing sound. Play starts the clock at zero, Update
 * advances it by unscaled frame time times pitch, and reaching the clip's length either wraps the
 * time or stops the source. One-shots use a separate countdown, so pausing or stopping the clip
 * leaves them running.
 */
#include "platform/engine/AudioSource.h"

#include <algorithm>

#include "platform/engine/Assets.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

void AudioSource::set_clip(AudioClip* clip) {
    // Assigning the clip already held must not interrupt it, so this returns before Stop.
    if (clip == clip_.get()) return;
    Stop();
    clip_ = clip;
}

void AudioSource::Play() {
    if (!clip_) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    // Pausing needs a playing source, so paused_ is never true while playing_ is false.
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClip* clip, float) {
    if (!clip) return;
    // Overlapping one-shots share one countdown: with 0.5 s left, a 2 s clip raises it to 2 and a
    // 0.3 s clip leaves it at 0.5.
    oneShotLeft_ = std::max(oneShotLeft_, clip->length());
    ++playCount_;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Update() {
    // A negative pitch counts as 0, so time stands still instead of running backwards.
    const float step = Time::unscaledDeltaTime() * std::max(pitch, 0.f);
    if (oneShotLeft_ > 0) oneShotLeft_ = std::max(0.f, oneShotLeft_ - step);
    if (!playing_ || paused_) return;
    if (!clip_ || !clip_->IsAlive()) {
        Stop();
        return;
    }
    const float length = clip_->length();
    time_ += step;
    if (time_ < length) return;
    // Subtracting keeps the overshoot: at 2.1 s a 2 s clip resumes at 0.1 s. A clip of length 0
    // would loop here forever, so it stops even when loop is set.
    if (loop && length > 0) {
        while (time_ >= length) time_ -= length;
    } else {
        Stop();
    }
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Bind(TypeBuilder<AudioSource>& b) {
    b.Base<Component>()
        .AsComponent()
        .Property("volume", &AudioSource::volume)
        .Property("pitch", &AudioSource::pitch)
        .Property("loop", &AudioSource::loop)
        .Property("mute", &AudioSource::mute)
        .Property("playOnAwake", &AudioSource::playOnAwake)
        .Property("clip", [](AudioSource& s) { return s.clip(); }, [](AudioSource& s, AudioClip* c) { s.set_clip(c); })
        .ReadOnly("isPlaying", &AudioSource::isPlaying)
        .ReadOnly("time", &AudioSource::time)
        .Method("Play", [](AudioSource& s) { s.Play(); })
        .Method("Stop", [](AudioSource& s) { s.Stop(); })
        .Method("Pause", [](AudioSource& s) { s.Pause(); })
        .Method("UnPause", [](AudioSource& s) { s.UnPause(); })
        .Method("PlayOneShot", [](AudioSource& s, AudioClip* c, float v) { s.PlayOneShot(c, v); }, {Variant(1.0)});
}

}  // namespace engine
