#pragma once
// What the pack flows ask of the UI room: their OK-only message box, closing every box, and the
// download screen that GameManager::CreateUpdateZipPanel makes. The app room installs the UI's
// side at start-up; until then the default logs what would have been shown, shows no box (the
// flow waits for an OK that never comes) and makes no screen. Main thread.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Port.h"

namespace engine {
class Component;
}

namespace Com::Vossa::Framework {

// The download screen as the pack flows drive it (ZipSceneCtrl).
class IZipScreen {
public:
    virtual ~IZipScreen() = default;
    // The full screen (video, comic, cards) or, for true, the plain progress bar.
    virtual void Play(bool useOldVersionGUI) = 0;
    virtual void refreshDownloadUpdateView(float progress, std::int64_t kilobytesLeft, float megabytesPerSecond) = 0;
    // type 1 while unpacking, 2 when done.
    virtual void refreshUpdateView(float progress, int type) = 0;
    virtual void DestroyManual() = 0;
};

class IZipPackUi {
public:
    virtual ~IZipPackUi() = default;
    // "Prefabs/CommonPrefabs/MsgBox_Ok.prefab" at depth Top with an empty title; onConfirm runs
    // when the player closes it. False when no box could be made.
    virtual bool ShowOkBox(const std::string& content, std::function<void()> onConfirm) = 0;
    virtual void DestroyAllMsgBox() = 0;
    // The download screen's component (it is also an IZipScreen); null when none could be made.
    virtual engine::Component* CreateUpdateZipPanel() = 0;
};

using ZipPackUi = Port<IZipPackUi>;
template <>
IZipPackUi& Port<IZipPackUi>::Default();

}  // namespace Com::Vossa::Framework
