#include "platform/engine/Assets.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/BundleFormat.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/detail/ScriptMembers.h"

namespace engine {

namespace {

std::vector<Shader*>& KnownShaders() {
    static std::vector<Shader*>* shaders = new std::vector<Shader*>();
    return *shaders;
}

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

nlohmann::json ParseJson(std::span<const std::uint8_t> bytes) {
    return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

std::uint32_t LE(const std::uint8_t* p, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// ---- shaders ----

Shader::Shader(std::string shaderName, std::string source) : source_(std::move(source)) {
    set_name(std::move(shaderName));
    KnownShaders().push_back(this);
}

Shader::~Shader() {
    auto& known = KnownShaders();
    known.erase(std::remove(known.begin(), known.end(), this), known.end());
}

Shader* Shader::Find(std::string_view name) {
    for (Shader* s : KnownShaders())
        if (s->name() == name) return s;
    return nullptr;
}

std::vector<Shader*> Shader::AllLoaded() { return KnownShaders(); }

std::optional<std::string> Shader::DeclaredName(std::string_view source) {
    const auto start = source.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || source.substr(start, 6) != "Shader") return std::nullopt;
    const auto open = source.find_first_not_of(" \t", start + 6);
    if (open == std::string_view::npos || source[open] != '"') return std::nullopt;
    const auto close = source.find('"', open + 1);
    if (close == std::string_view::npos || close == open + 1) return std::nullopt;
    return std::string(source.substr(open + 1, close - open - 1));
}

// ---- shader-variant collections ----

std::unique_ptr<ShaderVariantCollection> ShaderVariantCollection::Parse(std::span<const std::uint8_t> json, std::string* error) {
    const nlohmann::json doc = ParseJson(json);
    auto list = doc.is_object() ? doc.find("shaders") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        Fail(error, "a shader-variant collection must be a JSON object with a \"shaders\" list");
        return nullptr;
    }
    std::vector<std::string> names;
    for (const auto& n : *list) {
        if (!n.is_string()) {
            Fail(error, "a shader name in the collection is not text");
            return nullptr;
        }
        names.push_back(n.get<std::string>());
    }
    return std::make_unique<ShaderVariantCollection>(std::move(names));
}

// ---- audio clips ----

std::unique_ptr<AudioClip> AudioClip::Parse(std::span<const std::uint8_t> wav, std::string* error) {
    const std::uint8_t* p = wav.data();
    const std::size_t size = wav.size();
    if (size < 12 || std::string_view(reinterpret_cast<const char*>(p), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(p + 8), 4) != "WAVE") {
        Fail(error, "not a RIFF WAVE file");
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    bool haveFormat = false, haveData = false;
    std::size_t at = 12;
    while (size - at >= 8 && !(haveFormat && haveData)) {
        const std::string_view id(reinterpret_cast<const char*>(p + at), 4);
        const std::uint32_t length = LE(p + at + 4, 4);
        at += 8;
        if (length > size - at) {
            Fail(error, "WAVE chunk '" + std::string(id) + "' runs past the end of the file");
            return nullptr;
        }
        if (id == "fmt ") {
            if (length < 16 || LE(p + at, 2) != 1) {
                Fail(error, "WAVE format is not PCM");
                return nullptr;
            }
            clip->channels_ = static_cast<int>(LE(p + at + 2, 2));
            clip->frequency_ = static_cast<int>(LE(p + at + 4, 4));
            clip->bitsPerSample_ = static_cast<int>(LE(p + at + 14, 2));
            haveFormat = true;
        } else if (id == "data") {
            clip->data_.assign(p + at, p + at + length);
            haveData = true;
        }
        at += length + (length & 1);  // chunks are padded to even sizes
        if (at > size) at = size;
    }
    if (!haveFormat || !haveData) {
        Fail(error, "WAVE file without format or data");
        return nullptr;
    }
    if (clip->channels_ < 1 || clip->channels_ > 16 || clip->frequency_ < 1 || clip->frequency_ > 1'000'000 ||
        (clip->bitsPerSample_ != 8 && clip->bitsPerSample_ != 16 && clip->bitsPerSample_ != 24 && clip->bitsPerSample_ != 32)) {
        Fail(error, "WAVE format values are out of range");
        return nullptr;
    }
    const std::size_t frame = static_cast<std::size_t>(clip->channels_) * (clip->bitsPerSample_ / 8);
    clip->samples_ = static_cast<int>(std::min<std::size_t>(clip->data_.size() / frame, INT32_MAX));
    return clip;
}

// ---- manifests ----

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const { return order_; }

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    auto it = dependencies_.find(bundle::Lower(bundle));
    return it == dependencies_.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::vector<std::string> out;
    std::set<std::string> seen{bundle::Lower(bundle)};
    std::vector<std::string> queue = GetDirectDependencies(bundle);
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (!seen.insert(queue[i]).second) continue;
        out.push_back(queue[i]);
        for (const auto& d : GetDirectDependencies(queue[i])) queue.push_back(d);
    }
    return out;
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::Parse(std::span<const std::uint8_t> json, std::string* error) {
    const nlohmann::json doc = ParseJson(json);
    auto list = doc.is_object() ? doc.find("bundles") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        Fail(error, "a manifest must be a JSON object with a \"bundles\" list");
        return nullptr;
    }
    auto manifest = std::make_unique<AssetBundleManifest>();
    for (const auto& b : *list) {
        auto name = b.is_object() ? b.find("name") : b.end();
        if (!b.is_object() || name == b.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            Fail(error, "a manifest entry has no bundle name");
            return nullptr;
        }
        const std::string key = bundle::Lower(name->get<std::string>());
        std::vector<std::string> deps;
        if (auto d = b.find("dependencies"); d != b.end()) {
            if (!d->is_array()) {
                Fail(error, "dependencies of '" + key + "' are not a list");
                return nullptr;
            }
            for (const auto& dep : *d) {
                if (!dep.is_string()) {
                    Fail(error, "a dependency of '" + key + "' is not text");
                    return nullptr;
                }
                deps.push_back(bundle::Lower(dep.get<std::string>()));
            }
        }
        if (!manifest->dependencies_.emplace(key, std::move(deps)).second) {
            Fail(error, "bundle '" + key + "' is listed twice");
            return nullptr;
        }
        manifest->order_.push_back(key);
    }
    for (const auto& [name, deps] : manifest->dependencies_) {
        for (const auto& d : deps) {
            if (!manifest->dependencies_.contains(d)) {
                Fail(error, "bundle '" + name + "' depends on '" + d + "', which the manifest does not list");
                return nullptr;
            }
        }
    }
    // Loaders follow dependencies recursively: a cycle would never end, so it is refused here.
    enum class Mark : std::uint8_t { None, Open, Done };
    std::unordered_map<std::string, Mark> marks;
    for (const auto& start : manifest->order_) {
        if (marks[start] == Mark::Done) continue;
        // Iterative depth-first walk: (bundle, next dependency index).
        std::vector<std::pair<const std::string*, std::size_t>> stack{{&start, 0}};
        marks[start] = Mark::Open;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const auto& deps = manifest->dependencies_.at(*node);
            if (next == deps.size()) {
                marks[*node] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const std::string& dep = deps[next++];
            Mark& m = marks[dep];
            if (m == Mark::Open) {
                Fail(error, "dependency cycle through bundle '" + dep + "'");
                return nullptr;
            }
            if (m == Mark::None) {
                m = Mark::Open;
                stack.emplace_back(&manifest->dependencies_.find(dep)->first, 0);
            }
        }
    }
    return manifest;
}

void Shader::Bind(TypeBuilder<Shader>& b) {
    detail::BindAssetName(b);
    b.StaticMethod("Find", [](std::string name) { return Shader::Find(name); });
}

void ShaderVariantCollection::Bind(TypeBuilder<ShaderVariantCollection>& b) {
    detail::BindAssetName(b);
    b.ReadOnly("shaderCount", &ShaderVariantCollection::shaderCount)
        .ReadOnly("isWarmedUp", &ShaderVariantCollection::isWarmedUp)
        .Method("WarmUp", &ShaderVariantCollection::WarmUp);
}

void AudioClip::Bind(TypeBuilder<AudioClip>& b) {
    detail::BindAssetName(b);
    b.ReadOnly("length", &AudioClip::length)
        .ReadOnly("channels", &AudioClip::channels)
        .ReadOnly("frequency", &AudioClip::frequency)
        .ReadOnly("samples", &AudioClip::samples);
}

void FontAsset::Bind(TypeBuilder<FontAsset>& b) { detail::BindAssetName(b); }

void AssetBundleManifest::Bind(TypeBuilder<AssetBundleManifest>& b) {
    b.Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", [](AssetBundleManifest& m, std::string name) { return m.GetDirectDependencies(name); })
        .Method("GetAllDependencies", [](AssetBundleManifest& m, std::string name) { return m.GetAllDependencies(name); });
}

}  // namespace engine
