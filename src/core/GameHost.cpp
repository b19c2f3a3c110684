#include "core/GameHost.h"

#include "core/Debugger.h"

namespace Com::Vossa::Framework {

namespace {

class NoGameManager final : public IGameHost {
public:
    bool Exists() const override { return false; }
    bool AppWillQuit() const override { return false; }
    bool IsLocalDebug() const override { return false; }
    bool IsLuaLocalDebug() const override { return false; }
    bool IsHotUpdate() const override { return false; }
    bool IsZipUpdate() const override { return false; }
    bool UseConcurrentHotUpdate() const override { return false; }
    bool IPadBg() const override { return false; }
    bool IsSDKDist() const override { return true; }
    std::string LanguageTag() const override { return {}; }
    void SetForceLog(bool) override {}
    void SetLogoShowEnd(bool) override {}
    void SetPressedQuit(bool) override {}
    Manager::ScriptHost* Scripts() override { return nullptr; }
    engine::Component* RoutineHost() override { return nullptr; }
    void DelayCall(std::function<void()>, float delay) override {
        Debugger::Log("DelayCall({0}) dropped: no game manager", false, delay);
    }
    void Reload() override { Debugger::Log("Reload dropped: no game manager"); }
};

}  // namespace

template <>
IGameHost& Port<IGameHost>::Default() {
    static NoGameManager none;
    return none;
}

}  // namespace Com::Vossa::Framework
