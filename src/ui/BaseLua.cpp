/*
 * Connects a UI object to the script table that bears the object's name. OnInit binds the two and
 * hands the table its engine objects, CallMethod runs the table's functions, and Destroy undoes
 * the binding. The table is looked up again by the object's current name on each call, so the two
 * names must keep matching.
 */
#include "ui/BaseLua.h"

#include <exception>

#include "core/Debugger.h"
#include "core/DelayedCall.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework {


bool BaseLua::IsValid() const {
    if (!isValid) return false;
    Manager::ScriptHost* host = GameHost::Get().Scripts();
    return host && !host->GetValue(gameObject().name()).IsNil();
}

void BaseLua::OnInit(const std::string& path, bool pop) {
    resPath = path;
    isPop = pop;
    // Set before the check because IsValid tests this flag first. With no table yet it stays set,
    // so the layer becomes valid once a table of that name appears.
    isValid = true;
    if (!IsValid()) return;
    try {
        Manager::ScriptHost* host = GameHost::Get().Scripts();
        const std::string& name = gameObject().name();
        // One try covers these steps in order: an error in one skips the rest, so the table's
        // OnInit runs only with both fields set.
        host->CallFunction("GameManager.OnWillInit", {engine::Variant(pop)});
        host->SetValue(name + ".transform", engine::ToVariant<engine::Transform*>(&transform()));
        host->SetValue(name + ".gameObject", engine::ToVariant<engine::GameObject*>(&gameObject()));
        host->CallFunction(name + ".OnInit");
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void BaseLua::StartStep() {
    std::string name = gameObject().name();
    // Renamed before the call, since CallMethod finds the table by name: "Shop(Clone)(Clone)"
    // becomes "Shop", then "Shop.Start" runs.
    for (std::size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    gameObject().set_name(name);
    CallMethod("Start");
}

std::optional<std::vector<engine::Variant>> BaseLua::CallMethod(const std::string& func) {
    // Cleared first, so nullopt with this false means not bound, and with it true a script error.
    lastCallFailed = false;
    if (!IsValid()) return std::nullopt;
    const std::string full = gameObject().name() + "." + func;
    Debugger::Log("[C>L] " + full);
    try {
        return GameHost::Get().Scripts()->CallFunction(full);
    } catch (const std::exception& e) {
        lastCallFailed = true;
        Debugger::LogError(e.what());
        return std::nullopt;
    }
}

void BaseLua::Destroy() {
    if (!IsValid()) return;
    const std::string name = gameObject().name();
    CallMethod("Destroy");
    Manager::ScriptHost* host = GameHost::Get().Scripts();
    try {
        // The script's own Destroy may have removed the table, so it is looked up again.
        if (host && !host->GetValue(name).IsNil()) {
            host->SetValue(name + ".transform", engine::Variant());
            host->SetValue(name + ".gameObject", engine::Variant());
        }
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
    // Cleared only now because CallMethod needs it. OnDestroy after an earlier Destroy then does
    // nothing.
    isValid = false;
    if (host) host->CollectGarbage();
}

void BaseLua::DelayCall(Callback func, float delay) { StartDelayedCall(*this, std::move(func), delay); }

void BaseLua::CancelAllCall() { StopAllRoutines(); }

void BaseLua::Start() { StartStep(); }

void BaseLua::OnDestroy() { Destroy(); }

void BaseLua::Bind(engine::TypeBuilder<BaseLua>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .ReadOnly("ResPath", [](BaseLua& l) { return l.resPath; })
        .ReadOnly("IsPop", [](BaseLua& l) { return l.isPop; })
        .ReadOnly("IsValid", [](BaseLua& l) { return l.IsValid(); })
        .Method("OnInit", &BaseLua::OnInit)
        .Method("Start", &BaseLua::StartStep)
        .Method("CallMethod", [](BaseLua& l, const std::string& func) { return l.CallMethod(func); })
        .Method("Destroy", &BaseLua::Destroy)
        .Method("DelayCall", &BaseLua::DelayCall)
        .Method("CancelAllCall", &BaseLua::CancelAllCall);
}

}  // namespace Com::Vossa::Framework
