#pragma once
// The engine's state, shared by the engine's own files. Not for use outside src/platform/engine.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"

namespace engine {

// The one place that moves objects through their life: the friend that Object, GameObject and
// Component grant.
class ObjectLifetime {
public:
    static void MarkPendingDestroy(Object& object) { object.MarkPendingDestroy(); }

    // Brings a component's callbacks in line with its state: Awake on first activation, OnEnable /
    // OnDisable as enabled-and-active changes. Does nothing while a tree is being built.
    static void Sync(Component& component);
    // Sync for every component of the hierarchy, parents first.
    static void SyncTree(GameObject& root);
    // Recomputes activeInHierarchy below (and including) go after an activation or parent change,
    // then runs the callbacks that follow from it.
    static void RefreshActive(GameObject& go);
    // OnDisable and OnDestroy across the hierarchy, then frees it. go must not be used afterwards.
    static void DestroyNow(GameObject& go);
    static void DestroyNow(Component& component);

    static void StopRoutinesOf(Component& component);
    static void MarkStarted(Component& component);
    // Recomputes the component's entry in World::frameCalls.
    static void RefreshFrameCalls(Component& c);

private:
    static void SetEnabledCalled(Component& c, bool on);
    static void SetActiveFlags(GameObject& go, bool parentActive, std::vector<Ref<GameObject>>& changed);
    static void MarkDestroying(GameObject& go);
    static void DisableTree(GameObject& go);
    static void DestroyCallbacks(GameObject& go);
    static void Unlink(GameObject& go);
};

namespace detail {

struct NativeMessage {
    std::string object;
    std::string method;
    std::string arg;
};

struct World {
    World();

    AppSettings settings;
    std::string dataPath, streamingAssetsPath, persistentDataPath, temporaryCachePath, productName;
    std::filesystem::path autoDataFolder;  // made by the engine; removed on the next Reset and at exit
    int autoDataFolderOwner = 0;           // the process that made it (a forked child leaves it alone)

    // Every component with life-cycle callbacks, in creation order; destroyed ones leave null slots,
    // compacted at the end of the frame (or once they are half the list), never while walked.
    std::vector<Component*> components;
    // Beside each slot: the per-frame callbacks it gets now (started, OnEnable run since its last
    // OnDisable, and the type overrides the callback), else null. The frame loop reads only these
    // for the components it skips, and never the component's memory to find the call; the counts
    // of non-null entries let it skip a whole pass.
    std::vector<FrameCall> updates, lateUpdates;
    std::size_t updateCount = 0, lateUpdateCount = 0;
    std::size_t holes = 0;
    int walking = 0;
    // Root objects own the scene. Declared after `components` so it is torn down first.
    std::vector<std::unique_ptr<GameObject>> roots;

    std::vector<Ref<Object>> destroyQueue;
    // Components enabled but not yet started; the start phase takes them.
    std::vector<Ref<Component>> startQueue;
    std::vector<std::shared_ptr<RoutineState>> routines;

    std::mutex queueMutex;
    std::vector<NativeMessage> messages;
    std::vector<std::function<void()>> jobs;

    std::vector<Engine::AppStartHook> startHooks;

    int constructing = 0;  // trees being built: no callbacks until they are complete
    bool inFrame = false;
    bool inEndPhase = false;
    bool quitRequested = false;
    bool quitting = false;
    bool quit = false;
    bool scriptsStarted = false;
    std::optional<nlohmann::json> pendingScene;
    std::string pendingSceneName;
    Scene activeScene;

    // Time.
    // Read by any thread (Time::realtimeSinceStartup).
    std::atomic<bool> realClock{false};
    std::atomic<std::chrono::steady_clock::rep> realStart{0};  // steady clock ticks at real time 0
    std::atomic<double> virtualRealtime{0};
    double time = 0, unscaledTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1;
    int frameCount = 0;

    // Application, screen, device.
    int targetFrameRate = -1;
    int screenWidth = 1080, screenHeight = 1920;
    int sleepTimeout = SleepTimeout::SystemSetting;
    std::string deviceUniqueIdentifier, deviceModel, deviceName, operatingSystem;

    void ApplySettings(AppSettings s);
    void ResetValues();
    void RemoveAutoDataFolder();
    void Compact();
};

World& W();

// Keeps the component list stable (no compaction) while walked.
struct WalkGuard {
    WalkGuard() { ++W().walking; }
    ~WalkGuard() {
        World& w = W();
        if (--w.walking == 0 && w.holes) w.Compact();
    }
};

// While alive, built objects get no callbacks; the outermost guard leaves them to the builder.
struct ConstructionGuard {
    ConstructionGuard() { ++W().constructing; }
    ~ConstructionGuard() { --W().constructing; }
};

// Logs the exception in flight (call only from a catch block).
void ReportCallbackException(const char* what, Component& component);
// Runs one engine callback; an exception is logged and swallowed. Inline: it runs for every
// component twice a frame.
template <class F>
void Call(const char* what, Component& component, F&& f) {
    try {
        f();
    } catch (...) {
        ReportCallbackException(what, component);
    }
}

void RegisterComponent(Component& component);
void UnregisterComponent(Component& component);

// Routine scheduler.
void ResumeRoutine(const std::shared_ptr<RoutineState>& state);
void RunRoutines(bool endOfFrame);
void DestroyAllRoutines();

// Other parts of the engine that keep state.
void ClosePlayerPrefs();
void UnloadResources();
void DeliverMessages();
void RunJobs();
void ClearQueues();

// Component types and fields through the type registry.
Component* AddComponentByName(GameObject& go, std::string_view typeName, std::string* error);
bool ReceiveByRegistry(Component& component, const std::string& method, const std::string& arg);
bool SetField(Component& component, const std::string& field, const nlohmann::json& value, std::string* error);

// host.json's "reachability", read when an app starts (the first of the start-up hooks).
bool LoadReachability(const AppSettings& settings, std::string* error);

// Builds a validated tree (see Resources.h), naming its root `rootName` when given.
GameObject& BuildTree(const nlohmann::json& tree, GameObject* parent, const std::string* rootName);
// A component spec's place in its scene file ("scene.json, line 3, column 20"), set by LoadScene
// on components it cannot add; the warning that skips them names it.
inline constexpr const char* kPlaceKey = "@place";

}  // namespace detail
}  // namespace engine
