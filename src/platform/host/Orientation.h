#pragma once
// The simulated device's orientation sensor and its screen: how the device is held and which way
// the screen is drawn. On a phone the two differ while the app locks the screen to one
// orientation and the player turns the device; here a test or the app's host.json turns them.
// Reading them is not a call into the host activity (the engine reads them as it reads the
// screen size). Any thread.
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

enum class DeviceOrientation : int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

enum class ScreenOrientation : int32_t {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
};

class Orientation {
public:
    static DeviceOrientation device();
    static ScreenOrientation screen();
    static void SetDevice(DeviceOrientation o);
    static void SetScreen(ScreenOrientation o);

    // host.json's names: "unknown", "portrait", "portraitUpsideDown", "landscapeLeft",
    // "landscapeRight", "faceUp", "faceDown" (the screen takes the four upright ones).
    static std::optional<DeviceOrientation> DeviceFromName(std::string_view name);
    static std::optional<ScreenOrientation> ScreenFromName(std::string_view name);
};

}  // namespace host
