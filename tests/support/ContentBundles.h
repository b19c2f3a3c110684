#pragma once
// Bundle files for tests, made the way the bundle tool makes them: plain bundles, enciphered
// script bundles, manifests, and an app folder's Lua/ scripts as the built-in script bundles that
// the framework reads outside editor mode.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/BundleFormat.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);
void WriteBytes(const std::filesystem::path& file, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& file);

// A bundle with one text asset.
Bytes TextBundle(const std::string& assetName, const std::string& text);
// The manifest bundle: (bundle, its dependencies) in order.
Bytes ManifestBundle(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles);
// The enciphered form of a plain bundle file for a bundle path (key and stored name from the
// path, as the loader expects them).
Bytes Encipher(const Bytes& plain, const std::string& bundlePath);
// Every APP/Lua/**.lua as APP/StreamingAssets/lua/<path lower-cased>.lua.bytes, enciphered.
void PackScriptBundles(const std::filesystem::path& appFolder);

}  // namespace testsupport
