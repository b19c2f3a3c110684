/*
 * Turns resource names into bundle paths, passes loads to the BundleManager and hands back assets,
 * bytes, text, scripts, fonts and shaders. The BundleManager is looked up on each call, and its
 * absence reads as "not found". Byte loads copy the data out and then release the bundle, whereas
 * plain asset loads stay held until the caller unloads them. Init fills shaderDict_, which
 * LoadShader needs for its bundle lookup, and fonts_ keeps one shared instance per font name. Web
 * images come from a cache folder or, failing that, from a coroutine that downloads, decodes and
 * caches them.
 */
#include "content/ResManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/UpdateManager.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/MD5Helper.h"
#include "core/PlatformPlugin.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Application.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Console.h"
#include "platform/engine/DownloadHandler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

namespace fs = std::filesystem;
using Utils::BundleUtils;
using Utils::FileUtils;

namespace {

// Script names come from the scripts; none may reach outside the app's Lua folder.
bool StaysInside(const fs::path& relative) {
    // Only the text of the path is judged, so "a/../b" is refused even though it would come back
    // inside. Whole steps are compared, so a name such as "a..b" passes. An empty name is refused.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    for (const auto& step : relative) {
        if (step == "..") return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const fs::path& file) {
    std::error_code ec;
    // A folder can be opened as a stream on some systems and would then read as empty, hence this
    // test. An empty file is a success here and gives an empty vector, not nullopt.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string Lower(const std::string& s) { return engine::bundle::Lower(s); }

std::string FileNamePart(const std::string& path) {
    // Both kinds of slash count: "a/b\c.png" gives "c.png". A path that ends in a slash gives an
    // empty name.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::vector<uint8_t>> TextBytes(engine::Object* asset) {
    // The cast gives null for a null asset and for an asset of another type, so both end as
    // nullopt. The bytes are copied and stay usable after the asset is unloaded.
    auto* text = dynamic_cast<engine::TextAsset*>(asset);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->bytes().begin(), text->bytes().end());
}

// Web images larger than this are refused.
constexpr std::size_t kMaxImageBytes = 64u << 20;

// Written whole beside the target, then renamed over it: a reader never sees half an image.
bool WriteCacheFile(const std::string& file, const std::vector<uint8_t>& png) {
    std::error_code ec;
    // The error is not looked at here: if the folder could not be made, opening the temporary file
    // below fails.
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::random_device rd;
    // The random suffix keeps two writers of the same image from sharing a temporary file.
    const std::string temp = file + ".tmp" + std::to_string(rd());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // Buffered bytes are pushed out before the stream is tested; otherwise a full disk could
        // go unnoticed until after the test.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        // Without this the temporary file would stay behind in the cache folder.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

// ---- set-up and names ----

void ResManager::Init() { InitShaders(); }

std::string ResManager::GetResPath(const std::string& name) const {
    // The records key lower-case bundle paths.
    return BundleUtils::RealPath(Lower(BundleUtils::ResPath(name)));
}

// ---- loads ----

engine::Object* ResManager::LoadAsset(const std::string& name, const Tag& tag) {
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    return bm ? bm->LoadAsset(BundleUtils::ResPath(name, tag)) : nullptr;
}

void ResManager::LoadAssetAsync(const std::string& name, CallbackAsset callback) {
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    if (!bm) {
        // The callback is answered at once, inside this call, so a caller waiting for it is not
        // left hanging.
        if (callback) callback(nullptr);
        return;
    }
    bm->LoadAssetAsync(BundleUtils::ResPath(name), std::move(callback));
}

void ResManager::UnLoadAsset(const std::string& name) {
    if (BundleManager* bm = ManagerLookup::Find<BundleManager>()) bm->UnLoadAsset(BundleUtils::ResPath(name));
}

// An asset that loads but is no texture gives null.
engine::Texture2D* ResManager::LoadTexture(const std::string& name) { return dynamic_cast<engine::Texture2D*>(LoadAsset(name)); }

void ResManager::LoadTextureAsync(const std::string& name, CallbackTex2D callback) {
    LoadAssetAsync(name, [callback = std::move(callback)](engine::Object* asset) {
        if (callback) callback(dynamic_cast<engine::Texture2D*>(asset));
    });
}

// The second value tells whether the load took a reference. LoadLuaBytes and InitShaders use it to
// decide whether they have one to give back through UnLoadAsset.
std::pair<std::optional<ResManager::Bytes>, bool> ResManager::LoadBytesCounted(const std::string& name, const Tag& tag) {
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    if (!bm) return {std::nullopt, false};
    const std::string path = BundleUtils::ResPath(name, tag);
    const BundleManager::Loaded loaded = bm->LoadAssetCounted(path);
    // A load that met the bundle still loading took nothing: its bundle belongs to that load.
    if (loaded.referenced) bm->UnloadAssetBundle(path);
    // The bytes are copied after the bundle is released, so this relies on the loaded asset
    // outliving its bundle. A caller must therefore unload the asset after this returns, not
    // before.
    return {TextBytes(loaded.asset), loaded.referenced};
}

std::optional<ResManager::Bytes> ResManager::LoadBytes(const std::string& name, const Tag& tag) { return LoadBytesCounted(name, tag).first; }

// The bytes become the text unchanged, with no decoding. An empty asset gives an empty string, a
// failed load gives nullopt.
std::optional<std::string> ResManager::LoadText(const std::string& name, const Tag& tag) {
    auto bytes = LoadBytes(name, tag);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Unlike LoadBytes, a failure reaches the callback as an empty array, the same as an empty asset.
void ResManager::LoadBytesAsync(const std::string& name, CallbackBytes callback) {
    const std::string path = BundleUtils::ResPath(name);
    LoadAssetAsync(name, [path, callback = std::move(callback)](engine::Object* asset) {
        // Copied before the bundle is released and before the callback runs, so the callback may
        // load or unload the same name itself.
        const auto bytes = TextBytes(asset);
        // The manager is looked up again instead of being captured, because it may be gone by the
        // time the load ends.
        if (BundleManager* bm = ManagerLookup::Find<BundleManager>()) bm->UnloadAssetBundle(path);
        if (callback) callback(bytes.value_or(Bytes{}));
    });
}

void ResManager::UnloadAssetBundle(const std::string& name, const Tag& tag) {
    if (BundleManager* bm = ManagerLookup::Find<BundleManager>()) bm->UnloadAssetBundle(BundleUtils::ResPath(name, tag));
}

std::optional<ResManager::Bytes> ResManager::LoadLuaBytes(const std::string& fileName) {
    const fs::path name(fileName);
    if (!StaysInside(name)) return std::nullopt;
    std::string resource = "Lua/" + fileName;
    // "ui/main" becomes "Lua/ui/main.lua", and ".bytes" is added further down for the bundle. A
    // name that has an extension already is kept: "main.txt" stays "Lua/main.txt".
    if (!name.has_extension()) resource += ".lua";

    ResManager* rm = ManagerLookup::Find<ResManager>();
    const bool editor = GameHost::Get().IsLocalDebug() || GameHost::Get().IsLuaLocalDebug();
    // In either local debug mode, or before a ResManager exists, the script is read as a loose
    // file below the data path and no bundle is touched.
    if (editor || !rm) return ReadFileBytes(fs::path(engine::Application::dataPath()) / resource);

    // The script bundle goes again at once: scripts are read once, never kept.
    const std::string bundle = resource + ".bytes";
    auto [bytes, referenced] = rm->LoadBytesCounted(bundle, std::nullopt);
    // LoadBytesCounted has released the bundle; this gives back the asset. The bytes are a copy
    // and remain valid.
    if (referenced) rm->UnLoadAsset(bundle);
    return bytes;
}

std::optional<std::string> ResManager::LoadLua(const std::string& fileName) {
    auto bytes = LoadLuaBytes(fileName);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// ---- fonts ----

engine::Component* ResManager::LoadFont(const std::string& name) {
    // The prefab is loaded on each call, even when the instance exists already, so each LoadFont
    // needs its own UnloadFont.
    auto* prefab = dynamic_cast<engine::Prefab*>(LoadAsset("common/Fonts/" + name + ".prefab"));
    if (!prefab) return nullptr;
    // The first use of a name creates an empty slot, which is filled below; later calls find the
    // instance there and share it.
    engine::Ref<engine::GameObject>& instance = fonts_[name];
    if (!instance) {
        engine::GameObject* made = engine::Instantiate(*prefab);
        if (!made) return nullptr;
        engine::DontDestroyOnLoad(*made);
        instance = engine::Ref<engine::GameObject>(made);
    }
    return instance->GetComponent("UIFont");
}

void ResManager::UnloadFont(const std::string& name) {
    const std::string resource = "common/Fonts/" + name + ".prefab";
    // One load is given back first, then the BundleManager is asked whether the prefab is still
    // there. While it is, the instance stays, since other users of the font share it. Without a
    // BundleManager the instance goes straight away.
    UnLoadAsset(resource);
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    if (bm && bm->GetAsset(BundleUtils::ResPath(resource))) return;  // still held
    if (auto it = fonts_.find(name); it != fonts_.end()) {
        if (it->second) engine::Destroy(*it->second);
        fonts_.erase(it);
    }
}

// ---- queries ----

void ResManager::UnloadUnusedAssets() {
    engine::Assets::UnloadUnusedAssets();
    if (BundleManager* bm = ManagerLookup::Find<BundleManager>()) bm->UnloadUnusedAssets();
}

bool ResManager::IsAssetBundleLoaded(const std::string& name, const Tag& tag) const { return GetAssetBundle(name, tag) != nullptr; }

engine::AssetBundle* ResManager::GetAssetBundle(const std::string& name, const Tag& tag) const {
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    return bm ? bm->GetAssetBundle(BundleUtils::ResPath(name, tag)) : nullptr;
}

bool ResManager::ResExist(const std::string& name) const { return BundleUtils::IsAssetExists(Lower(BundleUtils::ResPath(name))); }

bool ResManager::DynResExists(const std::string& name) const {
    const std::string path = BundleUtils::ResPath(name);
    Debugger::Log("DynResExists relativePath:" + path, true);
    // In the editor the path is tested in its own case and existence alone decides; the update
    // records are not asked.
    if (BundleUtils::isEditorModel()) return BundleUtils::IsAssetExists(path);
    const std::string lower = Lower(path);
    UpdateManager& updates = UpdateManager::Instance();
    // The update records have the first word. A file they know counts as present only when it is
    // the latest, so an outdated one answers false even if the BundleManager contains the path.
    // Only an unknown path is sought there.
    if (updates.Exist(lower)) {
        const bool latest = updates.CheckFileIsLastest(lower);
        Debugger::Log(std::string("DynResExists UpdateManager CheckFileIsLastest:") + (latest ? "True" : "False"), true);
        return latest;
    }
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    const bool contained = bm && bm->ContainsResource(lower);
    Debugger::Log(std::string("DynResExists bundleManager ContainsResource:") + (contained ? "True" : "False"), true);
    return contained;
}

// ---- shaders ----

void ResManager::InitShaders() {
    // Each string value is split at its first comma into the shader's asset name and the resource
    // name of its bundle: "a,b,c" gives "a" and "b,c". Other kinds of value are skipped.
    const std::string list = "common/Shaders/shaderlist.txt.bytes";
    auto [bytes, referenced] = LoadBytesCounted(list, std::nullopt);
    if (referenced) UnLoadAsset(list);
    std::map<std::string, std::vector<std::string>> dict;
    if (bytes) {
        const nlohmann::json doc = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        if (doc.is_object()) {
            for (const auto& [shader, value] : doc.items()) {
                if (!value.is_string()) continue;
                const std::string text = value.get<std::string>();
                const auto comma = text.find(',');
                // A text without a comma gives a single part, which LoadShader passes over because
                // it needs both.
                dict[shader] = comma == std::string::npos ? std::vector<std::string>{text}
                                                          : std::vector<std::string>{text.substr(0, comma), text.substr(comma + 1)};
            }
        }
    }
    // The table is built aside and replaced whole, so a missing or unreadable list leaves it empty
    // instead of keeping old entries.
    shaderDict_ = std::move(dict);
}

void ResManager::LoadAllShaders(const std::string& name) {
    // Loading the named asset is what opens the bundle, so that the lookup below can find it.
    // Nothing is released here; LoadShader's table lookup works only with a bundle that is open.
    LoadAsset(name);
    if (engine::AssetBundle* bundle = GetAssetBundle(name)) bundle->LoadAllAssets();
}

void ResManager::WarmUpShaders(const std::string& name) {
    BundleManager* bm = ManagerLookup::Find<BundleManager>();
    if (!bm) return;
    const std::string path = BundleUtils::ResPath(name);
    const BundleManager::Loaded loaded = bm->LoadAssetCounted(path);
    if (auto* collection = dynamic_cast<engine::ShaderVariantCollection*>(loaded.asset)) {
        // Logged before the warm-up, so the state shown is the one the collection arrived with.
        Debugger::Log("WarmUpShaders {0} shaderCount: {1}, isWarmedUp: {2}", true, name, collection->shaderCount(),
                      collection->isWarmedUp() ? "true" : "false");
        collection->WarmUp();
    }
    // Stands outside the type test so that the reference is given back even when the asset is no
    // shader collection.
    if (loaded.referenced) bm->UnLoadAsset(path);
}

engine::Shader* ResManager::LoadShader(const std::string& name) {
    // Three places are tried in turn: the engine's lookup by name, the bundle named in
    // shaderDict_, and the shaders already loaded. The error is logged once all three have failed.
    if (engine::Shader* shader = engine::Shader::Find(name)) return shader;
    // The size test guards the index 1 used below.
    if (auto it = shaderDict_.find(name); it != shaderDict_.end() && it->second.size() >= 2) {
        // Only a bundle that is open already: this lookup never opens one.
        if (engine::AssetBundle* bundle = GetAssetBundle(it->second[1]))
            if (auto* shader = bundle->LoadAsset<engine::Shader>(it->second[0])) return shader;
    }
    if (engine::Shader* shader = LoadShaderInResources(name)) return shader;
    Debugger::LogError("load shader failed: " + name);
    return nullptr;
}

engine::Shader* ResManager::LoadShaderInResources(const std::string& name) {
    // Compares exact names one by one. A hit is logged as a warning too, so the log shows which
    // shaders had to be found this way.
    for (engine::Shader* shader : engine::Shader::AllLoaded()) {
        if (shader->name() == name) {
            engine::Console::Write(engine::LogType::Warning, "load shader in resources !! " + name);
            return shader;
        }
    }
    engine::Console::Write(engine::LogType::Warning, "load shader in resources is null!! " + name);
    return nullptr;
}

// ---- web images ----

std::string ResManager::CacheFileOf(const std::string& url) {
    // Spaces are escaped before hashing, so "a b" and "a%20b" share one cache file. ClearCache
    // relies on getting the same name from the same URL.
    std::string escaped;
    for (char c : url) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    return BundleUtils::UpdateCachePath() + Utils::MD5Helper::GetMd5Hash(std::string_view(escaped)) + ".png";
}

// On a cache hit the callback runs before this returns; otherwise it runs when the download ends.
// Callers must cope with both.
void ResManager::LoadOrDownloadTexture(const std::string& url, CallbackTex2D callback) {
    std::string escaped;
    for (char c : url) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    const std::string cacheFile = CacheFileOf(url);
    if (FileUtils::FileExists(cacheFile)) {
        std::string why;
        auto bytes = ReadFileBytes(cacheFile);
        auto texture = bytes ? engine::Texture2D::Decode(*bytes, &why) : nullptr;
        if (texture) {
            // Named after the URL, not after the hashed cache file, so a cached and a downloaded
            // texture carry the same name.
            texture->set_name(FileNamePart(escaped));
            // Adopt takes ownership of the texture; the callback receives a plain pointer that it
            // does not own.
            auto* asset = static_cast<engine::Texture2D*>(engine::Assets::Adopt(std::move(texture)));
            if (callback) callback(asset);
            return;
        }
        // A damaged cache file would fail every time: drop it and fetch again.
        Debugger::LogWarning("WWW load file:{0} error:{1}", cacheFile, bytes ? why : std::string("unreadable"));
        std::error_code ec;
        fs::remove(cacheFile, ec);
    }
    // The callback is copied into the routine, not moved, because it is still needed here if the
    // routine cannot start.
    if (!StartRoutine(WWWLoadTexture(escaped, cacheFile, callback)) && callback) callback(nullptr);
}

// The parameters are taken by value because the coroutine goes on after its caller has returned;
// references to the caller's strings would dangle.
engine::Routine ResManager::WWWLoadTexture(std::string url, std::string cacheFile, CallbackTex2D callback) {
    auto request = engine::WebRequest::Get(url);
    // The URL comes from a script: web images only, never a local file.
    request->set_allowFileUrls(false);
    // The two limits bound the wait below when a server does not answer.
    request->set_connectTimeout(15);
    request->set_timeout(60);
    request->set_maxBodyBytes(kMaxImageBytes);
    request->SendWebRequest();
    // A named awaitable with a plain pointer: GCC 12 mishandles temporaries with owning captures in co_await.
    engine::WebRequest* r = request.get();
    // The plain pointer stays valid during the wait because `request` lives in the coroutine's own
    // frame.
    engine::WaitUntil done{[r] { return r->isDone(); }};
    co_await done;
    std::string error = r->error();
    // For a protocol error the status replaces the message: a 404 is logged as "HTTP/1.1 404".
    if (r->result() == engine::WebRequest::Result::ProtocolError) error = "HTTP/1.1 " + std::to_string(r->responseCode());
    const auto* buffer = dynamic_cast<engine::DownloadHandlerBuffer*>(r->downloadHandler());
    engine::Texture2D* asset = nullptr;
    if (!error.empty()) {
        Debugger::LogError("WWW load file:{0} error:{1}", url, error);
    } else if (!buffer || buffer->data().empty()) {
        Debugger::LogError("WWW load file:{0}  bytes null", url);
    } else {
        std::string why;
        if (auto texture = engine::Texture2D::Decode(buffer->data(), &why)) {
            texture->set_name(FileNamePart(url));
            // The image is encoded again as PNG whatever format arrived, which matches the cache
            // file's ".png" name. A failed write is only a warning, and the caller still gets the
            // texture.
            if (!WriteCacheFile(cacheFile, texture->EncodeToPNG())) Debugger::LogWarning("cannot write the image cache file {0}", cacheFile);
            if (FileUtils::DirectoryExists(BundleUtils::UpdateCachePath())) PlatformPlugin::SkipBackup(BundleUtils::UpdateCachePath());
            asset = static_cast<engine::Texture2D*>(engine::Assets::Adopt(std::move(texture)));
        } else {
            Debugger::LogError("WWW load file:{0} error:{1}", url, why);
        }
    }
    // Reached on success and on each failure above; a failure passes null.
    if (callback) callback(asset);
}

void ResManager::ClearCache(const std::vector<std::string>& keep, int maxCount) {
    const std::string folder = BundleUtils::UpdateCachePath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    // The files are gathered first and removed afterwards, so the folder does not change while it
    // is being listed. Subfolders are left alone.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Below maxCount nothing goes; from maxCount up, the files not kept go, not just the surplus.
    // With maxCount 100, 99 files stay, while 100 files of which 3 are kept lose 97. The cast
    // keeps a negative maxCount from turning into a huge unsigned number.
    if (static_cast<long long>(files.size()) < maxCount) return;
    std::set<std::string> kept;
    for (const auto& k : keep) {
        // An entry may be a file name or an image URL, so both its last part and the name of its
        // cache file are kept.
        kept.insert(FileNamePart(k));
        kept.insert(FileNamePart(CacheFileOf(k)));
    }
    for (const auto& f : files)
        if (!kept.contains(f.filename().string())) fs::remove(f, ec);
}

std::optional<ResManager::Bytes> ResManager::LoadStreamingAssets(const std::string& path) {
    std::optional<Bytes> bytes;
    // On Android the built-in files sit inside the app package and cannot be opened by path, so
    // the engine reads them.
    if (engine::Application::platform() == engine::PlatformKind::Android) {
        bytes = engine::ReadPackagedFile(path);
    } else if (StaysInside(fs::path(path))) {
        bytes = ReadFileBytes(fs::path(engine::Application::streamingAssetsPath()) / path);
    }
    if (!bytes) {
        Debugger::LogError("WWW load file:{0} error:{1}", path, "no such built-in file");
        return std::nullopt;
    }
    // An empty file counts as a failure here, unlike in ReadFileBytes.
    if (bytes->empty()) {
        Debugger::LogError("WWW load file:{0}  bytes null", path);
        return std::nullopt;
    }
    return bytes;
}

// ---- script members ----

void ResManager::Bind(engine::TypeBuilder<ResManager>& b) {
    using R = ResManager;
    // One empty value, passed as the default for the last parameter, lets scripts leave the tag
    // out.
    const std::vector<engine::Variant> noTag{engine::Variant()};
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Init", &R::Init)
        .Method("GetResPath", &R::GetResPath)
        .Method("LoadAsset", [](R& r, std::string name, Tag tag) { return r.LoadAsset(name, tag); }, noTag)
        .Method("LoadAssetAsync", [](R& r, std::string name, CallbackAsset cb) { r.LoadAssetAsync(name, std::move(cb)); })
        .Method("UnLoadAsset", &R::UnLoadAsset)
        .Method("LoadTexture", &R::LoadTexture)
        .Method("LoadTextureAsync", [](R& r, std::string name, CallbackTex2D cb) { r.LoadTextureAsync(name, std::move(cb)); })
        .Method("LoadBytes", [](R& r, std::string name, Tag tag) { return r.LoadBytes(name, tag); }, noTag)
        .Method("LoadText", [](R& r, std::string name, Tag tag) { return r.LoadText(name, tag); }, noTag)
        .Method("LoadBytesAsync", [](R& r, std::string name, CallbackBytes cb) { r.LoadBytesAsync(name, std::move(cb)); })
        .Method("UnloadAssetBundle", [](R& r, std::string name, Tag tag) { r.UnloadAssetBundle(name, tag); }, noTag)
        .Method("LoadLuaBytes", [](R&, std::string name) { return LoadLuaBytes(name); })
        .Method("LoadLua", [](R&, std::string name) { return LoadLua(name); })
        .Method("LoadFont", &R::LoadFont)
        .Method("UnloadFont", &R::UnloadFont)
        .Method("UnloadUnusedAssets", &R::UnloadUnusedAssets)
        .Method("IsAssetBundleLoaded", [](R& r, std::string name, Tag tag) { return r.IsAssetBundleLoaded(name, tag); }, noTag)
        .Method("GetAssetBundle", [](R& r, std::string name, Tag tag) { return r.GetAssetBundle(name, tag); }, noTag)
        .Method("ResExist", &R::ResExist)
        .Method("DynResExists", &R::DynResExists)
        .Method("InitShaders", &R::InitShaders)
        .Method("LoadAllShaders", &R::LoadAllShaders)
        .Method("WarmUpShaders", &R::WarmUpShaders)
        .Method("LoadShader", &R::LoadShader)
        .Method("LoadOrDownloadTexture", [](R& r, std::string url, CallbackTex2D cb) { r.LoadOrDownloadTexture(url, std::move(cb)); })
        .Method("ClearCache", &R::ClearCache);
}

}  // namespace Com::Vossa::Framework::Manager
