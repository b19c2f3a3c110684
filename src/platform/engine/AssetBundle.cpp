/*
 * Opens asset bundles, decodes their entries on demand and owns the results. LoadFromFile settles
 * which file a path means and reads it whole, LoadFromMemory parses the table of contents, and
 * LoadAsset decodes an entry the first time it is asked for. One process-wide store owns both the
 * bundles and the assets, while callers get raw pointers. A bundle's loaded_ and the store's asset
 * map refer to each other, so loading, Forget and the bundle's destructor have to keep the two in
 * step. Assets can outlive their bundle and then belong to the store alone.
 */
#include "platform/engine/AssetBundle.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Console.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/detail/ScriptMembers.h"

namespace engine {

namespace {

// The owning record of one asset. entry is the index in the source bundle's table and has a
// meaning only while source is set; Forget needs the pair to remove the asset from that bundle's
// loaded_.
struct HeldAsset {
    std::unique_ptr<Object> object;
    AssetBundle* source = nullptr;  // null once its bundle closed
    std::size_t entry = 0;
};

struct Store {
    std::vector<std::unique_ptr<AssetBundle>> bundles;
    std::map<Object*, HeldAsset> assets;
};

Store& S() {
    // Allocated once and never deleted, so the store stays usable while other static objects are
    // being destroyed at exit.
    static Store* store = new Store();
    return *store;
}

// Deeply nested JSON would exhaust the stack of the recursive readers behind the parser.
constexpr int kMaxJsonDepth = 256;

// Counts open brackets in one pass without recursion, so the check itself cannot run out of stack.
// With limit 2, [[1]] passes and [[[ fails at the third bracket. Whether brackets pair up is left
// to the parser.
bool NestingWithin(std::span<const std::uint8_t> text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::uint8_t c : text) {
        // Brackets inside strings are text and do not count. The escaped flag keeps a quote after
        // a backslash from ending the string, and a second backslash from escaping what follows
        // it.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<nlohmann::json> ParseJson(std::span<const std::uint8_t> data, std::string* why) {
    if (!NestingWithin(data, kMaxJsonDepth)) {
        *why = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    // With the last argument false, a syntax error gives a discarded value instead of an
    // exception.
    nlohmann::json doc = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (doc.is_discarded()) {
        *why = "not valid JSON";
        return std::nullopt;
    }
    return doc;
}

// Gives the last path part without its extension: fx/Glow.shader becomes Glow. A name whose only
// dot comes first, such as .glow, is kept whole.
std::string Stem(const std::string& name) {
    const auto slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Turns an entry's bytes into a new object owned by the caller. On failure the result is null; why
// is written through without a check, so it must point to a string.
std::unique_ptr<Object> Decode(const bundle::Entry& e, std::span<const std::uint8_t> data, std::string* why) {
    switch (e.kind) {
        case AssetKind::Text:
            return std::make_unique<TextAsset>(e.name, std::string(data.begin(), data.end()));
        case AssetKind::Texture:
            return Texture2D::Decode(data, why);
        case AssetKind::Sprite: {
            auto texture = Texture2D::Decode(data, why);
            if (!texture) return nullptr;
            // Named here because the texture disappears into the sprite, and LoadAsset names only
            // the outer object.
            texture->set_name(e.name);
            return std::make_unique<Sprite>(std::move(texture));
        }
        case AssetKind::Prefab: {
            auto tree = ParseJson(data, why);
            if (!tree) return nullptr;
            // Checked before the Prefab is made, so a tree that fails is reported when the asset
            // loads and not when the prefab is used.
            if (!ValidateObjectTree(*tree, why)) return nullptr;
            return std::make_unique<Prefab>(e.name, std::move(*tree));
        }
        case AssetKind::Font:
            return std::make_unique<FontAsset>(std::vector<std::uint8_t>(data.begin(), data.end()));
        case AssetKind::Shader: {
            std::string source(data.begin(), data.end());
            // A shader goes by the name its source declares; the entry's stem only stands in when
            // there is none.
            std::string name = Shader::DeclaredName(source).value_or(Stem(e.name));
            return std::make_unique<Shader>(std::move(name), std::move(source));
        }
        case AssetKind::ShaderVariants:
            // Parse takes the raw bytes and so bypasses ParseJson; the depth has to be checked
            // before the call. The manifest below needs the same.
            if (!NestingWithin(data, kMaxJsonDepth)) {
                *why = "JSON nested too deeply";
                return nullptr;
            }
            return ShaderVariantCollection::Parse(data, why);
        case AssetKind::AudioClip:
            return AudioClip::Parse(data, why);
        case AssetKind::Manifest:
            if (!NestingWithin(data, kMaxJsonDepth)) {
                *why = "JSON nested too deeply";
                return nullptr;
            }
            return AssetBundleManifest::Parse(data, why);
    }
    *why = "unknown asset kind";
    return nullptr;
}

// One open, one status, one read: a bundle load is mostly the file system's round trips.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& file) {
    // Not blocking: a named pipe in a file's place is refused below, never waited for.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> out;
    struct stat st {};
    // Directories, pipes and devices are turned away here; only a regular file has a size that
    // tells how much to read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A signal may interrupt the read before any byte arrives; that is no failure, so it
            // tries again. End of file and other errors leave got short, and out stays empty.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A file cut short while read is refused.
        if (got == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

// Relative, non-empty parts only: no absolute paths, ".", ".." or backslashes.
bool IsPackageName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash shows up as an empty last part: for
    // "a/" the second round starts at 2, finds nothing and refuses the name.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

void Assets::Forget(Object* asset) {
    auto& assets = S().assets;
    auto it = assets.find(asset);
    if (it == assets.end()) return;
    // Without this the bundle would go on handing out the destroyed object; with it, the next
    // LoadAsset decodes the entry afresh.
    if (AssetBundle* source = it->second.source) source->loaded_.erase(it->second.entry);
    // The object is taken out and its record erased before it is destroyed, so a destructor that
    // reaches back into the store no longer finds it there.
    std::unique_ptr<Object> object = std::move(it->second.object);
    assets.erase(it);
    object.reset();
}

// ---- the package ----

std::optional<std::string> PackagedFilePath(std::string_view path) {
    // Compared in place: every bundle load asks, and most paths are not in the package.
    constexpr std::string_view kMarker = "!assets/";
    const std::string& data = Application::dataPath();
    // Something must follow the marker. With the data path /app, the path /app!assets/ui/a.ab maps
    // to ui/a.ab under the streaming assets folder.
    if (path.size() <= data.size() + kMarker.size() || !path.starts_with(data) ||
        path.substr(data.size(), kMarker.size()) != kMarker)
        return std::nullopt;
    const std::string_view name = path.substr(data.size() + kMarker.size());
    if (!IsPackageName(name)) return std::nullopt;
    return Application::streamingAssetsPath() + "/" + std::string(name);
}

std::optional<std::vector<std::uint8_t>> ReadPackagedFile(std::string_view name) {
    if (!IsPackageName(name)) return std::nullopt;
    return ReadWholeFile(Application::streamingAssetsPath() + "/" + std::string(name));
}

// ---- requests ----

AssetBundleRequest::AssetBundleRequest(AssetBundle* bundle, std::string name)
    : bundle_(bundle), name_(std::move(name)), frame_(Time::frameCount()) {}

// A request made in frame 10 is done from frame 11 on, whether or not anybody has asked for the
// asset.
bool AssetBundleRequest::isDone() const { return Time::frameCount() > frame_; }

Object* AssetBundleRequest::asset() {
    if (!isDone()) return nullptr;
    // The real loading happens here, in the first call after the request is done. resolved_ is set
    // first, so a failed load is not tried again by this request.
    if (!resolved_) {
        resolved_ = true;
        if (bundle_) asset_ = Ref<Object>(bundle_->LoadAsset(name_));
    }
    return asset_.get();
}

// ---- bundles ----

AssetBundle::AssetBundle(std::vector<std::uint8_t> bytes, bundle::Toc toc, std::string path)
    : bytes_(std::move(bytes)), toc_(std::move(toc)), path_(std::move(path)) {
    // Keys go through bundle::Lower, as the names in FindEntry and LoadAsset do; a lookup that
    // skipped it could miss.
    for (std::size_t i = 0; i < toc_.entries.size(); ++i) index_.emplace(bundle::Lower(toc_.entries[i].name), i);
}

AssetBundle::~AssetBundle() {
    // Whatever is still loaded outlives the bundle.
    for (auto& [entry, asset] : loaded_) {
        // Clearing source keeps a later Forget from reaching into the bundle destroyed here.
        auto it = S().assets.find(asset);
        if (it != S().assets.end()) it->second.source = nullptr;
    }
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::optional<std::vector<std::uint8_t>> bytes;
    // Three cases: a valid package path is read from the streaming assets folder, a path without
    // the marker is read as it stands, and one that has the marker but does not map is not read at
    // all.
    if (auto packaged = PackagedFilePath(path)) {
        bytes = ReadWholeFile(*packaged);
    } else if (path.find("!assets/") == std::string::npos) {
        bytes = ReadWholeFile(path);
    }
    if (!bytes) {
        if (error) *error = "cannot read the file " + path;
        return nullptr;
    }
    std::string why;
    // LoadFromMemory leaves the path empty; path and name are filled in only after it succeeds.
    AssetBundle* bundle = LoadFromMemory(std::move(*bytes), &why);
    if (!bundle) {
        if (error) *error = path + ": " + why;
        return nullptr;
    }
    bundle->path_ = path;
    bundle->set_name(path);
    return bundle;
}

AssetBundle* AssetBundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string* error) {
    auto toc = bundle::Parse(bytes, error);
    if (!toc) return nullptr;
    // The padding past the body is no part of the bundle.
    bytes.resize(static_cast<std::size_t>(toc->bodyLength));
    auto bundle = std::make_unique<AssetBundle>(std::move(bytes), std::move(*toc), std::string());
    AssetBundle* raw = bundle.get();
    // From here the store owns the bundle; the raw pointer returned is good until Unload or
    // UnloadBundleAssets.
    S().bundles.push_back(std::move(bundle));
    return raw;
}

const bundle::Entry* AssetBundle::FindEntry(std::string_view name) const {
    auto it = index_.find(bundle::Lower(name));
    return it == index_.end() ? nullptr : &toc_.entries[it->second];
}

bool AssetBundle::Contains(std::string_view name) const { return FindEntry(name) != nullptr; }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& e : toc_.entries) names.push_back(e.name);
    return names;
}

// An unknown name also answers Text, so ask Contains first where the difference matters.
AssetKind AssetBundle::KindOf(std::string_view name) const {
    const bundle::Entry* e = FindEntry(name);
    return e ? e->kind : AssetKind::Text;
}

Object* AssetBundle::LoadAsset(std::string_view name) {
    auto it = index_.find(bundle::Lower(name));
    if (it == index_.end()) return nullptr;
    const std::size_t index = it->second;
    // Repeated calls return the same object for as long as the store holds it.
    if (auto loaded = loaded_.find(index); loaded != loaded_.end()) return loaded->second;
    const bundle::Entry& e = toc_.entries[index];
    std::string why;
    // Entry offsets count from the start of bytes_, not from the end of the table. The span only
    // borrows the bytes.
    const std::span<const std::uint8_t> data(bytes_.data() + e.offset, static_cast<std::size_t>(e.length));
    std::unique_ptr<Object> object = Decode(e, data, &why);
    if (!object) {
        // A failure is not remembered: the next call for this entry decodes and warns again.
        Console::Write(LogType::Warning, "AssetBundle " + path_ + ": asset '" + e.name + "' does not load: " + why);
        return nullptr;
    }
    if (object->name().empty()) object->set_name(e.name);
    Object* raw = object.get();
    // Both records are made together: the store owns the object, while loaded_ lets this bundle
    // find it again by index.
    S().assets.emplace(raw, HeldAsset{std::move(object), this, index});
    loaded_.emplace(index, raw);
    return raw;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name) {
    return std::make_shared<AssetBundleRequest>(this, std::string(name));
}

std::vector<Object*> AssetBundle::LoadAllAssets() {
    std::vector<Object*> out;
    for (const auto& e : toc_.entries)
        if (Object* o = LoadAsset(e.name)) out.push_back(o);
    return out;
}

// With false, loaded assets stay alive in the store without a source, and the same file opened
// again decodes its own second copies. Either way the bundle is gone afterwards and its pointer
// must not be used.
void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        // Forget edits loaded_, so take the list first.
        std::vector<Object*> objects;
        for (const auto& [entry, asset] : loaded_) objects.push_back(asset);
        for (Object* o : objects) Assets::Forget(o);
    }
    auto& bundles = S().bundles;
    auto it = std::find_if(bundles.begin(), bundles.end(), [this](const auto& b) { return b.get() == this; });
    if (it == bundles.end()) return;
    // Taken out of the list before it is destroyed, so the list never holds a bundle that is being
    // torn down. No member may be touched after the reset.
    std::unique_ptr<AssetBundle> self = std::move(*it);
    bundles.erase(it);
    self.reset();  // destroys this
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (const auto& b : S().bundles) out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Walks a copy of the list, because each Unload erases from the store's own.
    for (AssetBundle* b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

// ---- the asset store ----

int Assets::UnloadUnusedAssets() {
    // An asset is in use while a handle shares its life record with it.
    std::vector<Object*> unused;
    // A count of 1 is the object's own share. The unused ones are collected first since Forget
    // erases from this map; an asset that becomes unused only through these removals waits for the
    // next call.
    for (const auto& [object, held] : S().assets)
        if (object->life().use_count() <= 1) unused.push_back(object);
    for (Object* o : unused) Forget(o);
    return static_cast<int>(unused.size());
}

void Assets::UnloadAsset(Object* asset) {
    if (asset) Forget(asset);
}

int Assets::LoadedAssetCount() { return static_cast<int>(S().assets.size()); }

// Takes in an asset that comes from no bundle. With a null source, Forget skips the bundle step
// and entry has no meaning.
Object* Assets::Adopt(std::unique_ptr<Object> asset) {
    if (!asset) return nullptr;
    Object* raw = asset.get();
    S().assets.emplace(raw, HeldAsset{std::move(asset), nullptr, 0});
    return raw;
}

namespace detail {

void UnloadBundleAssets() {
    Store& s = S();
    // Bundles go first, while the asset map is still filled, so each destructor can clear the
    // source of its assets. Both containers are moved into locals before clearing, so code run by
    // a destructor sees an already emptied one.
    auto bundles = std::move(s.bundles);
    s.bundles.clear();
    bundles.clear();
    auto assets = std::move(s.assets);
    s.assets.clear();
    assets.clear();
}

}  // namespace detail

// The lambdas take std::string because the methods behind them take a string_view, which needs an
// owner for the length of the call.
void AssetBundle::Bind(TypeBuilder<AssetBundle>& b) {
    detail::BindAssetName(b);
    b.Method("Contains", [](AssetBundle& a, std::string name) { return a.Contains(name); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Method("LoadAsset", [](AssetBundle& a, std::string name) { return a.LoadAsset(name); })
        .Method("LoadAllAssets", &AssetBundle::LoadAllAssets)
        .Method("Unload", &AssetBundle::Unload);
}

}  // namespace engine
