#include "core/PlatformUtilManager.h"

#include "core/GameHost.h"
#include "core/Platform.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

namespace {

// The handlers are the scripts'; once the application quits they are not called any more.
bool Quitting() { return GameHost::Get().AppWillQuit(); }

}  // namespace

void PlatformUtilManager::OnNotchBack(const std::string& ret) {
    if (onNotch && !Quitting()) onNotch(ret);
}

void PlatformUtilManager::OnNotchArea(const std::string& ret) { OnNotchBack(ret); }

void PlatformUtilManager::OnSafeAreaChangedBack(const std::string& ret) {
    if (!onSafeAreaChanged || Quitting()) return;
    safeAreaJson = ret;
    onSafeAreaChanged(ret);
}

void PlatformUtilManager::Update() {
    if (Quitting()) return;
    using host::DeviceOrientation;
    const DeviceOrientation device = host::Orientation::device();
    const host::ScreenOrientation screen = host::Orientation::screen();
    const bool upright = device == DeviceOrientation::Portrait || device == DeviceOrientation::PortraitUpsideDown;
    if (!upright || static_cast<int32_t>(screen) == static_cast<int32_t>(device)) {
        askedFor_.reset();
        return;
    }
    // The host's answer does not change while the device stays as it is; one question per turn.
    if (askedFor_ && askedFor_->first == device && askedFor_->second == screen) return;
    askedFor_.emplace(device, screen);
    safeAreaJson.clear();
    OnSafeAreaChangedBack(Utils::Platform::GetSafeArea());
}

void PlatformUtilManager::OnDestroy() {
    onNotch = nullptr;
    onSafeAreaChanged = nullptr;
    safeAreaJson.clear();
}

void PlatformUtilManager::Bind(engine::TypeBuilder<PlatformUtilManager>& b) {
    using P = PlatformUtilManager;
    b.Base<engine::Component>()
        .AsComponent()
        .StaticProperty("safeAreaJson", &P::safeAreaJson)
        .Property("onNotch", &P::onNotch)
        .Property("onSafeAreaChanged", &P::onSafeAreaChanged)
        .Method("Init", &P::Init)
        .Method("OnSafeAreaChangedBack", &P::OnSafeAreaChangedBack)
        .Method("OnNotchBack", &P::OnNotchBack);
}

}  // namespace Com::Vossa::Framework::Manager
