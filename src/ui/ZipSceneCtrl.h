#pragma once
// The download screen's root component, as far as the pack flows drive it until the full screen
// (video, comic, cards) lands: it keeps what it was last shown and logs each change of phase.
#include <cstdint>

#include "content/ZipPackUi.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class ZipSceneCtrl : public engine::Component, public Com::Vossa::Framework::IZipScreen {
public:
    void Init();
    void Play(bool useOldVersionGUI) override;
    void refreshDownloadUpdateView(float progress, std::int64_t kilobytesLeft, float megabytesPerSecond) override;
    void refreshUpdateView(float progress, int type) override;
    // Destroys the screen's object.
    void DestroyManual() override;

    bool Playing() const { return playing_; }
    bool OldVersionGUI() const { return oldVersionGUI_; }
    float Progress() const { return progress_; }
    int ViewType() const { return viewType_; }
    std::int64_t KilobytesLeft() const { return kilobytesLeft_; }
    float MegabytesPerSecond() const { return megabytesPerSecond_; }

    static void Bind(engine::TypeBuilder<ZipSceneCtrl>& b);

private:
    bool playing_ = false;
    bool oldVersionGUI_ = false;
    float progress_ = 0;
    int viewType_ = 0;  // 0 downloading, 1 unpacking, 2 done
    std::int64_t kilobytesLeft_ = 0;
    float megabytesPerSecond_ = 0;
};
