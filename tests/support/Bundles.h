#pragma once
// Bundle files for tests, made the way the bundle tool makes them: a plain bundle of one text asset,
// and the manifest bundle.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/BundleFormat.h"
#include "support/Files.h"

namespace testsupport {

// A bundle with one text asset.
inline Bytes TextBundle(const std::string& assetName, const std::string& text) {
    return engine::bundle::Write({{assetName, engine::AssetKind::Text, ToBytes(text)}});
}

// The manifest bundle: (bundle, its dependencies) in order.
inline Bytes ManifestBundle(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, deps] : bundles) list.push_back({{"name", name}, {"dependencies", deps}});
    return engine::bundle::Write(
        {{"AssetBundleManifest", engine::AssetKind::Manifest, ToBytes(nlohmann::json{{"bundles", list}}.dump())}});
}

}  // namespace testsupport
