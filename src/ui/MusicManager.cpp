/*
 * Plays one music track and any number of short sounds, and gives each clip's reference back to
 * the resource manager when it is no longer needed. PlayMusic and PlaySound start a load and do
 * the rest in its callback, so a name counts as playing only after the load has arrived. Music is
 * released when another track replaces it or StopMusic runs; sounds are listed in held_ until
 * ReleaseEndedSounds finds them ended. Update drives that check and the volume fade every frame.
 * AudioSourceEventPlayer passes cues to PlaySound with a source of its own.
 */
#include "ui/MusicManager.h"

#include <algorithm>

#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/Util.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UITools.h"

namespace Com::Vossa::Framework::Manager {

namespace {
const char* const kMusicPath = "common/Audios/music/";
const char* const kSoundPath = "common/Audios/";

// Written straight into the store: no deletion first, no save.
bool Switch(const char* name) { return engine::PlayerPrefs::GetInt(Utils::Util::GetAppKey(name), 1) == 1; }
void SetSwitch(const char* name, bool on) { engine::PlayerPrefs::SetInt(Utils::Util::GetAppKey(name), on ? 1 : 0); }

ResManager* Res() { return ManagerLookup::Find<ResManager>(); }
void Unload(const std::string& asset) {
    if (ResManager* res = Res()) res->UnLoadAsset(asset);
}
void LogDirect(const std::string& text) { engine::Console::Write(engine::LogType::Error, text); }
}  // namespace

// A switch that was never stored counts as on, because Switch reads 1 by default.
bool MusicManager::MusicEnabled() const { return Switch("music"); }
// Stops the music for either value. Switching it on does not bring a track back; PlayMusic has to
// be called for that.
void MusicManager::SetMusicEnabled(bool on) {
    SetSwitch("music", on);
    StopMusic();
}
bool MusicManager::SoundEnabled() const { return Switch("sound"); }
// The toolkit has a flag of its own, which AudioSourceEventPlayer tests, so it must change
// together with the stored switch.
void MusicManager::SetSoundEnabled(bool on) {
    SetSwitch("sound", on);
    toolkit::UITools::soundIsEnable = on;
}
bool MusicManager::VoiceEnabled() const { return Switch("voice"); }
void MusicManager::SetVoiceEnabled(bool on) { SetSwitch("voice", on); }

// Looks again whenever the stored source is empty or gone, so a source added later is still found.
engine::AudioSource* MusicManager::audioSource() {
    if (!audioLooked_ || !audioSource_) {
        audioLooked_ = true;
        audioSource_ = GetComponent<engine::AudioSource>();
    }
    return audioSource_.get();
}

void MusicManager::Init() {
    // Carries the stored sound switch over to the toolkit's flag. The music switch is not set
    // again here: its setter would stop the music.
    SetSoundEnabled(SoundEnabled());
    SetVoiceEnabled(VoiceEnabled());
}

void MusicManager::PlayMusic(const std::string& name) {
    // musicName is set only once a load has arrived. Asking again for the running track returns
    // here, so it does not start over.
    if (!MusicEnabled() || !audioSource() || name.empty() || musicName == name) return;
    ResManager* res = Res();
    // Example: track A gets 1 and track B gets 2. If A's clip arrives last, 1 is not the current
    // number and B keeps playing.
    const uint64_t request = ++musicRequest_;
    const std::string asset = kMusicPath + name;
    if (!res) {
        LogDirect(name + " no resource manager to load it");
        return;
    }
    engine::Ref<MusicManager> self = this;
    try {
        res->LoadAssetAsync(asset, [self, request, name, asset](engine::Object* loaded) {
            if (!self) return;
            // An answer overtaken by a later request: its reference goes, the later music stays.
            if (request != self->musicRequest_) {
                Unload(asset);
                return;
            }
            engine::AudioSource* source = self->audioSource();
            if (source) {
                source->set_clip(dynamic_cast<engine::AudioClip*>(loaded));
                source->loop = true;
                source->Play();
            }
            // Runs a second later, after the old track's reference has been given back just below.
            GameHost::Get().DelayCall([] { engine::Assets::UnloadUnusedAssets(); }, 1.f);
            if (self->musicName) Unload(kMusicPath + *self->musicName);
            self->musicName = name;
        });
    } catch (const std::exception& e) {
        LogDirect(name + e.what());
    }
}

void MusicManager::StopMusic() {
    ++musicRequest_;  // a load still on its way is no longer wanted
    fade_.reset();
    if (engine::AudioSource* source = audioSource()) {
        source->Stop();
        // The source lets go of the clip before the clip's reference is given back.
        source->set_clip(nullptr);
    }
    if (musicName) Unload(kMusicPath + *musicName);
    musicName.reset();
}

void MusicManager::PauseMusic() {
    if (engine::AudioSource* source = audioSource()) source->Pause();
}
void MusicManager::UnPauseMusic() {
    if (engine::AudioSource* source = audioSource()) source->UnPause();
}
bool MusicManager::IsPlaying() {
    engine::AudioSource* source = audioSource();
    return source && source->isPlaying();
}
bool MusicManager::IsPlayingMusic(const std::string& bgmName) { return IsPlaying() && !bgmName.empty() && musicName == bgmName; }

float MusicManager::GetVolume() {
    engine::AudioSource* source = audioSource();
    return source ? source->volume : 1.f;
}

// Returns the volume from before the change, so that a caller can restore it, or 1 without a
// source. With t at 0 the change is made here; otherwise Update spreads it over t seconds.
float MusicManager::SetVolume(float vol, float t) {
    engine::AudioSource* source = audioSource();
    if (!source) return 1.f;
    const float before = source->volume;
    if (before == vol) return vol;
    fade_.reset();
    if (t == 0) {
        source->volume = vol;
    } else {
        fade_ = Fade{before, vol, t, 0};
    }
    return before;
}

void MusicManager::PlaySound(engine::AudioSource* source, const std::string& name, CallbackFloat cb, float volume) {
    if (name.empty()) return;
    if (!SoundEnabled()) {
        // Callers waiting for the length to go on hear that nothing plays.
        if (cb) cb(0.f);
        return;
    }
    soundSource = source;
    ResManager* res = Res();
    if (!res) return;
    const std::string asset = kSoundPath + name;
    engine::Ref<MusicManager> self = this;
    engine::Ref<engine::AudioSource> target = source;
    // target is empty both when no source was given and when the given one was destroyed during
    // the load. This flag tells the two apart: in the second case nothing plays, while without it
    // the sound would come from the toolkit's player.
    const bool toSource = source != nullptr;
    try {
        res->LoadAssetAsync(asset, [self, target, toSource, name, asset, cb = std::move(cb), volume](engine::Object* loaded) {
            if (!self) return;
            auto* clip = dynamic_cast<engine::AudioClip*>(loaded);
            if (!loaded) {
                LogDirect(asset + " is null");
            } else if (!clip) {
                LogDirect(asset + " is not a valid audioclip");
            }
            bool held = false;
            if (clip) {
                if (toSource) {
                    if (target) {
                        target->volume = volume;
                        target->set_clip(clip);
                        target->Play();
                        held = target->isPlaying();
                        // Each play that starts has its own entry and its own reference: an asset
                        // played twice is listed twice and unloaded twice.
                        if (held) self->held_.push_back({asset, target, clip, 0, true});
                    }
                } else if (toolkit::UITools::PlaySound(clip, volume)) {
                    // No source is kept for this sound, so its end is worked out from the clip:
                    // 2.5 seconds started at 10 is released from 12.5 on.
                    self->held_.push_back({asset, nullptr, clip, engine::Time::realtimeSinceStartup() + clip->length(), true});
                    held = true;
                }
            }
            // Nothing plays from it: its reference goes now.
            if (!held) Unload(asset);
            self->soundName = name;
            if (clip && cb) cb(clip->length());
        });
    } catch (const std::exception& e) {
        LogDirect(name + e.what());
    }
}

void MusicManager::StopSound() {
    // Reaches only the source last handed to PlaySound; sounds from the toolkit's player run on.
    // Without its clip, this source's entry counts as ended, so the call below releases it at
    // once.
    if (soundSource) {
        soundSource->Stop();
        soundSource->set_clip(nullptr);
    }
    ReleaseEndedSounds();
}

// False for sounds from the toolkit's player, because soundSource is null after such a call.
bool MusicManager::IsPlayingSound(const std::string& name) const {
    return soundSource && soundSource->isPlaying() && !name.empty() && soundName == name;
}

void MusicManager::AddVoice(const std::string& key, const std::string& path) {
    if (path.empty()) return;
    auto it = voices.find(key);
    // A live clip is kept as it is. An empty entry, left by a failed load or by a clip destroyed
    // since, is loaded again.
    if (it != voices.end() && it->second) return;
    ResManager* res = Res();
    if (!res) return;
    voices[key] = dynamic_cast<engine::AudioClip*>(res->LoadAsset(kSoundPath + path));
}

void MusicManager::AddVoiceWithTable(const engine::Table& tb) {
    // Each string serves as both key and path; other values are skipped.
    for (const engine::Variant& v : tb.Values())
        if (const std::string* text = v.TryString()) AddVoice(*text, *text);
}

// Looks only at what AddVoice has stored and loads nothing itself.
engine::AudioClip* MusicManager::GetVoice(const std::string& key) const {
    auto it = voices.find(key);
    return it == voices.end() ? nullptr : it->second.get();
}

void MusicManager::Clear() {
    StopMusic();
    voices.clear();
}

// Gives one name for each entry, so an asset that plays twice appears twice.
std::vector<std::string> MusicManager::heldSounds() const {
    std::vector<std::string> out;
    for (const HeldSound& h : held_) out.push_back(h.asset);
    return out;
}

void MusicManager::ReleaseEndedSounds() {
    const double now = engine::Time::realtimeSinceStartup();
    // A sound is over when its clip is gone, when its computed end has passed, or when its source
    // is gone, has another clip or has stopped. A paused source does not count as stopped, so its
    // clip stays loaded and can go on.
    auto ended = [now](const HeldSound& h) {
        if (!h.clip) return true;
        if (!h.source && h.endsAt > 0) return now >= h.endsAt;
        return !h.source || h.source->clip() != h.clip.get() || (!h.source->isPlaying() && !h.source->isPaused());
    };
    // Names are collected first and unloaded once held_ is settled, so the list is not in the
    // middle of a change while the resource manager runs.
    std::vector<std::string> drop;
    std::erase_if(held_, [&](const HeldSound& h) {
        if (!ended(h)) return false;
        drop.push_back(h.asset);
        return true;
    });
    for (const std::string& asset : drop) Unload(asset);
}

void MusicManager::Update() {
    if (fade_) {
        if (engine::AudioSource* source = audioSource()) {
            fade_->elapsed += engine::Time::deltaTime();
            // Capped at 1 so that a long frame cannot overshoot the target. A fade from 1 to 0
            // over 2 seconds gives k = 0.25 after half a second, and so a volume of 0.75.
            const float k = std::min(1.f, fade_->elapsed / fade_->duration);
            source->volume = fade_->from + (fade_->to - fade_->from) * k;
            if (k >= 1) fade_.reset();
        } else {
            fade_.reset();
        }
    }
    if (!held_.empty()) ReleaseEndedSounds();
}

void AudioSourceEventPlayer::Awake() {
    audioSource = GetComponent<engine::AudioSource>();
    // Looping is switched off only on a source added here; one already on the object keeps its own
    // settings.
    if (!audioSource) {
        audioSource = gameObject().AddComponent<engine::AudioSource>();
        audioSource->loop = false;
    }
}

// The cue "hit" is loaded from common/Audios/sfx/hit.wav. It plays on this object's one source, so
// a new cue takes the place of the one before it.
void AudioSourceEventPlayer::PlayForward(const std::string& cueName) {
    if (!toolkit::UITools::soundIsEnable || cueName.empty()) return;
    if (MusicManager* music = ManagerLookup::Find<MusicManager>())
        music->PlaySound(audioSource.get(), "sfx/" + cueName + ".wav", [](float) {}, 1.f);
}

// The two values listed with PlaySound are the defaults for its last arguments: an empty callback
// and a volume of 1.
void MusicManager::Bind(engine::TypeBuilder<MusicManager>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("MusicEnabled", &MusicManager::MusicEnabled, &MusicManager::SetMusicEnabled)
        .Property("SoundEnabled", &MusicManager::SoundEnabled, &MusicManager::SetSoundEnabled)
        .Property("VoiceEnabled", &MusicManager::VoiceEnabled, &MusicManager::SetVoiceEnabled)
        .ReadOnly("audioSource", [](MusicManager& m) { return m.audioSource(); })
        .ReadOnly("musicName", [](MusicManager& m) { return m.musicName; })
        .ReadOnly("soundName", [](MusicManager& m) { return m.soundName; })
        .Method("Init", [](MusicManager& m) { m.Init(); })
        .Method("PlayMusic", [](MusicManager& m, const std::string& n) { m.PlayMusic(n); })
        .Method("StopMusic", [](MusicManager& m) { m.StopMusic(); })
        .Method("PauseMusic", [](MusicManager& m) { m.PauseMusic(); })
        .Method("UnPauseMusic", [](MusicManager& m) { m.UnPauseMusic(); })
        .Method("IsPlaying", [](MusicManager& m) { return m.IsPlaying(); })
        .Method("IsPlayingMusic", [](MusicManager& m, const std::string& n) { return m.IsPlayingMusic(n); })
        .Method("GetVolume", [](MusicManager& m) { return m.GetVolume(); })
        .Method("SetVolume", [](MusicManager& m, float v, float t) { return m.SetVolume(v, t); })
        .Method("PlaySound",
                [](MusicManager& m, engine::AudioSource* s, const std::string& n, CallbackFloat cb, float v) { m.PlaySound(s, n, std::move(cb), v); },
                {engine::Variant(), engine::Variant(1.0)})
        .Method("StopSound", [](MusicManager& m) { m.StopSound(); })
        .Method("IsPlayingSound", [](MusicManager& m, const std::string& n) { return m.IsPlayingSound(n); })
        .Method("AddVoice", [](MusicManager& m, const std::string& k, const std::string& p) { m.AddVoice(k, p); })
        .Method("AddVoiceWithTable", [](MusicManager& m, const engine::Table& t) { m.AddVoiceWithTable(t); })
        .Method("GetVoice", [](MusicManager& m, const std::string& k) { return m.GetVoice(k); })
        .Method("Clear", [](MusicManager& m) { m.Clear(); });
}

void AudioSourceEventPlayer::Bind(engine::TypeBuilder<AudioSourceEventPlayer>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Play", [](AudioSourceEventPlayer& p, const std::string& c) { p.Play(c); })
        .Method("PlayForward", [](AudioSourceEventPlayer& p, const std::string& c) { p.PlayForward(c); });
}

}  // namespace Com::Vossa::Framework::Manager
