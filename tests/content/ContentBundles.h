#pragma once
// The content room's bundle files for tests, made the way the bundle tool makes them: enciphered
// script bundles, and an app folder's Lua/ scripts as the built-in script bundles that the framework
// reads outside editor mode. Plain bundles and manifests are support/Bundles.h.
#include <filesystem>
#include <string>

#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "core/PlatformPlugin.h"
#include "platform/engine/BundleFormat.h"
#include "support/Bundles.h"
#include "support/Files.h"

namespace testsupport {

// The enciphered form of a plain bundle file for a bundle path (key and stored name from the
// path, as the loader expects them).
inline Bytes Encipher(const Bytes& plain, const std::string& bundlePath) {
    namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;
    using Com::Vossa::Framework::Manager::EncryptedBundleTrailer;
    const bool script = bundlePath.starts_with("lua/");
    const std::string_view seed = script ? Settings::kLuaKeySeed : Settings::kBundleKeySeed;
    const Bytes seedBytes(seed.begin(), seed.end());
    const Bytes key = PlatformPlugin::GetDllVersion(seedBytes, static_cast<int>(seedBytes.size()));
    Bytes out = PlatformPlugin::BlowfishEncrypt(key, static_cast<int>(key.size()), plain, static_cast<int>(plain.size()),
                                                PlatformPlugin::BlowfishMode::CBC);
    const auto slash = bundlePath.find_last_of('/');
    EncryptedBundleTrailer::Append(out, slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1), Settings::kTrailerNameXor);
    return out;
}

// Every APP/Lua/**.lua as APP/StreamingAssets/lua/<path lower-cased>.lua.bytes, enciphered.
inline void PackScriptBundles(const std::filesystem::path& appFolder) {
    namespace fs = std::filesystem;
    const fs::path lua = appFolder / "Lua";
    for (const auto& entry : fs::recursive_directory_iterator(lua)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
        const std::string bundlePath = engine::bundle::Lower("lua/" + entry.path().lexically_relative(lua).generic_string() + ".bytes");
        const std::string asset = bundlePath.substr(bundlePath.find_last_of('/') + 1);
        Put(appFolder / "StreamingAssets" / bundlePath, Encipher(TextBundle(asset, Slurp(entry.path())), bundlePath));
    }
}

}  // namespace testsupport
