#pragma once
// The video player stand-in: nothing is decoded or shown, but a player plays its clip, or the file a
// URL names, on the clock for the video's length, draws one frame a frame into its render texture
// and reaches its end there: it loops or stops, and loopPointReached runs either way. Time runs on
// unscaled frame time, as the video's sound does.
//
// A clip is given its length by whoever makes it. A URL is a local path or a "file://" URL of an
// MP4 file; its length is the movie header's duration over its time scale. A URL that names no
// such file raises errorReceived with the reason and does not play.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace engine {

template <class T>
class TypeBuilder;

class VideoClip : public Object {
public:
    VideoClip() = default;
    VideoClip(std::string name, double length) : length(length) { set_name(std::move(name)); }
    double length = 0;  // seconds

    static void Bind(TypeBuilder<VideoClip>& b);
};

// A texture the player renders into; it counts the frames drawn.
class RenderTexture : public Texture2D {
public:
    RenderTexture() : Texture2D(1, 1) {}
    RenderTexture(int width, int height) : Texture2D(width, height) {}
    int framesDrawn() const { return framesDrawn_; }
    void DrawFrame() { ++framesDrawn_; }

    static void Bind(TypeBuilder<RenderTexture>& b);

private:
    int framesDrawn_ = 0;
};

class VideoPlayer : public Component {
public:
    enum class Source { VideoClip = 0, Url = 1 };
    enum class RenderMode { CameraFarPlane = 0, CameraNearPlane = 1, RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };
    using Handler = std::function<void(VideoPlayer&)>;
    using ErrorHandler = std::function<void(VideoPlayer&, const std::string&)>;

    Source source = Source::VideoClip;
    std::string url;
    Ref<VideoClip> clip;
    RenderMode renderMode = RenderMode::RenderTexture;
    Ref<RenderTexture> targetTexture;
    Ref<Camera> targetCamera;
    bool playOnAwake = false;
    bool isLooping = false;
    // Run in order at each end of the video.
    std::vector<Handler> loopPointReached;
    std::vector<ErrorHandler> errorReceived;

    void Play();
    void Pause();
    void Stop();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    double time() const { return time_; }
    // The length of what plays now; 0 before the first Play.
    double length() const { return length_; }
    // Times a video was started.
    int playCount() const { return playCount_; }

    // Seconds of an MP4 file's movie header; none when the file is missing or is no MP4.
    static std::optional<double> Mp4Length(const std::string& path, std::string* error = nullptr);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    static void Bind(TypeBuilder<VideoPlayer>& b);

private:
    void Fail(const std::string& why);

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    double length_ = 0;
    int playCount_ = 0;
};

}  // namespace engine
