/*
 * Turns a script's video name into a path the engine's movie player can open, then logs and plays
 * it. The short overload goes through the long one, and no state is kept between calls.
 */
#include "ui/VideoManager.h"

#include "content/DownloadManager.h"
#include "content/ResManager.h"
#include "content/UpdateManager.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Console.h"
#include "platform/engine/Screen.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

std::string VideoManager::ResolveVideoPath(const std::string& path) {
    if (path.find("://") != std::string::npos) return path;
    const std::string relative = kVideoFolder + path;
    DownloadManager* downloads = ManagerLookup::Find<DownloadManager>();
    // For "a.mp4" this looks for "common/video/a.mp4", asking the download manager only when the
    // update manager has no copy.
    const bool local = UpdateManager::Instance().Exist(relative) || (downloads && downloads->Exist(relative));
    // Without a ResManager even a local copy falls back to the relative name.
    if (ResManager* res = ManagerLookup::Find<ResManager>(); local && res) return res->GetResPath(relative);
    return relative;
}

void VideoManager::PlayFullScreenVideo(const std::string& path) {
    PlayFullScreenVideo(path, toolkit::Color::Black(), kControlHidden);
}

void VideoManager::PlayFullScreenVideo(const std::string& path, toolkit::Color bgColor, int controlMode) {
    const std::string resolved = ResolveVideoPath(path);
    engine::Console::Write(engine::LogType::Log, "Play Video at path:" + resolved);
    engine::Handheld::PlayFullScreenMovie(resolved, bgColor.r, bgColor.g, bgColor.b, bgColor.a, controlMode);
}

void VideoManager::Bind(engine::TypeBuilder<VideoManager>& b) {
    // Lambdas choose the overload, because the bare method name would be ambiguous.
    b.Base<engine::Component>()
        .AsComponent()
        .Method("PlayFullScreenVideo", [](VideoManager& v, const std::string& path) { v.PlayFullScreenVideo(path); })
        .Method("PlayFullScreenVideo", [](VideoManager& v, const std::string& path, toolkit::Color bg, int mode) {
            v.PlayFullScreenVideo(path, bg, mode);
        });
}

}  // namespace Com::Vossa::Framework::Manager
