#include "content/ResManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"

namespace Com::Vossa::Framework::Manager {

namespace {

// Script names come from the scripts; none may reach outside the app's Lua folder.
bool StaysInside(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const auto& step : relative) {
        if (step == "..") return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ResManager::LoadLuaBytes(const std::string& fileName) {
    std::filesystem::path name(fileName);
    if (!StaysInside(name)) return std::nullopt;
    std::string resource = "Lua/" + fileName;
    if (!name.has_extension()) resource += ".lua";

    std::filesystem::path file = std::filesystem::path(engine::Application::dataPath()) / resource;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace Com::Vossa::Framework::Manager
