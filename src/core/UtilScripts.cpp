// Util: the script host's side - RequireLua, RunOnMainThread and Reload.
#include "core/Debugger.h"
#include "app/GameManager.h"
#include "core/ScriptHost.h"
#include "core/Util.h"
#include "app/ioo.h"
#include "platform/engine/Messages.h"

namespace Com::Vossa::Framework::Utils {

std::optional<engine::Variant> Util::RequireLua(const std::string& name) {
    if (name.empty()) return std::nullopt;
    Manager::ScriptHost* host = ioo::luaMgr();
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
        if (Manager::GameManager* gm = ioo::gameManager()) gm->LuaMgr().DoString(text);
    });
}

void Util::Reload() {
    engine::MainThreadDispatcher::Post([] {
        if (Manager::GameManager* gm = ioo::gameManager()) gm->Reload();
    });
}

}  // namespace Com::Vossa::Framework::Utils
