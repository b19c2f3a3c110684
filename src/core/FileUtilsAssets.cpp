// FileUtils' reads of text assets: built-in resources and text assets inside bundle files.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ContentAccess.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Resources.h"

namespace Com::Vossa::Framework::Utils {

namespace {

std::optional<std::string> ReadBundleText(const std::string& path, const char* errorText) {
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path, &why);
    if (!bundle) {
        Debugger::LogError(std::string(errorText) + path);
        return std::nullopt;
    }
    const auto slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::optional<std::string> text;
    if (auto* asset = bundle->LoadAsset<engine::TextAsset>(name)) text = asset->text();
    bundle->Unload(true);
    return text;
}

}  // namespace

std::optional<std::string> FileUtils::ReadResourcesText(const std::string& fileName) {
    const auto file = engine::Resources::Resolve(fileName);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> FileUtils::ReadAssetText(const std::string& fileName) {
    return ReadBundleText(ContentAccess::Get().RealPath(fileName), "ReadAssetText Error: ");
}

std::optional<std::string> FileUtils::ReadAssetTextInPack(const std::string& fileName) {
    return ReadBundleText(ContentAccess::Get().StreamingDataPath() + fileName, "ReadAssetTextInPack Error: ");
}

}  // namespace Com::Vossa::Framework::Utils
