#include "ui/ZipSceneCtrl.h"

#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeBuilder.h"


void ZipSceneCtrl::Init() {
    playing_ = false;
    progress_ = 0;
    viewType_ = 0;
}

void ZipSceneCtrl::Play(bool useOldVersionGUI) {
    playing_ = true;
    oldVersionGUI_ = useOldVersionGUI;
    Debugger::Log(useOldVersionGUI ? "ZipSceneCtrl: progress bar" : "ZipSceneCtrl: full screen");
}

void ZipSceneCtrl::refreshDownloadUpdateView(float progress, std::int64_t kilobytesLeft, float megabytesPerSecond) {
    progress_ = progress;
    kilobytesLeft_ = kilobytesLeft;
    megabytesPerSecond_ = megabytesPerSecond;
    viewType_ = 0;
}

void ZipSceneCtrl::refreshUpdateView(float progress, int type) {
    if (type != viewType_) Debugger::Log(type == 2 ? "ZipSceneCtrl: unpacked" : "ZipSceneCtrl: unpacking");
    progress_ = progress;
    viewType_ = type;
}

void ZipSceneCtrl::DestroyManual() { engine::Destroy(gameObject()); }

void ZipSceneCtrl::Bind(engine::TypeBuilder<ZipSceneCtrl>& b) {
    using Z = ZipSceneCtrl;
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Init", &Z::Init)
        .Method("Play", &Z::Play)
        .Method("refreshDownloadUpdateView", &Z::refreshDownloadUpdateView)
        .Method("refreshUpdateView", &Z::refreshUpdateView)
        .Method("DestroyManual", &Z::DestroyManual);
}
