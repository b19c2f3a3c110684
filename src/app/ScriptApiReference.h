#pragma once
// The scripts' whole surface, from the type registry and the globals the script host's boot
// installs: what `player api` prints and docs/script-api.md holds. Call after App::Setup().
#include <string>
#include <vector>

namespace Com::Vossa::Framework::App {

// A global the boot puts into every script state beside the registered classes and Lua 5.1's
// own libraries.
struct BootGlobal {
    std::string name;       // "print", "require \"protobuf\""
    std::string signature;  // "print(...)"
    std::string about;
};
const std::vector<BootGlobal>& BootGlobals();

std::string ScriptApiMarkdown();
std::string ScriptApiJson();

}  // namespace Com::Vossa::Framework::App
