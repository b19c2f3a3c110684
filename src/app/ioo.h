#pragma once
// The service locator through which code and scripts reach the managers. Each getter finds its
// component on its object on first use, keeps it, and looks again when the kept one is missing,
// destroyed, or waiting to be destroyed. Main thread only; every getter answers null when absent.
#include "platform/engine/GameObject.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {
class GameManager;
class ScriptHost;
class BundleManager;
class DownloadManager;
class ResManager;
class UIManager;
class SDKManager;
class MusicManager;
class PlatformUtilManager;
class TimerManager;
class VideoManager;
class DownloadZipManager;
}  // namespace Com::Vossa::Framework::Manager
namespace Com::Vossa::Framework::Net {
class NetworkManager;
}  // namespace Com::Vossa::Framework::Net
namespace toolkit {
class UIFont;
}  // namespace toolkit
class PlatformAdapter;

namespace Com::Vossa::Framework::Utils {

class ioo {
public:
    static engine::GameObject* manager();
    static Manager::GameManager* gameManager();
    // Not kept: null without a game manager or while the application quits; otherwise the game
    // manager's host, created when there is none.
    static Manager::ScriptHost* luaMgr();
    static Manager::BundleManager* bundleManager();
    // On "GameManager"; without that object, on an object "DownloadManager" of its own, made when
    // there is none.
    static Manager::DownloadManager* downloadManager();
    static Manager::ResManager* resManager();
    static Net::NetworkManager* networkManager();
    static Manager::UIManager* uiManager();
    static Manager::SDKManager* sdkManager();
    static Manager::PlatformUtilManager* platformUtilManager();
    static Manager::MusicManager* musicManager();
    // Start-up adds none: null unless a scene or template put one on "GameManager".
    static Manager::TimerManager* timerManager();
    static Manager::VideoManager* videoManager();
    static Manager::DownloadZipManager* downloadZipManager();
    // On its own object "PlatformAdapter"; the scripts see it as a plain component.
    static ::PlatformAdapter* platformAdapter();
    // The UI font Const::GlobalFont, loaded once through the resource manager and loaded again
    // when the kept one is gone; null while there is no resource manager or no such font.
    static toolkit::UIFont* globalFont();

    static void Bind(engine::TypeBuilder<ioo>& b);
};

}  // namespace Com::Vossa::Framework::Utils
