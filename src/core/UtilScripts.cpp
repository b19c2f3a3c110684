// Util: the script host's side - RequireLua, RunOnMainThread and Reload.
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"
#include "core/Util.h"
#include "platform/engine/Messages.h"

namespace Com::Vossa::Framework::Utils {

std::optional<engine::Variant> Util::RequireLua(const std::string& name) {
    if (name.empty()) return std::nullopt;
    Manager::ScriptHost* host = GameHost::Get().Scripts();
    if (!host) {
        Debugger::LogError("RequireLua {0}: no script host", name);
        return std::nullopt;
    }
    std::optional<std::vector<engine::Variant>> results = host->DoFile(name);
    if (!results || results->empty() || !results->front().IsTable()) return std::nullopt;
    return std::move(results->front());
}

void Util::RunOnMainThread(std::string luaStr) {
    engine::MainThreadDispatcher::Post([text = std::move(luaStr)] {
        if (Manager::ScriptHost* host = GameHost::Get().Scripts()) host->DoString(text);
    });
}

void Util::Reload() {
    engine::MainThreadDispatcher::Post([] {
        GameHost::Get().Reload();
    });
}

}  // namespace Com::Vossa::Framework::Utils
