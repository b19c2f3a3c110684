#include "content/BundleManager.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "content/BundleUtils.h"
#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "content/UpdateManager.h"
#include "core/Debugger.h"
#include "core/PlatformPlugin.h"
#include "core/GameHost.h"
#include "platform/engine/Application.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

using Utils::BundleUtils;

namespace {

std::string Lower(const std::string& path) { return engine::bundle::Lower(path); }

bool IsEditorDebug() {
    return GameHost::Get().IsLocalDebug();
}

bool IsScriptBundle(const std::string& path) { return path.starts_with("lua/"); }
bool MayBeEnciphered(const std::string& path) { return IsScriptBundle(path) || path.find("/card_h/") != std::string::npos; }

std::vector<std::uint8_t> ReadBundleBytes(const std::string& path, const std::string& fullPath) {
    // Files inside the package go through the packaged-file reader.
    if (engine::Application::platform() == engine::PlatformKind::Android && fullPath.starts_with(BundleUtils::StreamingDataPath())) {
        if (auto bytes = engine::ReadPackagedFile(path)) return std::move(*bytes);
        throw std::runtime_error("Could not find file \"" + fullPath + "\"");
    }
    std::ifstream in(fullPath, std::ios::binary);
    std::error_code ec;
    if (!in || !std::filesystem::is_regular_file(fullPath, ec)) throw std::runtime_error("Could not find file \"" + fullPath + "\"");
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

BundleManager::BundleManager() = default;
BundleManager::~BundleManager() = default;

std::string BundleManager::GetAssetName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- set-up ----

void BundleManager::Init() {
    Debugger::Log("Bundle Manager Init");
    try {
        bundleVer_ = Key(false);
        luaVer_ = Key(true);
    } catch (const std::exception& e) {
        // Enciphered bundles fail to open until the library answers; the rest loads.
        Debugger::LogError("Bundle Manager Init: no bundle keys: {0}", e.what());
    }
    InitBundleDependency();
}

const std::vector<std::uint8_t>& BundleManager::Key(bool script) {
    std::vector<std::uint8_t>& key = script ? luaVer_ : bundleVer_;
    if (key.empty()) {
        const std::string_view seed = script ? ContentSettings::kLuaKeySeed : ContentSettings::kBundleKeySeed;
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
        key = PlatformPlugin::GetDllVersion(bytes, static_cast<int>(bytes.size()));
    }
    return key;
}

void BundleManager::InitBundleDependency() {
    if (IsEditorDebug()) return;
    const std::string tag = GameHost::Get().LanguageTag();
    const std::string name = tag.empty() ? "StreamingAssets" : "StreamingAssets_" + tag;
    std::string path = BundleUtils::RealPath(name);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Debugger::Log("streamingPath not exists, path:" + path);
        path = BundleUtils::RealPath("StreamingAssets");
    }
    bundleDependency_.clear();
    bundleManifest_.reset();
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path, &why);
    if (!bundle) {
        Debugger::LogError("Loading Asset Bundle Error: " + path);
        Debugger::LogWarning(why);
        return;
    }
    auto* manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    bundle->Unload(false);
    if (!manifest) {
        Debugger::LogError("Loading Asset Bundle Error: " + path);
        Debugger::LogWarning("the manifest bundle holds no usable AssetBundleManifest");
        return;
    }
    bundleManifest_ = engine::Ref<engine::AssetBundleManifest>(manifest);
    for (const auto& b : manifest->GetAllAssetBundles()) bundleDependency_.insert(b);
}

std::vector<std::string> BundleManager::Dependencies(const std::string& path) const {
    if (!bundleManifest_ || !bundleDependency_.contains(path)) return {};
    return bundleManifest_->GetDirectDependencies(path);
}

bool BundleManager::IsKnownBundle(const std::string& path) const { return bundleDependency_.contains(Lower(path)); }

// ---- references ----

void BundleManager::RefAssets(const std::string& path, bool recursive) {
    if (recursive && bundleDependency_.contains(path)) {
        // Every counted dependency takes one reference per way it is reached, as a recursive walk
        // would give, on a stack of (bundle, its dependencies, the next one).
        struct Frame {
            std::string path;
            std::vector<std::string> deps;
            std::size_t next = 0;
        };
        std::vector<Frame> stack;
        stack.push_back({path, Dependencies(path)});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.deps.size()) {
                if (stack.size() > 1) ++assetRef_[frame.path];
                stack.pop_back();
                continue;
            }
            const std::string dep = frame.deps[frame.next++];
            if (!assetRef_.contains(dep)) continue;
            ++heldDependencies_[frame.path][dep];
            stack.push_back({dep, Dependencies(dep)});
        }
    }
    ++assetRef_[path];
}

std::vector<std::string> BundleManager::TakeHeldDependencies(const std::string& path) {
    std::vector<std::string> taken;
    auto held = heldDependencies_.find(path);
    if (held == heldDependencies_.end()) return taken;
    for (auto& [dep, count] : held->second) {
        if (count > 0) {
            --count;
            taken.push_back(dep);
        }
    }
    std::erase_if(held->second, [](const auto& entry) { return entry.second <= 0; });
    if (held->second.empty()) heldDependencies_.erase(held);
    return taken;
}

void BundleManager::UnrefAssets(const std::string& path) {
    // A bundle gives back what it holds on its dependencies, each dependency in turn all the way
    // down, before its own reference goes; the walk keeps that order on a stack.
    struct Frame {
        std::string path;
        std::vector<std::string> taken;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    auto enter = [&](const std::string& p) {
        // No reference here: nothing to give back, on dependencies neither.
        if (assetRef_.contains(p)) stack.push_back({p, TakeHeldDependencies(p)});
    };
    enter(path);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.taken.size()) {
            const std::string dep = frame.taken[frame.next++];
            enter(dep);
            continue;
        }
        const std::string done = std::move(frame.path);
        stack.pop_back();
        if (auto it = assetRef_.find(done); it != assetRef_.end()) {
            --it->second;
            CheckUnloadAsset(done);
        }
    }
}

void BundleManager::CheckUnloadAsset(const std::string& path) {
    auto it = assetRef_.find(path);
    if (it == assetRef_.end()) return;
    if (it->second > 0 || isLoadingAsset(path)) return;
    assetRef_.erase(it);
    heldDependencies_.erase(path);
    UnloadAsset(path);
}

int BundleManager::RefCount(const std::string& path) const {
    auto it = assetRef_.find(Lower(path));
    return it == assetRef_.end() ? 0 : it->second;
}

// ---- records ----

void BundleManager::UnloadBundleAsset(BundleAsset& record) {
    if (record.bundle) {
        record.bundle->Unload(true);
    } else if (record.asset && !IsEditorDebug()) {
        engine::Assets::UnloadAsset(record.asset.get());
    }
    record.bundle.reset();
    record.asset.reset();
}

void BundleManager::UnloadAsset(const std::string& path) {
    auto it = loadedList_.find(path);
    if (it == loadedList_.end()) return;
    BundleAsset record = std::move(it->second);
    loadedList_.erase(it);
    UnloadBundleAsset(record);
}

engine::AssetBundle* BundleManager::LoadAssetBundle(const std::string& path) {
    if (auto it = loadedList_.find(path); it != loadedList_.end()) return it->second.bundle.get();
    const std::string fullPath = BundleUtils::RealPath(path);
    try {
        engine::AssetBundle* bundle = nullptr;
        std::string why;
        if (MayBeEnciphered(path)) {
            std::vector<std::uint8_t> bytes = ReadBundleBytes(path, fullPath);
            const auto trailer = EncryptedBundleTrailer::Read(bytes, GetAssetName(path), ContentSettings::kTrailerNameXor);
            switch (trailer.status) {
                case EncryptedBundleTrailer::Status::Plain:
                    bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes), &why);
                    break;
                case EncryptedBundleTrailer::Status::TooShort:
                    throw std::runtime_error("enciphered bundle " + fullPath + " is too short for its trailer");
                case EncryptedBundleTrailer::Status::WrongName:
                    why = "its stored name '" + trailer.storedName + "' is not " + GetAssetName(path);
                    break;
                case EncryptedBundleTrailer::Status::Enciphered: {
                    if (trailer.payloadLength > static_cast<std::size_t>(INT_MAX))
                        throw std::runtime_error("enciphered bundle " + fullPath + " is too large");
                    const std::vector<std::uint8_t>& key = Key(IsScriptBundle(path));
                    std::vector<std::uint8_t> plain =
                        PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), std::span(bytes).first(trailer.payloadLength),
                                                        static_cast<int>(trailer.payloadLength), PlatformPlugin::BlowfishMode::CBC);
                    bundle = engine::AssetBundle::LoadFromMemory(std::move(plain), &why);
                    break;
                }
            }
        } else {
            bundle = engine::AssetBundle::LoadFromFile(fullPath, &why);
        }
        if (!bundle) {
            Debugger::LogError("Loading Asset Bundle Error: {0}", fullPath);
            if (!why.empty()) Debugger::LogWarning(why);
        }
        loadedList_[path] = BundleAsset{engine::Ref<engine::AssetBundle>(bundle), {}};
        return bundle;
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
        return nullptr;
    }
}

void BundleManager::Load(const std::string& path) {
    engine::AssetBundle* bundle = LoadAssetBundle(path);
    if (!bundle) return;
    engine::Object* asset = bundle->LoadAsset(GetAssetName(path));
    if (auto it = loadedList_.find(path); it != loadedList_.end()) it->second.asset = engine::Ref<engine::Object>(asset);
}

// ---- loading list ----

std::uint64_t BundleManager::addLoadingAsset(const std::string& path, CallbackAsset callback) {
    Loading& loading = loadingList_[path];
    loading.id = nextLoadId_++;
    if (callback) loading.callbacks.push_back(std::move(callback));
    return loading.id;
}

void BundleManager::removeLoadingAsset(const std::string& path, std::uint64_t id) {
    auto it = loadingList_.find(path);
    if (it == loadingList_.end() || it->second.id != id) return;
    if (!loadedList_.contains(path))
        Debugger::LogWarning("removeLoadingAsset failed, asset not exists in loadedList, path:" + path);
    // A callback may queue more, unload, load again or clear: look everything up afresh each time.
    for (;;) {
        auto entry = loadingList_.find(path);
        if (entry == loadingList_.end() || entry->second.id != id || entry->second.callbacks.empty()) break;
        CallbackAsset callback = std::move(entry->second.callbacks.front());
        entry->second.callbacks.pop_front();
        engine::Object* asset = GetAsset(path);
        try {
            callback(asset);
        } catch (const std::exception& e) {
            Debugger::LogError("{0}, asset callback failed: {1}", path, e.what());
        }
    }
    if (auto entry = loadingList_.find(path); entry != loadingList_.end() && entry->second.id == id) loadingList_.erase(entry);
}

// ---- loads ----

bool BundleManager::WalkLoad(const std::string& root, const BeginLoad& begin, const FinishLoad& finish) {
    std::vector<LoadFrame> stack;
    if (std::optional<bool> answered = begin(root, true, stack)) return *answered;
    while (!stack.empty()) {
        LoadFrame& frame = stack.back();
        if (frame.next < frame.deps.size()) {
            // Copies: a frame pushed for the dependency may move this one.
            const std::string dep = frame.deps[frame.next++];
            const std::string holder = frame.path;
            if (std::optional<bool> answered = begin(dep, false, stack); answered && *answered) ++heldDependencies_[holder][dep];
            continue;
        }
        const LoadFrame done = std::move(frame);
        stack.pop_back();
        const bool referenced = finish(done);
        if (stack.empty()) return referenced;
        if (referenced) ++heldDependencies_[stack.back().path][done.path];
    }
    return false;
}

std::optional<bool> BundleManager::BeginSyncLoad(const std::string& rawPath, bool root, std::vector<LoadFrame>& stack) {
    if (!root && isLoadingAsset(rawPath)) {
        // A dependency's asynchronous load answers soon; the reference its holder gives back later is taken now.
        RefAssets(rawPath, true);
        return true;
    }
    const std::string path = Lower(rawPath);
    const bool loading = isLoadingAsset(path);
    if (!loading && loadedList_.contains(path)) {
        RefAssets(path, true);
        return true;
    }
    if (loading) {
        Debugger::LogWarning("LoadAsset {0} isloading!!!", path);
        return false;
    }
    const std::uint64_t id = addLoadingAsset(path, {});
    if (!bundleDependency_.contains(path)) {
        Load(path);
        removeLoadingAsset(path, id);
        if (GetAsset(path)) {
            RefAssets(path, false);
            return true;
        }
        Debugger::LogError("AssetBundle not exists: {0}", path);
        // Nothing holds it: a stale record would answer null without trying the file again (after a
        // download, say) and keep an opened file forever.
        if (!isLoadingAsset(path) && !assetRef_.contains(path)) UnloadAsset(path);
        return false;
    }
    stack.push_back({path, id, Dependencies(path)});
    return std::nullopt;
}

BundleManager::Loaded BundleManager::LoadAssetCounted(const std::string& rawPath) {
    const bool referenced = WalkLoad(
        rawPath, [this](const std::string& p, bool root, std::vector<LoadFrame>& stack) { return BeginSyncLoad(p, root, stack); },
        [this](const LoadFrame& frame) {
            Load(frame.path);
            removeLoadingAsset(frame.path, frame.id);
            RefAssets(frame.path, false);
            return true;
        });
    if (!referenced) return {};
    return {GetAsset(Lower(rawPath)), true};
}

std::optional<bool> BundleManager::BeginAsyncLoad(const std::string& rawPath, CallbackAsset callback, std::vector<LoadFrame>& stack) {
    const std::string path = Lower(rawPath);
    const bool loading = isLoadingAsset(path);
    if (!loading && loadedList_.contains(path)) {
        RefAssets(path, true);
        if (callback) callback(GetAsset(path));
        return true;
    }
    if (loading) {
        RefAssets(path, true);
        if (callback) loadingList_[path].callbacks.push_back(std::move(callback));
        return true;
    }
    const std::uint64_t id = addLoadingAsset(path, std::move(callback));
    if (!bundleDependency_.contains(path)) {
        Debugger::LogError("AssetBundle not exists: {0}", path);
        CallbackAsset queued;
        if (auto it = loadingList_.find(path); it != loadingList_.end() && it->second.id == id) {
            if (!it->second.callbacks.empty()) queued = std::move(it->second.callbacks.front());
            loadingList_.erase(it);
        }
        if (queued) queued(nullptr);
        return false;
    }
    stack.push_back({path, id, Dependencies(path)});
    return std::nullopt;
}

bool BundleManager::LoadAssetAsync(const std::string& rawPath, CallbackAsset callback) {
    return WalkLoad(
        rawPath,
        [this, &callback](const std::string& p, bool root, std::vector<LoadFrame>& stack) {
            // Only the caller's own bundle answers a callback; its dependencies load for it.
            return BeginAsyncLoad(p, root ? std::move(callback) : CallbackAsset{}, stack);
        },
        [this](const LoadFrame& frame) {
            if (!StartRoutine(LoadAsync(frame.path, frame.id))) {
                // No routine can run here (an inactive object): answer now rather than never.
                Load(frame.path);
                removeLoadingAsset(frame.path, frame.id);
            }
            RefAssets(frame.path, false);
            return true;
        });
}

engine::Routine BundleManager::LoadAsync(std::string path, std::uint64_t id) {
    engine::Ref<engine::AssetBundle> bundle(LoadAssetBundle(path));
    co_await engine::NextFrame{};
    if (bundle) {
        std::shared_ptr<engine::AssetBundleRequest> request = bundle->LoadAssetAsync(GetAssetName(path));
        // A named awaitable with a plain pointer: GCC 12 mishandles temporaries with owning captures in co_await.
        engine::WaitUntil loaded{[r = request.get()] { return r->isDone(); }};
        co_await loaded;
        engine::Object* asset = request->asset();
        if (auto it = loadedList_.find(path); it != loadedList_.end()) {
            it->second.asset = engine::Ref<engine::Object>(asset);
        } else {
            Debugger::LogError("{0}, LoadAssetAsync, {1}", path, "no record of the bundle");
        }
    }
    if (!loadedList_.contains(path)) {
        // The file could not be read: the waiting callbacks hear null.
        Debugger::LogError("{0}, OnLoadFinished, {1}", path, "no record of the bundle");
        removeLoadingAsset(path, id);
        co_return;
    }
    while (!isAssetLoadFinished(path)) co_await engine::NextFrame{};
    removeLoadingAsset(path, id);
}

void BundleManager::UnLoadAsset(const std::string& path) { UnrefAssets(Lower(path)); }

void BundleManager::UnloadUnusedAssets() {
    std::vector<std::string> paths;
    paths.reserve(assetRef_.size());
    for (const auto& [path, count] : assetRef_) paths.push_back(path);
    for (const auto& path : paths) CheckUnloadAsset(path);
}

void BundleManager::UnloadAssetBundle(const std::string& rawPath) {
    auto it = loadedList_.find(Lower(rawPath));
    if (it == loadedList_.end() || !it->second.bundle) return;
    engine::Ref<engine::AssetBundle> bundle = std::move(it->second.bundle);
    it->second.bundle.reset();
    bundle->Unload(false);
}

// ---- queries ----

bool BundleManager::IsAssetBundleLoaded(const std::string& path) const { return GetAssetBundle(path) != nullptr; }

engine::AssetBundle* BundleManager::GetAssetBundle(const std::string& path) const {
    auto it = loadedList_.find(Lower(path));
    return it == loadedList_.end() ? nullptr : it->second.bundle.get();
}

engine::Object* BundleManager::GetAsset(const std::string& path) const {
    auto it = loadedList_.find(Lower(path));
    return it == loadedList_.end() ? nullptr : it->second.asset.get();
}

bool BundleManager::isLoadedAsset(const std::string& path) const { return loadedList_.contains(path) && !isLoadingAsset(path); }

bool BundleManager::isLoading(const std::string& path) const { return isLoadingAsset(Lower(path)); }

void BundleManager::printLoadedAssetBundle() const {
    std::vector<std::string> open;
    for (const auto& [path, record] : loadedList_)
        if (record.bundle) open.push_back(path);
    std::sort(open.begin(), open.end());
    std::string text;
    for (const auto& path : open) text += path + "\n";
    Debugger::Log("---------- LoadedAssetBundle count:" + std::to_string(open.size()) + "\n" + text);
}

bool BundleManager::isAssetLoadFinished(const std::string& path) const {
    if (!bundleDependency_.contains(path)) return true;
    if (!loadedList_.contains(path)) return false;
    // Unfinished when any known bundle below it is still loading without a record. Each bundle is
    // judged once per question, however many bundles share it.
    std::unordered_set<std::string> seen{path};
    std::vector<std::string> pending = Dependencies(path);
    while (!pending.empty()) {
        const std::string dep = std::move(pending.back());
        pending.pop_back();
        if (!bundleDependency_.contains(dep) || !seen.insert(dep).second) continue;
        if (!loadedList_.contains(dep) && isLoadingAsset(dep)) return false;
        for (auto& next : Dependencies(dep)) pending.push_back(std::move(next));
    }
    return true;
}

bool BundleManager::ContainsResource(const std::string& rawPath) const {
    if (IsEditorDebug()) return true;
    const std::string path = Lower(rawPath);
    if (UpdateManager::Instance().ExistsInPackage(path) == UpdateManager::ResType::DynRes) return false;
    return bundleDependency_.contains(path);
}

void BundleManager::AddBundleDependency(const std::string& path) { bundleDependency_.insert(Lower(path)); }

void BundleManager::RemoveBundleDependency(const std::string& path) { bundleDependency_.erase(Lower(path)); }

void BundleManager::Clear() {
    StopAllRoutines();
    loadingList_.clear();
    assetRef_.clear();
    heldDependencies_.clear();
    auto records = std::move(loadedList_);
    loadedList_.clear();
    for (auto& [path, record] : records) UnloadBundleAsset(record);
}

// ---- script members ----

void BundleManager::Bind(engine::TypeBuilder<BundleManager>& b) {
    using BM = BundleManager;
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Init", &BM::Init)
        .Method("LoadAsset", [](BM& m, std::string path) { return m.LoadAsset(path); })
        .Method("LoadAssetAsync", [](BM& m, std::string path, CallbackAsset cb) { m.LoadAssetAsync(path, std::move(cb)); },
                {engine::Variant()})
        .Method("UnLoadAsset", &BM::UnLoadAsset)
        .Method("UnloadUnusedAssets", &BM::UnloadUnusedAssets)
        .Method("UnloadAssetBundle", &BM::UnloadAssetBundle)
        .Method("IsAssetBundleLoaded", &BM::IsAssetBundleLoaded)
        .Method("GetAssetBundle", &BM::GetAssetBundle)
        .Method("GetAsset", &BM::GetAsset)
        .Method("isLoadedAsset", &BM::isLoadedAsset)
        .ReadOnly("loadedAssetCount", &BM::loadedAssetCount)
        .Method("printLoadedAssetBundle", &BM::printLoadedAssetBundle)
        .Method("isLoading", &BM::isLoading)
        .Method("isAssetLoadFinished", &BM::isAssetLoadFinished)
        .Method("ContainsResource", &BM::ContainsResource)
        .Method("AddBundleDependency", &BM::AddBundleDependency)
        .Method("RemoveBundleDependency", &BM::RemoveBundleDependency)
        .Method("Clear", &BM::Clear)
        .StaticMethod("GetAssetName", &BM::GetAssetName);
}

}  // namespace Com::Vossa::Framework::Manager
