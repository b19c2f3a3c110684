/*
 * Holds the simulated device and screen orientation in two process-wide atomics and turns
 * configuration names into enum values. Each atomic is read and written on its own, so a reader
 * may see a new device value beside an old screen value.
 */
#include "platform/host/Orientation.h"

#include <array>
#include <atomic>
#include <utility>

namespace host {

namespace {

std::atomic<DeviceOrientation> gDevice{DeviceOrientation::Portrait};
std::atomic<ScreenOrientation> gScreen{ScreenOrientation::Portrait};

constexpr std::array<std::pair<std::string_view, DeviceOrientation>, 7> kNames = {{
    {"unknown", DeviceOrientation::Unknown},
    {"portrait", DeviceOrientation::Portrait},
    {"portraitUpsideDown", DeviceOrientation::PortraitUpsideDown},
    {"landscapeLeft", DeviceOrientation::LandscapeLeft},
    {"landscapeRight", DeviceOrientation::LandscapeRight},
    {"faceUp", DeviceOrientation::FaceUp},
    {"faceDown", DeviceOrientation::FaceDown},
}};

}  // namespace

DeviceOrientation Orientation::device() { return gDevice.load(); }
ScreenOrientation Orientation::screen() { return gScreen.load(); }
void Orientation::SetDevice(DeviceOrientation o) { gDevice.store(o); }
void Orientation::SetScreen(ScreenOrientation o) { gScreen.store(o); }

std::optional<DeviceOrientation> Orientation::DeviceFromName(std::string_view name) {
    for (const auto& [n, o] : kNames)
        if (n == name) return o;
    return std::nullopt;
}

std::optional<ScreenOrientation> Orientation::ScreenFromName(std::string_view name) {
    const std::optional<DeviceOrientation> o = DeviceFromName(name);
    if (!o || *o == DeviceOrientation::Unknown || *o == DeviceOrientation::FaceUp || *o == DeviceOrientation::FaceDown)
        return std::nullopt;
    // The cast relies on both enums giving the four upright positions the same numbers:
    // "landscapeLeft" is 3 in each. Values without a screen counterpart are turned away above; a
    // new one must be too.
    return static_cast<ScreenOrientation>(*o);
}

}  // namespace host
