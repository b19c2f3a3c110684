/*
 * Builds bundle files in memory and enciphers them in the form the loader reads. PackScriptBundles
 * runs the whole path for an app folder: each script becomes a text bundle, is enciphered under
 * its bundle path and is written below StreamingAssets. The path picks the key and the stored
 * name, so the same path must be used for enciphering and for placing the file.
 */
#include "ContentBundles.h"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "core/PlatformPlugin.h"

namespace testsupport {

namespace fs = std::filesystem;
namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;
using Com::Vossa::Framework::Manager::EncryptedBundleTrailer;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

void WriteBytes(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes TextBundle(const std::string& assetName, const std::string& text) {
    return engine::bundle::Write({{assetName, engine::AssetKind::Text, ToBytes(text)}});
}

Bytes ManifestBundle(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, deps] : bundles) list.push_back({{"name", name}, {"dependencies", deps}});
    return engine::bundle::Write({{"AssetBundleManifest", engine::AssetKind::Manifest, ToBytes(nlohmann::json{{"bundles", list}}.dump())}});
}

Bytes Encipher(const Bytes& plain, const std::string& bundlePath) {
    // The test is case-sensitive: "Lua/main.lua.bytes" would get the key for ordinary bundles.
    // PackScriptBundles lower-cases its paths before calling.
    const bool script = bundlePath.starts_with("lua/");
    const std::string_view seed = script ? Settings::kLuaKeySeed : Settings::kBundleKeySeed;
    const Bytes seedBytes(seed.begin(), seed.end());
    // The seed isn't used as the key itself; this call turns it into the key.
    const Bytes key = PlatformPlugin::GetDllVersion(seedBytes, static_cast<int>(seedBytes.size()));
    Bytes out = PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), plain, static_cast<int>(plain.size()),
                                                PlatformPlugin::BlowfishMode::CBC);
    // The trailer is added after enciphering, so it isn't covered by the cipher. It stores the
    // last part of the path, or the whole path when there is no slash.
    const auto slash = bundlePath.find_last_of('/');
    EncryptedBundleTrailer::Append(out, slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1), Settings::kTrailerNameXor);
    return out;
}

void PackScriptBundles(const fs::path& appFolder) {
    const fs::path lua = appFolder / "Lua";
    for (const auto& entry : fs::recursive_directory_iterator(lua)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
        // For example, Lua/UI/Main.lua gives the bundle path "lua/ui/main.lua.bytes" and the asset
        // name "main.lua.bytes".
        const std::string bundlePath = engine::bundle::Lower("lua/" + entry.path().lexically_relative(lua).generic_string() + ".bytes");
        const std::string asset = bundlePath.substr(bundlePath.find_last_of('/') + 1);
        // The temporary stream lives until this whole statement ends, so its buffer is still valid
        // while the string is filled.
        const std::string source(std::istreambuf_iterator<char>(std::ifstream(entry.path(), std::ios::binary).rdbuf()), {});
        WriteBytes(appFolder / "StreamingAssets" / bundlePath, Encipher(TextBundle(asset, source), bundlePath));
    }
}

}  // namespace testsupport
