#pragma once
// Test sides of core's ports for the tests of the rooms below the app, where no game manager and no
// content loader exist:
// - TestGameHost: a component for the scene object "GameManager" that answers GameHost while it
//   lives, as the game manager does: switches with the game manager's defaults, a script host made
//   (and booted) on first use and pumped every frame, delayed calls on its own routines.
// - LuaFolder: ContentAccess over the app folder, as the content room answers without a resource
//   manager: scripts from APP/Lua, paths in APP/StreamingAssets; installed while it lives.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ContentAccess.h"
#include "core/Debugger.h"
#include "core/DelayedCall.h"
#include "core/GameHost.h"
#include "core/Port.h"
#include "core/ScriptHost.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "support/Files.h"

namespace coretest {

namespace fw = Com::Vossa::Framework;

// A side of a port installed for its lifetime; the side before it comes back after.
template <class I>
class PortSide : public I {
public:
    PortSide() : previous_(&fw::Port<I>::Get()) { fw::Port<I>::Install(this); }
    ~PortSide() override { fw::Port<I>::Install(previous_); }
    PortSide(const PortSide&) = delete;
    PortSide& operator=(const PortSide&) = delete;

private:
    I* previous_;
};

class TestGameHost : public engine::Component, public fw::IGameHost {
public:
    ~TestGameHost() override { Uninstall(); }

    // The game manager's switches by its names and with its defaults; the derived answers follow
    // it too.
    bool localDebug = true;
    bool luaLocalDebug = true;
    bool hotUpdate = true;
    bool ifSkipDownloadZip = false;
    bool useConcurrentHotUpdate = true;
    bool iPadBg = true;
    bool isSDKDist = true;
    std::string languageTag;
    bool appWillQuit = false;
    bool forceLog = false;
    bool LogoShowEnd = false;
    bool PressedQuit = false;
    int reloads = 0;
    // Runs after the scripts' frame, as the game manager pumps the rooms above core.
    std::function<void()> everyFrame;

    void Awake() override {
        previous_ = &fw::GameHost::Get();
        fw::GameHost::Install(this);
        Debugger::SetGameManagerExists(true);
        Debugger::SetFullLogging(forceLog);
    }
    void Update() override {
        Debugger::SetFullLogging(forceLog);
        if (scripts_) {
            try {
                scripts_->PumpFrame();
            } catch (const std::exception&) {
                return;  // a failing "Update" ends this frame's pump
            }
        }
        if (everyFrame) everyFrame();
    }
    void OnDestroy() override {
        if (scripts_) {
            scripts_->Destroy();
            scripts_.reset();
        }
        Uninstall();
    }

    bool Exists() const override { return true; }
    bool AppWillQuit() const override { return appWillQuit; }
    bool IsLocalDebug() const override { return engine::Application::isEditor() && localDebug; }
    bool IsLuaLocalDebug() const override { return engine::Application::isEditor() && luaLocalDebug; }
    bool IsHotUpdate() const override { return hotUpdate && !engine::Application::isEditor(); }
    bool IsZipUpdate() const override { return !engine::Application::isEditor() && !ifSkipDownloadZip; }
    bool UseConcurrentHotUpdate() const override { return useConcurrentHotUpdate; }
    bool IPadBg() const override { return iPadBg; }
    bool IsSDKDist() const override { return isSDKDist; }
    std::string LanguageTag() const override { return languageTag; }
    void SetForceLog(bool on) override { forceLog = on; }
    void SetLogoShowEnd(bool shown) override { LogoShowEnd = shown; }
    void SetPressedQuit(bool pressed) override { PressedQuit = pressed; }

    fw::Manager::ScriptHost* Scripts() override {
        if (appWillQuit) return nullptr;
        if (!scripts_) {
            scripts_ = std::make_unique<fw::Manager::ScriptHost>(std::to_string(++hosts_));
            scripts_->Start();
        }
        return scripts_.get();
    }
    engine::Component* RoutineHost() override { return this; }
    void DelayCall(std::function<void()> func, float delay) override { fw::StartDelayedCall(*this, std::move(func), delay); }
    void Reload() override {
        ++reloads;
        if (scripts_) {
            scripts_->Destroy();
            scripts_.reset();
        }
        Scripts();
    }

private:
    void Uninstall() {
        if (&fw::GameHost::Get() == this) fw::GameHost::Install(previous_);
        Debugger::SetGameManagerExists(false);
    }

    fw::IGameHost* previous_ = nullptr;
    std::unique_ptr<fw::Manager::ScriptHost> scripts_;
    int hosts_ = 0;
};

class LuaFolder final : public PortSide<fw::IContentAccess> {
public:
    std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName) override {
        const std::filesystem::path name(fileName);
        if (!StaysInside(name)) return std::nullopt;
        std::filesystem::path file = std::filesystem::path(engine::Application::dataPath()) / "Lua" / name;
        if (!name.has_extension()) file += ".lua";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
        return testsupport::SlurpBytes(file);
    }
    std::string RealPath(const std::string& path) override {
        return StaysInside(std::filesystem::path(path)) ? StreamingDataPath() + path : std::string();
    }
    std::string StreamingDataPath() override { return engine::Application::dataPath() + "/StreamingAssets/"; }

private:
    static bool StaysInside(const std::filesystem::path& relative) {
        if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
        for (const auto& step : relative)
            if (step == "..") return false;
        return true;
    }
};

}  // namespace coretest
