#pragma once
// The resource facade. For now it holds only the script loader's entry: the resource manager fills
// in the component, the bundle loads and LoadLuaBytes' bundle path when it lands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Com::Vossa::Framework::Manager {

class ResManager {
public:
    // The bytes of a script file: the resource "Lua/{0}.lua" when the name has no extension, else
    // "Lua/{0}", read from the app folder (editor mode: Application::dataPath). nullopt when the
    // file is missing or the name would leave the Lua folder (absolute, or a ".." step).
    static std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName);
};

}  // namespace Com::Vossa::Framework::Manager
