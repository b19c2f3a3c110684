#pragma once
// What the app knows about itself and its device. Paths and platform come from the run's
// AppSettings (Engine::Reset / the player); the device values can be set by the host or a test.
#include <string>

namespace engine {

enum class PlatformKind { Android, IOS, Editor };

class Application {
public:
    // The app folder (its Resources/, StreamingAssets/, scene.json live here).
    static const std::string& dataPath();
    // APP/StreamingAssets, or the packed folder the settings name: built-in asset bundles.
    static const std::string& streamingAssetsPath();
    // The writable data folder of this app.
    static const std::string& persistentDataPath();
    static const std::string& temporaryCachePath();
    static const std::string& version();
    static const std::string& productName();
    static PlatformKind platform();
    static bool isEditor() { return platform() == PlatformKind::Editor; }
    static bool isMobilePlatform() { return platform() != PlatformKind::Editor; }
    // A development build (AppSettings::developmentBuild).
    static bool isDebugBuild();
    // True from the engine's start until the quit has been carried out.
    static bool isPlaying();

    // Recorded; the real-time frame driver paces frames by it (0 or less: 30 frames a second).
    static int targetFrameRate();
    static void set_targetFrameRate(int fps);

    // Quits the engine's way at the end of the current frame (at once outside a frame):
    // OnApplicationQuit on every component, preferences saved, then everything destroyed.
    static void Quit();
};

// Values of Screen::sleepTimeout.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static void SetResolution(int width, int height);
    static int sleepTimeout();
    static void set_sleepTimeout(int timeout);
};

class SystemInfo {
public:
    static const std::string& deviceUniqueIdentifier();
    static const std::string& deviceModel();
    static const std::string& deviceName();
    static const std::string& operatingSystem();
    static void set_deviceUniqueIdentifier(std::string id);
    static void set_deviceModel(std::string model);
    static void set_deviceName(std::string name);
    static void set_operatingSystem(std::string os);
};

}  // namespace engine
