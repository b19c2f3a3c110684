#pragma once
// The resource manager: the component on "GameManager" (ioo::resManager) through which scripts and
// the framework load content by resource name. Names map to bundle paths with BundleUtils::ResPath
// and load through the BundleManager; every load takes one reference that UnLoadAsset gives back,
// unless a member says otherwise. Main thread; image fetches are routines of this component.
//
// The web image cache (LoadOrDownloadTexture) keeps one PNG file per URL in
// BundleUtils::UpdateCachePath, named by the MD5 of the whole URL. Downloads are engine web
// requests (http and https only) awaited in a routine.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "core/ManagerInit.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Texture.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class ResManager : public engine::Component, public IManagerInit {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Tag = std::optional<std::string>;

    // InitShaders.
    void Init() override;

    // The file the resource would be read from.
    std::string GetResPath(const std::string& name) const;
    engine::Object* LoadAsset(const std::string& name, const Tag& tag = std::nullopt);
    void LoadAssetAsync(const std::string& name, CallbackAsset callback);
    void UnLoadAsset(const std::string& name);
    // Null when the main asset is no 2D texture (a sprite is none).
    engine::Texture2D* LoadTexture(const std::string& name);
    void LoadTextureAsync(const std::string& name, CallbackTex2D callback);
    // The text asset's bytes; the bundle file is closed again, the asset and the reference stay.
    std::optional<Bytes> LoadBytes(const std::string& name, const Tag& tag = std::nullopt);
    std::optional<std::string> LoadText(const std::string& name, const Tag& tag = std::nullopt);
    // The callback hears the bytes (empty when the load failed) after the bundle file was closed.
    void LoadBytesAsync(const std::string& name, CallbackBytes callback);
    void UnloadAssetBundle(const std::string& name, const Tag& tag = std::nullopt);

    // The script loader's entry, for every script it loads: the resource "Lua/{0}.lua" (a name
    // without extension) or "Lua/{0}". In the editor debug modes, or before the managers exist,
    // read from the app folder; otherwise from the script bundle (resource + ".bytes"), which is
    // unloaded again at once. nullopt when missing, or when the name leaves the Lua folder.
    static std::optional<Bytes> LoadLuaBytes(const std::string& fileName);
    static std::optional<std::string> LoadLua(const std::string& fileName);

    // The UI toolkit's font component ("UIFont") of the template "common/Fonts/" + name + ".prefab",
    // made once while the template stays loaded.
    engine::Component* LoadFont(const std::string& name);
    void UnloadFont(const std::string& name);

    void UnloadUnusedAssets();
    bool IsAssetBundleLoaded(const std::string& name, const Tag& tag = std::nullopt) const;
    engine::AssetBundle* GetAssetBundle(const std::string& name, const Tag& tag = std::nullopt) const;
    bool ResExist(const std::string& name) const;
    bool DynResExists(const std::string& name) const;

    // The shader-name table from "common/Shaders/shaderlist.txt.bytes": name -> [asset, bundle resource].
    void InitShaders();
    void LoadAllShaders(const std::string& name);
    void WarmUpShaders(const std::string& name);
    engine::Shader* LoadShader(const std::string& name);
    engine::Shader* LoadShaderInResources(const std::string& name);
    bool IsNameExistInShaderDict(const std::string& name) const { return shaderDict_.contains(name); }
    const std::map<std::string, std::vector<std::string>>& shaderDict() const { return shaderDict_; }

    void LoadOrDownloadTexture(const std::string& url, CallbackTex2D callback);
    // With at least maxCount files in the cache, deletes every one that none of keep names (by
    // file name, or as the URL it caches).
    void ClearCache(const std::vector<std::string>& keep, int maxCount);
    // The cache file of a URL.
    static std::string CacheFileOf(const std::string& url);
    // The bytes of a built-in file.
    std::optional<Bytes> LoadStreamingAssets(const std::string& path);

    static void Bind(engine::TypeBuilder<ResManager>& b);

private:
    engine::Routine WWWLoadTexture(std::string url, std::string cacheFile, CallbackTex2D callback);

    // The text asset's bytes and whether the load took a reference.
    std::pair<std::optional<Bytes>, bool> LoadBytesCounted(const std::string& name, const Tag& tag);

    std::map<std::string, std::vector<std::string>> shaderDict_;
    std::map<std::string, engine::Ref<engine::GameObject>> fonts_;
};

}  // namespace Com::Vossa::Framework::Manager
