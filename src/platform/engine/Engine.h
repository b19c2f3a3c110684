#pragma once
// The engine: owns the scene and runs frames. One per process; every engine class reaches it.
//
// One frame: native messages are delivered, dispatcher jobs run, new components Start, Update,
// routines resume, LateUpdate, end of frame (end-of-frame routines, deferred destroys, a pending scene
// load, a pending quit).
//
// Two frame drivers:
// - Step(dt): one frame on the virtual clock. Real time (Time::realtimeSinceStartup) follows the
//   clock too, so tests can run "two seconds" in no time at all.
// - RunRealTime: frames paced by Application::targetFrameRate on the real clock (the player).
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Application.h"

namespace engine {

struct AppSettings {
    std::filesystem::path appFolder;   // Application::dataPath; empty: the current directory
    std::filesystem::path dataFolder;  // persistentDataPath; empty: a fresh temporary folder
    std::filesystem::path cacheFolder; // temporaryCachePath; empty: dataFolder/"TemporaryCache"
    std::filesystem::path packedFolder; // streamingAssetsPath; empty: appFolder/"StreamingAssets"
    PlatformKind platform = PlatformKind::Android;
    std::string version = "1.0.0";
    std::string productName;           // empty: the app folder's name
    bool developmentBuild = false;     // Application::isDebugBuild
};

struct RealTimeLimits {
    std::optional<int> frames;         // stop after this many frames
    std::optional<double> seconds;     // or after this much real time
    // Checked every frame; when it turns true the engine quits at the end of that frame.
    const std::atomic<bool>* stopRequested = nullptr;
};

class Engine {
public:
    // Destroys everything at once (OnDisable and OnDestroy run), forgets queued messages, jobs,
    // routines and resources, closes the preferences and starts afresh with these settings. The
    // calling thread becomes the main thread. A temporary data folder made by an earlier Reset is
    // removed.
    static void Reset(AppSettings settings = {});
    static const AppSettings& settings();

    // Virtual clock: advances by dt seconds and runs one frame. False once the application has quit
    // (no frame runs then).
    static bool Step(double dt = 1.0 / 30);
    // Frames of dt each until `seconds` of virtual time have passed (the last frame may be shorter).
    static void Advance(double seconds, double dt = 1.0 / 30);
    // Frames on the real clock until a limit is reached or the application quits; at the last
    // frame the engine quits its way. Returns the number of frames run.
    static int RunRealTime(const RealTimeLimits& limits);

    static bool InFrame();
    static bool HasQuit();

    // The app's start-up has run its scripts' start to the end (the player's --strict asks);
    // Reset forgets it.
    static void NoteScriptsStarted();
    static bool ScriptsStarted();

    // The host's pause and focus reports: OnApplicationPause / OnApplicationFocus on every awake
    // component of an active object, at once. Main thread.
    static void SetApplicationPause(bool paused);
    static void SetApplicationFocus(bool focused);

    // Reads a scene file (a JSON array of object trees, see Resources.h). On success the roots not
    // kept across loads are destroyed and the new scene is built: at once outside a frame, at the
    // end of the frame inside one. On failure nothing changes and *error says why in one line.
    static bool LoadScene(const std::filesystem::path& file, std::string* error = nullptr);

    // Run by the player (and by tests that want them) once the app's settings are in force and
    // before the scene loads: the engine reads its own part of the app's host.json (reachability),
    // then the added hooks run in order (the host reads the rest there). A hook that fails stops
    // the start with its message.
    using AppStartHook = std::function<bool(const AppSettings& settings, std::string* error)>;
    static void AddAppStartHook(AppStartHook hook);
    static bool RunAppStartHooks(std::string* error);
};

}  // namespace engine
