/*
 * Runs the engine around one World, which the functions here reach through W(). Step, Advance and
 * RunRealTime pick the time step and pass it to RunFrame, which delivers messages, runs jobs,
 * Start, Update, routines and LateUpdate in that order, renders, and leaves deferred destroys, a
 * pending scene and a pending quit to EndFrame. Quit and LoadScene act at once outside a frame but
 * leave a request inside one, so callbacks don't have the scene replaced under them. Reset tears
 * the World down and sets it up again, which also makes it usable after a quit. The Time,
 * Application, Screen and SystemInfo accessors read and write the same World.
 */
#include "platform/engine/Engine.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Console.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace detail {

namespace {

// The World is never destroyed, so no destructor can remove the folder; a plain function does it
// because atexit takes no captures.
void RemoveAutoFolderAtExit() { W().RemoveAutoDataFolder(); }

// Never reused within a process, so a script that kept a handle sees the scene change.
int32_t NewSceneHandle() {
    // The first handle is 1, and the counter lives outside the World so that Reset doesn't restart
    // it.
    static int32_t last = 0;
    return ++last;
}

}  // namespace

World& W() {
    // Never destroyed: objects' destructors may still run engine code during process exit.
    static World* world = [] {
        // The constructor must not call W(), directly or through a helper: entering a static's
        // initialisation again from within itself is undefined.
        auto* w = new World();
        std::atexit(RemoveAutoFolderAtExit);
        return w;
    }();
    return *world;
}

// With empty settings this already makes a temporary data folder, before the first Reset; that
// Reset then removes it.
World::World() {
    ResetValues();
    ApplySettings({});
}

// Puts the per-run values back to their defaults. It leaves queues, component slots and start
// hooks alone: Reset clears the first two itself, and the hooks stay in force from one run to the
// next.
void World::ResetValues() {
    realClock = false;
    // Stored as a raw tick count, so that it can be loaded and stored atomically;
    // Time::realtimeSinceStartup turns it back into a time point.
    realStart = std::chrono::steady_clock::now().time_since_epoch().count();
    virtualRealtime = 0;
    time = unscaledTime = 0;
    deltaTime = unscaledDeltaTime = 0;
    timeScale = 1;
    frameCount = 0;
    scriptsStarted = false;
    // A value of 0 or below sets no rate, and RunRealTime then falls back to 30.
    targetFrameRate = -1;
    screenWidth = 1080;
    screenHeight = 1920;
    sleepTimeout = SleepTimeout::SystemSetting;
    deviceUniqueIdentifier = "5f0c3b1e9a7d4c2b8e6f1a3d5c7b9e0f";
    deviceModel = "Vossa Headless Phone";
    deviceName = "vossa-headless";
    operatingSystem = "Android OS 12 / API-31";
    constructing = 0;
    inFrame = inEndPhase = false;
    quitRequested = quitting = quit = false;
    pendingScene.reset();
    // Even the unnamed empty scene gets a new handle, so one kept from before a Reset no longer
    // matches.
    activeScene = {NewSceneHandle(), ""};
}

void World::RemoveAutoDataFolder() {
    if (autoDataFolder.empty()) return;
    std::error_code ec;
    // A forked child carries a copy of this World; the pid check keeps it from deleting the folder
    // its parent still uses. Errors while deleting are ignored.
    if (autoDataFolderOwner == getpid()) std::filesystem::remove_all(autoDataFolder, ec);
    autoDataFolder.clear();
}

// Fills in defaults, then publishes the paths as strings. The order matters, since the cache
// folder and product name derive from folders already made absolute. A cacheFolder that was given
// is taken as it stands, and an empty packedFolder stays empty in settings and is resolved just
// for streamingAssetsPath.
void World::ApplySettings(AppSettings s) {
    std::error_code ec;
    if (s.appFolder.empty()) s.appFolder = std::filesystem::current_path(ec);
    s.appFolder = std::filesystem::absolute(s.appFolder, ec).lexically_normal();
    if (!s.packedFolder.empty()) s.packedFolder = std::filesystem::absolute(s.packedFolder, ec).lexically_normal();
    if (s.dataFolder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "vossa-engine-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
        if (mkdtemp(pattern.data())) {
            s.dataFolder = pattern;
            // Set just for a folder made here, so RemoveAutoDataFolder doesn't touch a dataFolder
            // the caller chose.
            autoDataFolder = pattern;
            autoDataFolderOwner = getpid();
        }
    }
    s.dataFolder = std::filesystem::absolute(s.dataFolder, ec).lexically_normal();
    if (s.cacheFolder.empty()) s.cacheFolder = s.dataFolder / "TemporaryCache";
    if (s.productName.empty()) {
        auto folder = s.appFolder;
        // Normalising keeps a trailing slash, which leaves an empty filename: "/apps/demo/" first
        // becomes "/apps/demo", and the product name is then "demo".
        if (!folder.has_filename()) folder = folder.parent_path();
        s.productName = folder.filename().string();
    }
    // Drops trailing slashes so that callers can append "/name"; the size check keeps the root "/"
    // itself.
    auto text = [](const std::filesystem::path& p) {
        std::string t = p.string();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    dataPath = text(s.appFolder);
    streamingAssetsPath = text(s.packedFolder.empty() ? s.appFolder / "StreamingAssets" : s.packedFolder);
    persistentDataPath = text(s.dataFolder);
    temporaryCachePath = text(s.cacheFolder);
    productName = s.productName;
    // Moved last, because the lines above still read s.
    settings = std::move(s);
}

}  // namespace detail

using detail::W;
using detail::World;

namespace {

// Looks at the back of roots afresh on each turn, since callbacks may add or remove roots.
// keepAcrossLoads is not asked: kept objects go too.
void DestroyEverything() {
    World& w = W();
    while (!w.roots.empty()) {
        GameObject& last = *w.roots.back();
        ObjectLifetime::DestroyNow(last);
        // A callback may have put a new root in its place; DestroyNow removed `last` either way.
    }
}

// components, updates and lateUpdates are parallel arrays: slot i in each belongs to the same
// component, and an empty call means it takes no part in that phase. Slots must not shift during
// the loop; EndFrame compacts them only while nothing is walking.
void RunPhase(bool late) {
    World& w = W();
    if ((late ? w.lateUpdateCount : w.updateCount) == 0) return;
    detail::WalkGuard guard;
    const std::vector<detail::FrameCall>& calls = late ? w.lateUpdates : w.updates;
    const char* what = late ? "LateUpdate" : "Update";
    // Fixed before the loop: with 5 slots at the start, a sixth added by a callback is not visited
    // in this pass.
    const std::size_t count = w.components.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Read afresh each time: a callback may destroy components at once.
        const detail::FrameCall call = calls[i];
        if (!call) continue;
        Component* c = w.components[i];
        // call and c are captured by value, so the lambda doesn't depend on the vectors if the
        // callback changes them.
        detail::Call(what, *c, [call, c] { call(*c); });
    }
}

// Gives waiting components their Start ahead of this frame's Update. The queue is walked by index
// with a fresh size() because Start may append to it, which could invalidate iterators.
void StartPhase() {
    World& w = W();
    // Components enabled during Start start in this same pass.
    for (std::size_t i = 0; i < w.startQueue.size(); ++i) {
        Component* c = w.startQueue[i].get();
        // One disabled since is queued again when it is next enabled.
        if (!c || c->started() || !c->isActiveAndEnabled()) continue;
        // Marked before the call, so a component that is queued twice, or queued again from its
        // own Start, is still started once. This also refreshes its frame calls before RunPhase
        // reads them.
        ObjectLifetime::MarkStarted(*c);
        detail::Call("Start", *c, [c] { c->Start(); });
    }
    w.startQueue.clear();
}

void RunDeferredDestroys() {
    World& w = W();
    // OnDestroy may destroy more; those go in the same frame.
    for (int round = 0; round < 64 && !w.destroyQueue.empty(); ++round) {
        // The batch is moved out so that callbacks can append to the queue while the batch is
        // walked; clear() puts the moved-from queue into a known empty state.
        auto batch = std::move(w.destroyQueue);
        w.destroyQueue.clear();
        for (auto& ref : batch) {
            Object* o = ref.get();
            // Null when an earlier entry already took the object with it, as a parent does with
            // its child.
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                ObjectLifetime::DestroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                ObjectLifetime::DestroyNow(*c);
            }
        }
    }
}

// Replaces the scene: roots not kept are destroyed, the new trees are built, and only then are
// they synced. Handles are used in both passes because a callback for one root may destroy
// another. The JSON must have passed the checks in LoadScene.
void ApplyScene(const nlohmann::json& scene, const std::string& name) {
    World& w = W();
    std::vector<Ref<GameObject>> old;
    for (auto& root : w.roots) {
        if (!root->keepAcrossLoads()) old.emplace_back(root.get());
    }
    for (auto& ref : old) {
        if (ref) ObjectLifetime::DestroyNow(*ref);
    }
    std::vector<Ref<GameObject>> built;
    {
        // The inner scope ends the guard once the trees are built, before SyncTree runs on them.
        detail::ConstructionGuard guard;
        for (const auto& tree : scene) built.emplace_back(&detail::BuildTree(tree, nullptr, nullptr));
    }
    // Set before the sync, so code run by it already sees the new scene as the active one.
    w.activeScene = {detail::NewSceneHandle(), name};
    for (auto& ref : built) {
        if (ref) ObjectLifetime::SyncTree(*ref);
    }
}

// OnApplicationQuit runs while the scene is still whole; the preferences are saved after it, so
// values set in those callbacks are written, and the objects are destroyed after that.
void DoQuit() {
    World& w = W();
    if (w.quitting || w.quit) return;
    // While this is set, a Quit or LoadScene from a callback is turned away. quit itself turns
    // true at the very end, so HasQuit stays false during the teardown.
    w.quitting = true;
    {
        // A snapshot of handles, because a callback may destroy components or change the slots;
        // those gone by their turn are skipped.
        std::vector<Ref<Component>> awake;
        for (Component* c : w.components) {
            if (c && c->awoken() && c->gameObject().activeInHierarchy()) awake.emplace_back(c);
        }
        for (auto& c : awake) {
            if (c) detail::Call("OnApplicationQuit", *c, [&] { c->OnApplicationQuit(); });
        }
    }
    PlayerPrefs::Save();
    DestroyEverything();
    detail::DestroyAllRoutines();
    w.destroyQueue.clear();
    w.quit = true;
    w.quitting = false;
}

// The quit comes last, so a scene requested in the same frame is still built and then torn down
// with the rest.
void EndFrame() {
    World& w = W();
    w.inEndPhase = true;
    Renderer::RenderAll();
    detail::RunRoutines(true);
    RunDeferredDestroys();
    if (w.pendingScene) {
        // Moved out and reset before building, so a LoadScene called by the new scene's callbacks
        // isn't wiped; it waits for the end of the next frame.
        nlohmann::json scene = std::move(*w.pendingScene);
        w.pendingScene.reset();
        ApplyScene(scene, w.pendingSceneName);
    }
    w.inEndPhase = false;
    // Compacting moves slots, so holes stay for a later frame if a walk is still under way.
    if (w.holes && w.walking == 0) w.Compact();
    if (w.quitRequested) DoQuit();
}

// realDt is unscaled time. With realDt 0.1 and timeScale 0.5, deltaTime is 0.05 and time grows by
// 0.05, while unscaledTime grows by 0.1.
void RunFrame(double realDt) {
    World& w = W();
    // Turns Quit and LoadScene into requests, and makes a nested Step return without running a
    // frame.
    w.inFrame = true;
    w.unscaledDeltaTime = static_cast<float>(realDt);
    w.deltaTime = static_cast<float>(realDt * w.timeScale);
    w.unscaledTime += realDt;
    // Added up from realDt and not from the float deltaTime, so that rounding doesn't build up
    // over many frames.
    w.time += realDt * w.timeScale;
    ++w.frameCount;
    detail::DeliverMessages();
    detail::RunJobs();
    StartPhase();
    RunPhase(false);
    detail::RunRoutines(false);
    RunPhase(true);
    detail::RenderCameras();
    EndFrame();
    w.inFrame = false;
}

}  // namespace

void ObjectLifetime::MarkStarted(Component& component) {
    component.started_ = true;
    RefreshFrameCalls(component);
}

// Objects go first, while the queues and preferences their callbacks may use are still there.
// After a quit the scene is already gone, so that step is skipped.
void Engine::Reset(AppSettings settings) {
    World& w = W();
    SetMainThread();
    if (!w.quit) {
        w.quitting = true;  // no callback may queue a quit or a scene now
        DestroyEverything();
    }
    detail::DestroyAllRoutines();
    w.destroyQueue.clear();
    w.startQueue.clear();
    detail::ClearQueues();
    detail::ClosePlayerPrefs();
    detail::UnloadResources();
    // The slot arrays, their counts and the number of holes describe one another and must be
    // cleared together.
    w.components.clear();
    w.updates.clear();
    w.lateUpdates.clear();
    w.updateCount = w.lateUpdateCount = 0;
    w.holes = 0;
    // Must come before ApplySettings, which may overwrite the remembered path and so leave the old
    // folder behind.
    w.RemoveAutoDataFolder();
    w.ResetValues();
    w.ApplySettings(std::move(settings));
}

const AppSettings& Engine::settings() { return W().settings; }

bool Engine::Step(double dt) {
    World& w = W();
    // A call from inside a frame runs nothing and returns true; after a quit the result is false.
    if (w.quit || w.inFrame) return !w.quit;
    if (dt < 0) dt = 0;
    if (w.realClock) {
        // Back from the real clock: the virtual one goes on from the real time reached.
        w.virtualRealtime = Time::realtimeSinceStartup();
        // Cleared after the reading above, since realtimeSinceStartup chooses its clock by this
        // flag.
        w.realClock = false;
    }
    // The clock moves before the frame runs, so its callbacks already see a time that includes dt.
    w.virtualRealtime = w.virtualRealtime.load() + dt;
    RunFrame(dt);
    return !w.quit;
}

void Engine::Advance(double seconds, double dt) {
    // Without a positive step, left would not shrink and the loop below would not end.
    if (dt <= 0) dt = 1.0 / 30;
    double left = seconds;
    // Advance(1.0, 0.3) runs three steps of 0.3 and one of about 0.1. The tolerance keeps rounding
    // left over from the subtractions from costing another frame of almost no length.
    while (left > 1e-12 && !HasQuit()) {
        const double step = left < dt ? left : dt;
        Step(step);
        left -= step;
    }
}

int Engine::RunRealTime(const RealTimeLimits& limits) {
    using Clock = std::chrono::steady_clock;
    World& w = W();
    if (w.quit || w.inFrame) return 0;
    // Real time goes on from where the virtual clock left it.
    const double base = Time::realtimeSinceStartup();
    // The start is set back by the time already reached: with 5 seconds on the virtual clock it
    // lies 5 seconds in the past, and readings go on from 5.
    w.realStart = (Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(base)))
                      .time_since_epoch()
                      .count();
    // Turned on after realStart is stored, since a reader checks the flag first. It stays on after
    // the loop, until a Step switches back.
    w.realClock = true;
    const auto runStart = Clock::now();
    auto previous = runStart;
    int frames = 0;
    while (!w.quit) {
        // Read in each frame, so a new target rate takes effect from the next one.
        const int fps = w.targetFrameRate > 0 ? w.targetFrameRate : 30;
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
        const auto frameStart = Clock::now();
        double dt = std::chrono::duration<double>(frameStart - previous).count();
        // The first frame has no predecessor and would get 0, so it takes one nominal interval.
        if (frames == 0) dt = 1.0 / fps;
        previous = frameStart;
        const double elapsed = std::chrono::duration<double>(frameStart - runStart).count();
        // Decided before the frame runs, so that the last frame carries the quit itself: with a
        // limit of 3, the quit is requested when frames is 2. At least one frame runs, even with a
        // limit of 0.
        const bool lastByFrames = limits.frames && frames + 1 >= *limits.frames;
        // Looks one interval ahead: at 10 fps with a limit of 1 second, a frame starting at 0.9 is
        // the last.
        const bool lastBySeconds = limits.seconds && elapsed + 1.0 / fps >= *limits.seconds;
        const bool stop = limits.stopRequested && limits.stopRequested->load();
        if (lastByFrames || lastBySeconds || stop) w.quitRequested = true;
        RunFrame(dt);
        ++frames;
        if (w.quit) break;
        // Waits until a moment counted from the frame's start, so the work done is part of the
        // interval. A frame that ran over doesn't sleep.
        std::this_thread::sleep_until(frameStart + interval);
    }
    return frames;
}

bool Engine::InFrame() { return W().inFrame; }

bool Engine::HasQuit() { return W().quit; }

void Engine::NoteScriptsStarted() { W().scriptsStarted = true; }
bool Engine::ScriptsStarted() { return W().scriptsStarted; }

void Engine::SetApplicationPause(bool paused) {
    // Collected before the calls, because callbacks may destroy or add components; one added
    // meanwhile is not told.
    std::vector<Ref<Component>> awake;
    for (Component* c : W().components) {
        if (c && c->awoken() && c->gameObject().activeInHierarchy()) awake.emplace_back(c);
    }
    for (auto& c : awake) {
        if (c) detail::Call("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
    }
}

// Nothing is remembered between reports, so repeating the same value calls the components again.
void Engine::SetApplicationFocus(bool focused) {
    std::vector<Ref<Component>> awake;
    for (Component* c : W().components) {
        if (c && c->awoken() && c->gameObject().activeInHierarchy()) awake.emplace_back(c);
    }
    for (auto& c : awake) {
        if (c) detail::Call("OnApplicationFocus", *c, [&] { c->OnApplicationFocus(focused); });
    }
}

namespace {

// A component whose type is not registered is skipped with a warning; its place in the scene
// file goes with it (kPlaceKey), since the tree alone no longer knows where it came from.
void MarkUnknownComponents(nlohmann::json& scene, std::string_view text, const std::string& file) {
    std::map<std::string, int> seen;
    // A std::function, because the walk calls itself for the children.
    std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& node) {
        if (auto it = node.find("components"); it != node.end()) {
            for (auto& spec : *it) {
                const std::string type = spec["type"].get<std::string>();
                // Counted before the checks below, so known types count as well: n is 0 for the
                // first component of a type and 1 for the second.
                const int n = seen[type]++;
                if (type == "Transform") continue;
                const TypeInfo* info = TypeRegistry::Global().Find(type);
                // A type that is registered but can't be attached counts as unknown too.
                if (info && info->addComponent) continue;
                const std::string place = JsonMemberPlace(text, "type", type, n);
                if (!place.empty()) spec[detail::kPlaceKey] = file + ", " + place;
            }
        }
        if (auto it = node.find("children"); it != node.end())
            for (auto& child : *it) walk(child);
    };
    for (auto& tree : scene) walk(tree);
}

}  // namespace

// The file is read and checked completely before the World is touched, which is how a failure
// leaves the running scene as it was.
bool Engine::LoadScene(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read scene file " + file.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, a syntax error gives a discarded value, tested next.
    nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
    if (scene.is_discarded()) return fail("scene file " + file.string() + " is not valid JSON: " + JsonParseFailure(text));
    if (!scene.is_array()) return fail("scene file " + file.string() + " must hold a JSON array of objects");
    for (std::size_t i = 0; i < scene.size(); ++i) {
        std::string why;
        if (!ValidateObjectTree(scene[i], &why)) {
            return fail("scene file " + file.string() + ": object " + std::to_string(i) + ": " + why);
        }
    }
    MarkUnknownComponents(scene, text, file.string());
    World& w = W();
    if (w.quit || w.quitting) return fail("the application has quit");
    const std::string name = file.stem().string();
    if (w.inFrame) {
        // A second load in the same frame overwrites the first, so the last request wins.
        w.pendingScene = std::move(scene);
        w.pendingSceneName = name;
    } else {
        ApplyScene(scene, name);
    }
    return true;
}

void Engine::AddAppStartHook(AppStartHook hook) { W().startHooks.push_back(std::move(hook)); }

bool Engine::RunAppStartHooks(std::string* error) {
    auto run = [error](const AppStartHook& hook) {
        std::string why;
        // An empty hook counts as a success. The first failure ends the run, and later hooks are
        // not called.
        if (!hook || hook(W().settings, &why)) return true;
        if (error) *error = why.empty() ? "start-up hook failed" : why;
        return false;
    };
    // The engine's own device settings first, then the hooks others added.
    if (!run(&detail::LoadReachability)) return false;
    for (const auto& hook : W().startHooks) {
        if (!run(hook)) return false;
    }
    return true;
}

// ---- Time ----

float Time::deltaTime() { return W().deltaTime; }
float Time::unscaledDeltaTime() { return W().unscaledDeltaTime; }
double Time::time() { return W().time; }
double Time::unscaledTime() { return W().unscaledTime; }
double Time::realtimeSinceStartup() {
    const World& w = W();
    // The virtual clock stands still within a frame; the real one moves on between two calls. Both
    // frame drivers carry the value reached across a switch.
    if (!w.realClock.load()) return w.virtualRealtime.load();
    const auto start = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(w.realStart.load()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
float Time::timeScale() { return W().timeScale; }
// Negative scales become 0. At 0 the scaled time stands still while frames and unscaled time go
// on.
void Time::set_timeScale(float scale) { W().timeScale = scale < 0 ? 0 : scale; }
int Time::frameCount() { return W().frameCount; }

// ---- Application, Screen, SystemInfo ----

const std::string& Application::dataPath() { return W().dataPath; }
const std::string& Application::streamingAssetsPath() { return W().streamingAssetsPath; }
const std::string& Application::persistentDataPath() { return W().persistentDataPath; }
const std::string& Application::temporaryCachePath() { return W().temporaryCachePath; }
const std::string& Application::version() { return W().settings.version; }
const std::string& Application::productName() { return W().productName; }
PlatformKind Application::platform() { return W().settings.platform; }
bool Application::isDebugBuild() { return W().settings.developmentBuild; }

Scene Scenes::active() { return W().activeScene; }
// Still true during OnApplicationQuit and the destroys of a quit, since quit is set after them.
bool Application::isPlaying() { return !W().quit; }
int Application::targetFrameRate() { return W().targetFrameRate; }
void Application::set_targetFrameRate(int fps) { W().targetFrameRate = fps; }

void Application::Quit() {
    World& w = W();
    if (w.quit || w.quitting) return;
    // Inside a frame the remaining callbacks still run on a living scene, and EndFrame does the
    // quitting. Outside one, the application has quit when this returns.
    if (w.inFrame) {
        w.quitRequested = true;
    } else {
        DoQuit();
    }
}

int Screen::width() { return W().screenWidth; }
int Screen::height() { return W().screenHeight; }
void Screen::SetResolution(int width, int height) {
    W().screenWidth = width;
    W().screenHeight = height;
}
int Screen::sleepTimeout() { return W().sleepTimeout; }
void Screen::set_sleepTimeout(int timeout) { W().sleepTimeout = timeout; }

const std::string& SystemInfo::deviceUniqueIdentifier() { return W().deviceUniqueIdentifier; }
const std::string& SystemInfo::deviceModel() { return W().deviceModel; }
const std::string& SystemInfo::deviceName() { return W().deviceName; }
const std::string& SystemInfo::operatingSystem() { return W().operatingSystem; }
// Values set here last until the next Reset, which restores the defaults.
void SystemInfo::set_deviceUniqueIdentifier(std::string id) { W().deviceUniqueIdentifier = std::move(id); }
void SystemInfo::set_deviceModel(std::string model) { W().deviceModel = std::move(model); }
void SystemInfo::set_deviceName(std::string name) { W().deviceName = std::move(name); }
void SystemInfo::set_operatingSystem(std::string os) { W().operatingSystem = std::move(os); }

}  // namespace engine
