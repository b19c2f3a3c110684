#pragma once
// The bundle loader: the component on "GameManager" (ioo::bundleManager) that opens asset bundles
// by bundle path, loads each bundle's manifest dependencies before it, and counts references so
// that shared dependencies stay loaded while anyone holds them. Script bundles ("lua/...") and
// "/card_h/" bundles may be enciphered (EncryptedBundleTrailer.h). Every path is lower-cased unless
// a member says otherwise. Main thread; asynchronous loads are routines of this component.
//
// References: every load that answers takes one reference on the bundle and one, recursively, on
// each dependency; UnLoadAsset gives back exactly what that bundle's loads took, and nothing when
// the bundle holds no reference. A bundle whose count reaches 0 is unloaded with its objects.
// A load that meets the bundle still loading asynchronously answers null and takes nothing
// (LoadAssetCounted tells the caller); a load that meets a dependency still loading takes its
// reference. Callbacks may load, unload or clear.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Callbacks.h"
#include "core/ManagerInit.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class BundleManager : public engine::Component, public IManagerInit {
public:
    // One opened (or tried) bundle.
    struct BundleAsset {
        engine::Ref<engine::AssetBundle> bundle;  // null when opening failed or the file was closed
        engine::Ref<engine::Object> asset;        // the main asset
    };
    // A synchronous load's answer and whether it took a reference that UnLoadAsset must give back.
    struct Loaded {
        engine::Object* asset = nullptr;
        bool referenced = false;
    };

    BundleManager();
    ~BundleManager() override;

    // Logs "Bundle Manager Init", derives both keys, reads the manifest.
    void Init() override;

    engine::Object* LoadAsset(const std::string& path) { return LoadAssetCounted(path).asset; }
    Loaded LoadAssetCounted(const std::string& path);
    // Calls back with the main asset (null on failure), at once for a loaded bundle. Answers
    // whether a reference was taken.
    bool LoadAssetAsync(const std::string& path, CallbackAsset callback);
    void UnLoadAsset(const std::string& path);
    void UnloadUnusedAssets();
    // Closes the bundle file, keeping what was loaded from it, the record and the count.
    void UnloadAssetBundle(const std::string& path);

    bool IsAssetBundleLoaded(const std::string& path) const;
    engine::AssetBundle* GetAssetBundle(const std::string& path) const;
    engine::Object* GetAsset(const std::string& path) const;
    // Not lower-cased: a record exists and no load is in progress.
    bool isLoadedAsset(const std::string& path) const;
    int loadedAssetCount() const { return static_cast<int>(loadedList_.size()); }
    void printLoadedAssetBundle() const;
    bool isLoading(const std::string& path) const;
    // Not lower-cased: true for a path that is no known bundle; false without a record; else
    // whether every dependency is finished (a dependency whose load ended without a record counts
    // as finished, so nothing waits for it forever).
    bool isAssetLoadFinished(const std::string& path) const;
    bool ContainsResource(const std::string& path) const;
    void AddBundleDependency(const std::string& path);
    void RemoveBundleDependency(const std::string& path);
    // Stops the loads, forgets every count and unloads every record; known bundles and keys stay.
    void Clear();

    // The main asset's name: everything after the last "/".
    static std::string GetAssetName(const std::string& path);

    // The reference count of a path (0 when it has none).
    int RefCount(const std::string& path) const;
    // Whether the path is a known bundle.
    bool IsKnownBundle(const std::string& path) const;

    static void Bind(engine::TypeBuilder<BundleManager>& b);

private:
    struct Loading {
        std::uint64_t id = 0;
        std::deque<CallbackAsset> callbacks;
    };

    // One bundle of a load in progress and the next of its dependencies to load. Loads walk the
    // dependencies depth first on a stack of these rather than by recursion: a manifest's chains
    // may be far deeper than the thread's stack.
    struct LoadFrame {
        std::string path;
        std::uint64_t id = 0;
        std::vector<std::string> deps;
        std::size_t next = 0;
    };
    // Starts a load of `path` (the walk's root or a dependency): answers at once whether it took a
    // reference, or pushes the path's frame and answers nothing.
    using BeginLoad = std::function<std::optional<bool>(const std::string& path, bool root, std::vector<LoadFrame>& stack)>;
    // Completes a frame whose dependencies are all loaded; whether it took a reference.
    using FinishLoad = std::function<bool(const LoadFrame& frame)>;
    // Whether the root's load took a reference. Each dependency whose load took one is held by the
    // bundle that needed it.
    bool WalkLoad(const std::string& root, const BeginLoad& begin, const FinishLoad& finish);
    std::optional<bool> BeginSyncLoad(const std::string& path, bool root, std::vector<LoadFrame>& stack);
    std::optional<bool> BeginAsyncLoad(const std::string& path, CallbackAsset callback, std::vector<LoadFrame>& stack);
    // Takes one of each reference that `path` holds on its dependencies: the dependencies to unref.
    std::vector<std::string> TakeHeldDependencies(const std::string& path);

    void InitBundleDependency();
    std::vector<std::string> Dependencies(const std::string& path) const;
    void RefAssets(const std::string& path, bool recursive);
    void UnrefAssets(const std::string& path);
    void CheckUnloadAsset(const std::string& path);
    void UnloadAsset(const std::string& path);
    void UnloadBundleAsset(BundleAsset& record);
    bool isLoadingAsset(const std::string& path) const { return loadingList_.contains(path); }
    std::uint64_t addLoadingAsset(const std::string& path, CallbackAsset callback);
    // Ends the load `id` of the path: every queued callback hears the record's main asset (null
    // when there is none), callbacks queued meanwhile included.
    void removeLoadingAsset(const std::string& path, std::uint64_t id);
    void Load(const std::string& path);
    engine::AssetBundle* LoadAssetBundle(const std::string& path);
    const std::vector<std::uint8_t>& Key(bool script);
    engine::Routine LoadAsync(std::string path, std::uint64_t id);

    engine::Ref<engine::AssetBundleManifest> bundleManifest_;
    std::unordered_set<std::string> bundleDependency_;
    std::unordered_map<std::string, Loading> loadingList_;
    std::unordered_map<std::string, BundleAsset> loadedList_;
    std::unordered_map<std::string, int> assetRef_;
    // For each path, the references on its dependencies that its own references took.
    std::unordered_map<std::string, std::unordered_map<std::string, int>> heldDependencies_;
    std::vector<std::uint8_t> bundleVer_;
    std::vector<std::uint8_t> luaVer_;
    std::uint64_t nextLoadId_ = 1;
};

}  // namespace Com::Vossa::Framework::Manager
