#pragma once
// Relays the host's notch and safe-area reports to the scripts' handlers and keeps the last
// safe-area report for Platform::GetSafeArea. A component on the "GameManager" object, added and
// initialised at start-up. When the device is turned upright while the screen stays in another
// orientation, it asks the host for the safe area again: once per such turn, not every frame the
// mismatch lasts. Nothing reaches the handlers once the application quits. Main thread.
#include <optional>
#include <string>
#include <utility>

#include "core/Callbacks.h"
#include "core/ManagerInit.h"
#include "platform/engine/Component.h"
#include "platform/host/Orientation.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class PlatformUtilManager : public engine::Component, public IManagerInit {
public:
    using OnNotch = CallbackString;
    using OnSafeAreaChanged = CallbackString;

    // The last safe-area report while a handler took it; empty otherwise.
    static inline std::string safeAreaJson;

    OnNotch onNotch;
    OnSafeAreaChanged onSafeAreaChanged;

    // Leaves both handlers to the scripts.
    void Init() override {}
    void OnNotchBack(const std::string& ret);
    void OnNotchArea(const std::string& ret);
    // Kept and handed on only while the scripts have a handler.
    void OnSafeAreaChangedBack(const std::string& ret);

    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<PlatformUtilManager>& b);

private:
    // The device and screen orientations of the mismatch last asked about; empty while they agree.
    std::optional<std::pair<host::DeviceOrientation, host::ScreenOrientation>> askedFor_;
};

}  // namespace Com::Vossa::Framework::Manager
