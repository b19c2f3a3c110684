#pragma once
// What the rooms below the app may ask of the game manager: its switches, the script host, the
// component their routines run on, the delayed call and the reload. The app room installs the
// game manager's side at start-up; until then (and in tests of the lower rooms) the default
// answers as if there were no game manager: switches off, no language tag, no script host, and
// delayed calls and reloads are dropped with a log line. Main thread.
#include <functional>
#include <string>

namespace engine {
class Component;
}

#include "core/Port.h"

namespace Com::Vossa::Framework {

namespace Manager {
class ScriptHost;
}

class IGameHost {
public:
    virtual ~IGameHost() = default;

    // Whether a game manager is up.
    virtual bool Exists() const = 0;
    // Whether the application is quitting.
    virtual bool AppWillQuit() const = 0;
    virtual bool IsLocalDebug() const = 0;
    virtual bool IsLuaLocalDebug() const = 0;
    virtual bool IsHotUpdate() const = 0;
    virtual bool IsZipUpdate() const = 0;
    virtual bool UseConcurrentHotUpdate() const = 0;
    virtual bool IPadBg() const = 0;
    virtual bool IsSDKDist() const = 0;
    // "thai", "indo" or empty.
    virtual std::string LanguageTag() const = 0;

    virtual void SetForceLog(bool on) = 0;
    virtual void SetLogoShowEnd(bool shown) = 0;
    virtual void SetPressedQuit(bool pressed) = 0;

    // The script host, created when there is none; null without a game manager or while the
    // application quits.
    virtual Manager::ScriptHost* Scripts() = 0;
    // The component that framework routines without a component of their own run on; null
    // without a game manager.
    virtual engine::Component* RoutineHost() = 0;
    // Runs func after `delay` scaled seconds (the next frame for 0).
    virtual void DelayCall(std::function<void()> func, float delay) = 0;
    // Destroys the script host and starts a new one.
    virtual void Reload() = 0;
};

using GameHost = Port<IGameHost>;
template <>
IGameHost& Port<IGameHost>::Default();

}  // namespace Com::Vossa::Framework
