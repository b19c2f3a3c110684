// The asset types in the type registry, so that scripts can hold what bundles load.
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

namespace {

template <class T>
void BindAssetName(TypeBuilder<T>& b) {
    b.ReadOnly("name", [](T& o) { return o.name(); });
}

void BindTextAsset(TypeBuilder<TextAsset>& b) {
    BindAssetName(b);
    b.ReadOnly("text", [](TextAsset& t) { return t.text(); })
        .ReadOnly("bytes", [](TextAsset& t) { return std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end()); });
}

void BindPrefab(TypeBuilder<Prefab>& b) { BindAssetName(b); }

}  // namespace

void Texture2D::Bind(TypeBuilder<Texture2D>& b) {
    BindAssetName(b);
    b.ReadOnly("width", &Texture2D::width)
        .ReadOnly("height", &Texture2D::height)
        .Method("EncodeToPNG", &Texture2D::EncodeToPNG)
        .Method("LoadImage", [](Texture2D& t, std::vector<std::uint8_t> png) { return t.LoadImage(png); });
}

void Sprite::Bind(TypeBuilder<Sprite>& b) {
    BindAssetName(b);
    b.ReadOnly("texture", &Sprite::texture).ReadOnly("width", &Sprite::width).ReadOnly("height", &Sprite::height);
}

void Shader::Bind(TypeBuilder<Shader>& b) {
    BindAssetName(b);
    b.StaticMethod("Find", [](std::string name) { return Shader::Find(name); });
}

void ShaderVariantCollection::Bind(TypeBuilder<ShaderVariantCollection>& b) {
    BindAssetName(b);
    b.ReadOnly("shaderCount", &ShaderVariantCollection::shaderCount)
        .ReadOnly("isWarmedUp", &ShaderVariantCollection::isWarmedUp)
        .Method("WarmUp", &ShaderVariantCollection::WarmUp);
}

void AudioClip::Bind(TypeBuilder<AudioClip>& b) {
    BindAssetName(b);
    b.ReadOnly("length", &AudioClip::length)
        .ReadOnly("channels", &AudioClip::channels)
        .ReadOnly("frequency", &AudioClip::frequency)
        .ReadOnly("samples", &AudioClip::samples);
}

void FontAsset::Bind(TypeBuilder<FontAsset>& b) { BindAssetName(b); }

void AssetBundleManifest::Bind(TypeBuilder<AssetBundleManifest>& b) {
    b.Method("GetAllAssetBundles", &AssetBundleManifest::GetAllAssetBundles)
        .Method("GetDirectDependencies", [](AssetBundleManifest& m, std::string name) { return m.GetDirectDependencies(name); })
        .Method("GetAllDependencies", [](AssetBundleManifest& m, std::string name) { return m.GetAllDependencies(name); });
}

void AssetBundle::Bind(TypeBuilder<AssetBundle>& b) {
    BindAssetName(b);
    b.Method("Contains", [](AssetBundle& a, std::string name) { return a.Contains(name); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("LoadAsset", [](AssetBundle& a, std::string name) { return a.LoadAsset(name); })
        .Method("LoadAllAssets", &AssetBundle::LoadAllAssets)
        .Method("Unload", &AssetBundle::Unload);
}

static const TypeRegistrar<TextAsset> textAssetType("Engine.TextAsset", &BindTextAsset);
static const TypeRegistrar<Prefab> prefabType("Engine.Prefab", &BindPrefab);
VOSSA_REGISTER_TYPE(Texture2D, "Engine.Texture2D");
VOSSA_REGISTER_TYPE(Sprite, "Engine.Sprite");
VOSSA_REGISTER_TYPE(Shader, "Engine.Shader");
VOSSA_REGISTER_TYPE(ShaderVariantCollection, "Engine.ShaderVariantCollection");
VOSSA_REGISTER_TYPE(AudioClip, "Engine.AudioClip");
VOSSA_REGISTER_TYPE(FontAsset, "Engine.FontAsset");
VOSSA_REGISTER_TYPE(AssetBundleManifest, "Engine.AssetBundleManifest");
VOSSA_REGISTER_TYPE(AssetBundle, "Engine.AssetBundle");

}  // namespace engine
