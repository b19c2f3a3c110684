#pragma once
// Asset bundles (the file format is in BundleFormat.h) and the engine's store of the assets loaded
// from them. Main thread only.
//
// - A bundle opens from a file, from a path inside the app package, or from bytes in memory. The
//   whole file is checked when it opens; an asset is decoded when it is first loaded, and loading
//   it again gives the same object while it lives.
// - Unload(false) closes the bundle and leaves the objects loaded from it alive; Unload(true)
//   destroys them too. Handles to destroyed objects test false.
// - Assets::UnloadUnusedAssets destroys every asset that no handle (Ref, or a script's reference)
//   holds any longer; Assets::UnloadAsset destroys one. Assets made at run time may join the store.
// - Names of assets are compared without regard to ASCII letter case.
//
// Paths inside the app package: on Android the app's built-in folder is the package file followed
// by "!assets/". Here the package is the app folder, and a path Application::dataPath() +
// "!assets/" + name names the file APP/StreamingAssets/name; ReadPackagedFile reads such a file
// by name (the packaged-file reader).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/BundleFormat.h"
#include "platform/engine/Object.h"

namespace engine {

template <class T>
class TypeBuilder;

class AssetBundle;

// An asset load that completes on a later frame.
class AssetBundleRequest {
public:
    AssetBundleRequest(AssetBundle* bundle, std::string name);
    // True from the frame after the request was made.
    bool isDone() const;
    // Once done: the asset, or null when the bundle has no such asset or was unloaded meanwhile.
    Object* asset();

private:
    Ref<AssetBundle> bundle_;
    std::string name_;
    int frame_;
    bool resolved_ = false;
    Ref<Object> asset_;
};

class AssetBundle : public Object {
public:
    // Null (and *error) when the file is missing or is no well-formed bundle.
    static AssetBundle* LoadFromFile(const std::string& path, std::string* error = nullptr);
    static AssetBundle* LoadFromMemory(std::vector<std::uint8_t> bytes, std::string* error = nullptr);

    bool Contains(std::string_view name) const;
    std::vector<std::string> GetAllAssetNames() const;
    AssetKind KindOf(std::string_view name) const;  // Text for a name not held

    // The asset, decoded on first use; null when the bundle has no such asset, or it does not decode
    // (a warning says why), or the bundle was unloaded.
    Object* LoadAsset(std::string_view name);
    template <class T>
    T* LoadAsset(std::string_view name) {
        return dynamic_cast<T*>(LoadAsset(name));
    }
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name);
    std::vector<Object*> LoadAllAssets();

    // Closes the bundle (this object is destroyed); with true, every object loaded from it as well.
    void Unload(bool unloadAllLoadedObjects);

    const std::string& path() const { return path_; }

    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    static void Bind(TypeBuilder<AssetBundle>& b);

    AssetBundle(std::vector<std::uint8_t> bytes, bundle::Toc toc, std::string path);
    ~AssetBundle() override;

private:
    friend class Assets;
    const bundle::Entry* FindEntry(std::string_view name) const;

    std::vector<std::uint8_t> bytes_;
    bundle::Toc toc_;
    std::map<std::string, std::size_t> index_;  // lower-case name -> entry
    std::map<std::size_t, Object*> loaded_;     // entry -> live asset loaded from it
    std::string path_;
};

class Assets {
public:
    // Destroys every asset loaded from a bundle that no handle holds; returns how many.
    static int UnloadUnusedAssets();
    // Destroys one asset loaded from a bundle (a later load from its open bundle makes a new one).
    static void UnloadAsset(Object* asset);
    // Live assets loaded from bundles.
    static int LoadedAssetCount();
    // Takes an asset made at run time (a downloaded texture) into the store, so that it is
    // unloaded like the others; answers it.
    static Object* Adopt(std::unique_ptr<Object> asset);

private:
    friend class AssetBundle;
    static void Forget(Object* asset);
};

// The bytes of a file of the app package's built-in folder, by its name there; nothing when the
// name leaves the folder (absolute, ".", ".." or empty parts) or the file does not exist.
std::optional<std::vector<std::uint8_t>> ReadPackagedFile(std::string_view name);
// The app folder file that a package path ("...!assets/name") names; nothing for other paths.
std::optional<std::string> PackagedFilePath(std::string_view path);

namespace detail {
// Engine::Reset: every bundle and asset goes.
void UnloadBundleAssets();
}  // namespace detail

}  // namespace engine
