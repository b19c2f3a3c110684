#pragma once
// The asset types that bundles hold besides text, templates and textures: shaders and the
// process-wide registry of the shaders the engine knows, shader-variant collections, audio clips,
// font files and the manifest of a bundle build. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

template <class T>
class TypeBuilder;

// A shader is known to the engine while it exists: loading one from a bundle makes it findable.
class Shader : public Object {
public:
    Shader(std::string shaderName, std::string source);
    ~Shader() override;

    const std::string& source() const { return source_; }

    // The first known shader of that name; null when none is.
    static Shader* Find(std::string_view name);
    // Every known shader, oldest first.
    static std::vector<Shader*> AllLoaded();

    // The name a shader source declares (`Shader "Name"` at its start), else nullopt.
    static std::optional<std::string> DeclaredName(std::string_view source);

    static void Bind(TypeBuilder<Shader>& b);

private:
    std::string source_;
};

class ShaderVariantCollection : public Object {
public:
    explicit ShaderVariantCollection(std::vector<std::string> shaders) : shaders_(std::move(shaders)) {}
    int shaderCount() const { return static_cast<int>(shaders_.size()); }
    const std::vector<std::string>& shaders() const { return shaders_; }
    bool isWarmedUp() const { return warmedUp_; }
    // Prepares every variant (nothing to compile in this engine): afterwards isWarmedUp holds.
    void WarmUp() { warmedUp_ = true; }

    // {"shaders": [names]}; nullopt and *error otherwise.
    static std::unique_ptr<ShaderVariantCollection> Parse(std::span<const std::uint8_t> json, std::string* error);

    static void Bind(TypeBuilder<ShaderVariantCollection>& b);

private:
    std::vector<std::string> shaders_;
    bool warmedUp_ = false;
};

// PCM sound from a RIFF WAVE file.
class AudioClip : public Object {
public:
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int samples() const { return samples_; }  // per channel
    float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.f; }
    const std::vector<std::uint8_t>& data() const { return data_; }  // the sample bytes

    // Null and *error when the bytes are no well-formed PCM WAVE file.
    static std::unique_ptr<AudioClip> Parse(std::span<const std::uint8_t> wav, std::string* error);

    static void Bind(TypeBuilder<AudioClip>& b);

private:
    int channels_ = 0;
    int frequency_ = 0;
    int samples_ = 0;
    int bitsPerSample_ = 0;
    std::vector<std::uint8_t> data_;
};

// A font file (TrueType or OpenType bytes), as the UI toolkit's fonts are made from.
class FontAsset : public Object {
public:
    explicit FontAsset(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    static void Bind(TypeBuilder<FontAsset>& b);

private:
    std::vector<std::uint8_t> bytes_;
};

// Every bundle of a build with its direct dependencies, in order. Names are lower case.
class AssetBundleManifest : public Object {
public:
    std::vector<std::string> GetAllAssetBundles() const;
    // Empty for a name the manifest does not list.
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    // Every dependency, direct ones first, each once.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

    // The JSON form (see BundleFormat.h). Refused with *error: a shape other than that, a name
    // listed twice, a dependency that is not listed, or a cycle of dependencies.
    static std::unique_ptr<AssetBundleManifest> Parse(std::span<const std::uint8_t> json, std::string* error);

    static void Bind(TypeBuilder<AssetBundleManifest>& b);

private:
    std::vector<std::string> order_;
    std::unordered_map<std::string, std::vector<std::string>> dependencies_;
};

}  // namespace engine
