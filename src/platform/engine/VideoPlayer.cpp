/*
 * Keeps a video's state as two flags and a clock. Play takes the length from the clip or from an
 * MP4 header and starts the clock, Update advances it, and at the end it wraps or stops before the
 * loopPointReached handlers run. A source that yields no length goes to Fail, and playback does
 * not start.
 */
#include "platform/engine/VideoPlayer.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/engine/Camera.h"
#include "platform/engine/Console.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

namespace {

// The caller makes sure that the bytes lie inside s and number at most 8. The bytes 00 00 01 2C
// give 300; the cast keeps a byte of 0x80 or more from being sign-extended.
std::uint64_t BigEndian(const std::string& s, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

// The box of that type among the boxes in [from, to); its content's range in *body.
bool FindBox(const std::string& s, std::size_t from, std::size_t to, const char* type, std::size_t* begin, std::size_t* end) {
    // Looks at siblings only; a nested box takes a second call with its parent's content range.
    std::size_t at = from;
    while (at + 8 <= to) {
        std::uint64_t size = BigEndian(s, at, 4);
        std::size_t header = 8;
        // A size field of 1 means that a 64-bit size follows the type, and 0 that the box runs to
        // the end of the range.
        if (size == 1) {
            if (at + 16 > to) return false;
            size = BigEndian(s, at + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // Keeps the walk moving forward and in range: a size of 0 here would repeat the same box
        // forever, and comparing with to - at cannot overflow as a sum could.
        if (size < header || size > to - at) return false;
        if (s.compare(at + 4, 4, type) == 0) {
            *begin = at + header;
            *end = at + static_cast<std::size_t>(size);
            return true;
        }
        at += static_cast<std::size_t>(size);
    }
    return false;
}

std::string LocalPath(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    return url.starts_with(kFile) ? url.substr(kFile.size()) : url;
}

}  // namespace

std::optional<double> VideoPlayer::Mp4Length(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<double> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open " + path);
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t moovBegin = 0, moovEnd = 0, b = 0, e = 0;
    if (!FindBox(s, 0, s.size(), "moov", &moovBegin, &moovEnd) || !FindBox(s, moovBegin, moovEnd, "mvhd", &b, &e))
        return fail("no movie header in " + path);
    const bool v1 = e > b && s[b] == 1;
    // Version 1 has 4 bytes of version and flags, two 8-byte times, the scale at 20 and an 8-byte
    // duration at 24: 32 in all. Version 0 has 4-byte times and duration, so the scale is at 12,
    // the duration at 16, and the total is 20.
    const std::size_t need = v1 ? 32 : 20;
    if (e - b < need) return fail("short movie header in " + path);
    const std::uint64_t scale = BigEndian(s, b + (v1 ? 20 : 12), 4);
    const std::uint64_t duration = v1 ? BigEndian(s, b + 24, 8) : BigEndian(s, b + 16, 4);
    if (scale == 0) return fail("movie header without a time scale in " + path);
    // A duration of 4500 at a scale of 600 is 7.5 seconds.
    return static_cast<double>(duration) / static_cast<double>(scale);
}

void VideoPlayer::Fail(const std::string& why) {
    Console::Write(LogType::Error, "VideoPlayer: " + why);
    for (const ErrorHandler& h : std::vector<ErrorHandler>(errorReceived))
        if (h) h(*this, why);
}

void VideoPlayer::Play() {
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    if (source == Source::Url) {
        std::string why;
        const std::optional<double> length = Mp4Length(LocalPath(url), &why);
        if (!length) return Fail(why);
        length_ = *length;
    } else {
        if (!clip) return Fail("no clip to play");
        length_ = clip->length;
    }
    // Reached only once a length is known, so a failed start changes neither time_ nor playCount_.
    playing_ = true;
    time_ = 0;
    ++playCount_;
}

// Ignored unless playing, so a stopped player is never paused and Play can treat paused_ as a
// resume.
void VideoPlayer::Pause() {
    if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void VideoPlayer::Start() {
    if (playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (!isPlaying()) return;
    time_ += Time::unscaledDeltaTime();
    if (renderMode == RenderMode::RenderTexture && targetTexture) targetTexture->DrawFrame();
    if (time_ < length_) return;
    // A video of length 0 has to stop, as subtracting 0 would never end the loop. With length 2
    // and time 5.5, time becomes 1.5 and the handlers run once.
    if (isLooping && length_ > 0) {
        while (time_ >= length_) time_ -= length_;
    } else {
        Stop();
    }
    // A handler may stop, restart or destroy the player: walk a copy.
    for (const Handler& h : std::vector<Handler>(loopPointReached))
        if (h) h(*this);
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoClip::Bind(TypeBuilder<VideoClip>& b) {
    b.Property("length", &VideoClip::length);
}

void RenderTexture::Bind(TypeBuilder<RenderTexture>& b) {
    b.Base<Texture2D>().ReadOnly("framesDrawn", &RenderTexture::framesDrawn);
}

void VideoPlayer::Bind(TypeBuilder<VideoPlayer>& b) {
    b.Base<Component>()
        .AsComponent()
        .Property("source", &VideoPlayer::source)
        .Property("url", &VideoPlayer::url)
        .Property("clip", [](VideoPlayer& v) { return v.clip.get(); }, [](VideoPlayer& v, VideoClip* c) { v.clip = c; })
        .Property("renderMode", &VideoPlayer::renderMode)
        .Property("targetTexture", [](VideoPlayer& v) { return v.targetTexture.get(); },
                  [](VideoPlayer& v, RenderTexture* t) { v.targetTexture = t; })
        .Property("playOnAwake", &VideoPlayer::playOnAwake)
        .Property("isLooping", &VideoPlayer::isLooping)
        .ReadOnly("isPlaying", &VideoPlayer::isPlaying)
        .ReadOnly("isPaused", &VideoPlayer::isPaused)
        .ReadOnly("time", &VideoPlayer::time)
        .ReadOnly("length", &VideoPlayer::length)
        .Method("Play", &VideoPlayer::Play)
        .Method("Pause", &VideoPlayer::Pause)
        .Method("Stop", &VideoPlayer::Stop);
}

}  // namespace engine
