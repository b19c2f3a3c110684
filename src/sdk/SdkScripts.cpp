/*
 * Reaches the script host anew on each call and stops script exceptions here, so they never unwind
 * into the calling SDK code.
 */
#include "sdk/SdkScripts.h"

#include <exception>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"

namespace Com::Vossa::Framework::Manager::SdkScripts {

std::string Text(std::string_view dottedPath) {
    ScriptHost* host = GameHost::Get().Scripts();
    if (!host) return {};
    try {
        const engine::Variant v = host->GetValue(dottedPath);
        if (const std::string* s = v.TryString()) return *s;
    } catch (const std::exception&) {
    }
    // No host, a failed lookup and a value that is not a string all end here alike.
    return {};
}

void Call(std::string_view function, std::initializer_list<engine::Variant> args) {
    ScriptHost* host = GameHost::Get().Scripts();
    if (!host) {
        // Only the function name is logged, since arguments can carry account data.
        Debugger::Log("{0} dropped: no script host", false, std::string(function));
        return;
    }
    try {
        host->CallFunction(function, args);
    } catch (const std::exception&) {
        // Already reported by the host.
    }
}

}  // namespace Com::Vossa::Framework::Manager::SdkScripts
