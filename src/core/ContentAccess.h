#pragma once
// What core asks of the content room: script files for the script host's loader, and where a
// relative content path lives (update, download or built-in folder). The app room installs the
// content room's side at start-up; until then the default finds nothing and logs so. Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Port.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace Com::Vossa::Framework {

class IContentAccess {
public:
    virtual ~IContentAccess() = default;
    // The bytes of a script file ("game/Main.lua"), or nothing.
    virtual std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName) = 0;
    // The file that holds a relative content path; "" when the path is refused.
    virtual std::string RealPath(const std::string& path) = 0;
    // The built-in content folder, with a closing "/".
    virtual std::string StreamingDataPath() = 0;
    // A texture resource by name, or null; sides without textures find none.
    virtual engine::Texture2D* LoadTexture(const std::string& name) { return nullptr; }
};

using ContentAccess = Port<IContentAccess>;
template <>
IContentAccess& Port<IContentAccess>::Default();

}  // namespace Com::Vossa::Framework
