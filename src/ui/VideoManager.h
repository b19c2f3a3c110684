#pragma once
// Full-screen video for the scripts, on the "GameManager" object: plays a file of
// "common/video/" with the engine's full-screen movie player, preferring an updated or downloaded
// copy of it. Main thread only.
#include <string>

#include "platform/engine/Component.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class VideoManager : public engine::Component {
public:
    static constexpr const char* kVideoFolder = "common/video/";
    // The engine's control modes: 0 full, 1 minimal, 2 cancel on touch, 3 hidden.
    static constexpr int kControlHidden = 3;

    // Black background, no controls.
    void PlayFullScreenVideo(const std::string& path);
    void PlayFullScreenVideo(const std::string& path, toolkit::Color bgColor, int controlMode);
    // What PlayFullScreenVideo hands the player for path: a URL ("://") unchanged, else the full
    // path of an updated or downloaded copy of "common/video/" + path, else that relative name,
    // which the player finds in the built-in folder.
    static std::string ResolveVideoPath(const std::string& path);

    static void Bind(engine::TypeBuilder<VideoManager>& b);
};

}  // namespace Com::Vossa::Framework::Manager
