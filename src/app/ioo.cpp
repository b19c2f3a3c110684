/*
 * Finds the game's managers, the platform adapter, the global font and the script host for C++
 * callers and for scripts. Most getters pass a file-level Ref to ManagerLookup, while the adapter
 * and font getters test their Ref and search again themselves. The script host has no Ref, as it
 * is reached through the game manager each time. A getter can return null, so callers test the
 * result before use.
 */
#include "app/ioo.h"

#include "content/BundleManager.h"
#include "content/DownloadManager.h"
#include "content/DownloadZipManager.h"
#include "content/ResManager.h"
#include "app/GameManager.h"
#include "app/PlatformAdapter.h"
#include "core/Const.h"
#include "core/ManagerLookup.h"
#include "core/PlatformUtilManager.h"
#include "core/ScriptHost.h"
#include "core/TimerManager.h"
#include "net/NetworkManager.h"
#include "sdk/SDKManager.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Font.h"
#include "ui/MusicManager.h"
#include "ui/VideoManager.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Utils {

namespace {
// These Refs are shared by all callers in the process, one for each object that a getter
// remembers.
engine::Ref<Manager::GameManager> gameManagerRef;
engine::Ref<Manager::BundleManager> bundleManagerRef;
engine::Ref<Manager::ResManager> resManagerRef;
engine::Ref<Net::NetworkManager> networkManagerRef;
engine::Ref<Manager::UIManager> uiManagerRef;
engine::Ref<Manager::SDKManager> sdkManagerRef;
engine::Ref<Manager::PlatformUtilManager> platformUtilManagerRef;
engine::Ref<Manager::MusicManager> musicManagerRef;
engine::Ref<Manager::TimerManager> timerManagerRef;
engine::Ref<Manager::VideoManager> videoManagerRef;
engine::Ref<Manager::DownloadZipManager> downloadZipManagerRef;
engine::Ref<::PlatformAdapter> platformAdapterRef;
engine::Ref<toolkit::UIFont> globalFontRef;
}  // namespace

engine::GameObject* ioo::manager() { return ManagerLookup::Object(); }

Manager::GameManager* ioo::gameManager() { return ManagerLookup::Find(gameManagerRef); }
Manager::BundleManager* ioo::bundleManager() { return ManagerLookup::Find(bundleManagerRef); }
// The download manager is located by its own class, which is why it has no Ref above.
Manager::DownloadManager* ioo::downloadManager() { return Manager::DownloadManager::Locate(); }
Manager::ResManager* ioo::resManager() { return ManagerLookup::Find(resManagerRef); }

Net::NetworkManager* ioo::networkManager() { return ManagerLookup::Find(networkManagerRef); }
Manager::UIManager* ioo::uiManager() { return ManagerLookup::Find(uiManagerRef); }
Manager::SDKManager* ioo::sdkManager() { return ManagerLookup::Find(sdkManagerRef); }
Manager::PlatformUtilManager* ioo::platformUtilManager() { return ManagerLookup::Find(platformUtilManagerRef); }
Manager::MusicManager* ioo::musicManager() { return ManagerLookup::Find(musicManagerRef); }
Manager::TimerManager* ioo::timerManager() { return ManagerLookup::Find(timerManagerRef); }
Manager::VideoManager* ioo::videoManager() { return ManagerLookup::Find(videoManagerRef); }
Manager::DownloadZipManager* ioo::downloadZipManager() { return ManagerLookup::Find(downloadZipManagerRef); }

::PlatformAdapter* ioo::platformAdapter() {
    // A Ref that is set is not enough: an object already marked for destruction can still be
    // reached through it, so that case goes on to a new search.
    if (platformAdapterRef && !platformAdapterRef->IsPendingDestroy()) return platformAdapterRef.get();
    engine::GameObject* object = engine::GameObject::Find("PlatformAdapter");
    // A failed search stores null, so the next call searches again and an adapter created later is
    // found.
    platformAdapterRef = object ? ManagerLookup::FirstLive<::PlatformAdapter>(*object) : nullptr;
    return platformAdapterRef.get();
}

toolkit::UIFont* ioo::globalFont() {
    if (globalFontRef && !globalFontRef->IsPendingDestroy()) return globalFontRef.get();
    Manager::ResManager* res = resManager();
    // A font that is not a toolkit::UIFont fails the cast and gives null, as does an absent
    // resource manager. Null does not count as remembered, so the next call tries to load again.
    globalFontRef = res ? dynamic_cast<toolkit::UIFont*>(res->LoadFont(Const::GlobalFont)) : nullptr;
    return globalFontRef.get();
}

Manager::ScriptHost* ioo::luaMgr() {
    Manager::GameManager* gm = gameManager();
    // During quitting the result is null although the game manager is still there, so one null
    // test covers both cases for the caller.
    if (!gm || gm->AppWillQuit()) return nullptr;
    return &gm->LuaMgr();
}

// ---- script members ----

void ioo::Bind(engine::TypeBuilder<ioo>& b) {
    // The getters themselves are registered, not their present results, so a script's read goes
    // through the lookup again. The quoted names are the ones scripts use: renaming a C++ getter
    // must leave them as they are.
    b.StaticReadOnly("manager", &ioo::manager).StaticReadOnly("gameManager", &ioo::gameManager)
        .StaticReadOnly("networkManager", &ioo::networkManager)
        .StaticReadOnly("bundleManager", &ioo::bundleManager)
        .StaticReadOnly("downloadManager", &ioo::downloadManager)
        .StaticReadOnly("resManager", &ioo::resManager)
        .StaticReadOnly("uiManager", &ioo::uiManager)
        .StaticReadOnly("sdkManager", &ioo::sdkManager)
        .StaticReadOnly("platformUtilManager", &ioo::platformUtilManager)
        .StaticReadOnly("musicManager", &ioo::musicManager)
        .StaticReadOnly("timerManager", &ioo::timerManager)
        .StaticReadOnly("videoManager", &ioo::videoManager)
        .StaticReadOnly("downloadZipManager", &ioo::downloadZipManager)
        .StaticReadOnly("platformAdapter", &ioo::platformAdapter)
        .StaticReadOnly("globalFont", &ioo::globalFont)
        .StaticReadOnly("luaMgr", &ioo::luaMgr);
}

}  // namespace Com::Vossa::Framework::Utils
