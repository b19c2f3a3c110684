/*
 * Turns files under the Resources folder into cached templates and text assets, and builds object
 * trees from JSON. A load resolves the path to a real file, looks that file up in the cache and
 * reads it on a miss; templates must also pass ValidateObjectTree before they are stored.
 * Instantiate and BuildObjectTree then create the objects under a ConstructionGuard and call
 * SyncTree once the whole tree exists. BuildNode relies on the earlier validation and does not
 * repeat its checks. Pointers returned by the loaders belong to the cache and end with UnloadAll.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/detail/ScriptMembers.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Both maps are keyed by the resolved file path, not by the path the caller asked for. The assets
// sit behind unique_ptr, so a pointer handed out stays good while further entries are added.
struct Cache {
    std::map<std::string, std::unique_ptr<Prefab>> prefabs;
    std::map<std::string, std::unique_ptr<TextAsset>> texts;
};

Cache& C() {
    // Allocated once and not deleted, so no destructor runs at process exit and assets do not
    // depend on the order in which statics are destroyed.
    static Cache* cache = new Cache();
    return *cache;
}

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string, while one
// that cannot be opened gives nullopt.
std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The extensions a path without one may stand for, most likely first.
int ExtensionRank(const fs::path& ext) {
    static const std::array<std::string, 4> preferred{".prefab", ".json", ".txt", ".bytes"};
    auto it = std::find(preferred.begin(), preferred.end(), ext.string());
    return it == preferred.end() ? static_cast<int>(preferred.size()) : static_cast<int>(it - preferred.begin());
}

std::string Describe(const nlohmann::json& tree) {
    if (tree.is_object()) {
        auto it = tree.find("name");
        if (it != tree.end() && it->is_string()) return "'" + it->get<std::string>() + "'";
    }
    return "an unnamed object";
}

bool IsVector3(const nlohmann::json& v) {
    return v.is_array() && v.size() == 3 && std::all_of(v.begin(), v.end(), [](const auto& n) { return n.is_number(); });
}

// Requires a value that passed IsVector3; the size and element types are not checked again here.
Vector3 ToVector3(const nlohmann::json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Builds one object and then its descendants, depth first. The tree must have passed
// ValidateObjectTree, since the typed get calls throw on a wrong type and the const lookup of
// "type" needs the key to exist. rootName replaces the name of this node alone; children are built
// with null and keep their own names. Callers hold a ConstructionGuard around the whole build.
GameObject& BuildNode(const nlohmann::json& tree, GameObject* parent, const std::string* rootName) {
    const std::string name = rootName ? *rootName : tree.value("name", std::string("GameObject"));
    GameObject& go = GameObject::Create(name, parent);
    if (auto it = tree.find("tag"); it != tree.end()) go.set_tag(it->get<std::string>());
    if (auto it = tree.find("layer"); it != tree.end()) go.set_layer(it->get<int>());
    if (auto it = tree.find("active"); it != tree.end()) go.SetActive(it->get<bool>());
    if (auto it = tree.find("transform"); it != tree.end()) {
        Transform& t = go.transform();
        if (auto p = it->find("position"); p != it->end()) t.localPosition = ToVector3(*p);
        if (auto p = it->find("scale"); p != it->end()) t.localScale = ToVector3(*p);
        if (auto p = it->find("rotation"); p != it->end()) t.localEulerAngles = ToVector3(*p);
    }
    if (auto it = tree.find("components"); it != tree.end()) {
        for (const auto& spec : *it) {
            const std::string type = spec["type"].get<std::string>();
            std::string why;
            // An object already has its Transform, so a "Transform" entry configures the existing
            // one instead of adding another.
            Component* c = type == "Transform" ? &go.transform() : detail::AddComponentByName(go, type, &why);
            if (!c) {
                std::string line = "Component '" + type + "' on '" + go.name() + "' skipped: " + why;
                if (auto at = spec.find(detail::kPlaceKey); at != spec.end()) line += " (" + at->get<std::string>() + ")";
                Console::Write(LogType::Warning, line);
                // Without a component there is nothing to apply "enabled" or "fields" to, so the
                // whole entry is passed over and the next one is tried.
                continue;
            }
            if (auto e = spec.find("enabled"); e != spec.end()) c->set_enabled(e->get<bool>());
            if (auto fields = spec.find("fields"); fields != spec.end()) {
                for (const auto& [field, value] : fields->items()) {
                    // A field that fails costs a warning only; the remaining fields of the
                    // component are still set.
                    if (!detail::SetField(*c, field, value, &why)) {
                        Console::Write(LogType::Warning,
                                       "Field '" + field + "' of '" + type + "' on '" + go.name() + "' skipped: " + why);
                    }
                }
            }
        }
    }
    if (auto it = tree.find("children"); it != tree.end()) {
        for (const auto& child : *it) BuildNode(child, &go, nullptr);
    }
    return go;
}

}  // namespace

// Walks the tree depth first and stops at the first problem, so error describes a single fault and
// names the node where it was found. Absent keys are accepted because BuildNode has a default for
// them or skips them. Component types and field names are not looked up here; those can fail one
// by one during the build without rejecting the tree.
bool ValidateObjectTree(const nlohmann::json& tree, std::string* error) {
    // Returns false in all cases, so a check can report and leave in one statement; error may be
    // null.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!tree.is_object()) return fail("an object tree must be a JSON object");
    const std::string who = Describe(tree);
    auto kind = [&](const char* key, auto&& test, const char* want) -> bool {
        auto it = tree.find(key);
        if (it == tree.end() || test(*it)) return true;
        return fail(std::string(key) + " of " + who + " is not " + want);
    };
    if (!kind("name", [](const auto& v) { return v.is_string(); }, "text")) return false;
    if (!kind("tag", [](const auto& v) { return v.is_string(); }, "text")) return false;
    // The JSON number type counts, not its value: 5 passes, but 5.0 is parsed as floating point
    // and is rejected.
    if (!kind("layer", [](const auto& v) { return v.is_number_integer(); }, "an integer")) return false;
    if (!kind("active", [](const auto& v) { return v.is_boolean(); }, "true or false")) return false;
    if (auto it = tree.find("transform"); it != tree.end()) {
        if (!it->is_object()) return fail("transform of " + who + " is not an object");
        for (const char* key : {"position", "scale", "rotation"}) {
            auto v = it->find(key);
            if (v != it->end() && !IsVector3(*v)) return fail(std::string("transform.") + key + " of " + who + " is not three numbers");
        }
    }
    if (auto it = tree.find("components"); it != tree.end()) {
        if (!it->is_array()) return fail("components of " + who + " is not an array");
        for (const auto& spec : *it) {
            if (!spec.is_object()) return fail("a component of " + who + " is not an object");
            auto type = spec.find("type");
            if (type == spec.end() || !type->is_string()) return fail("a component of " + who + " has no type name");
            auto enabled = spec.find("enabled");
            if (enabled != spec.end() && !enabled->is_boolean()) return fail("enabled of a component of " + who + " is not true or false");
            auto fields = spec.find("fields");
            if (fields != spec.end() && !fields->is_object()) return fail("fields of a component of " + who + " is not an object");
        }
    }
    if (auto it = tree.find("children"); it != tree.end()) {
        if (!it->is_array()) return fail("children of " + who + " is not an array");
        for (const auto& child : *it) {
            // The child has already written its own reason to error, which is left as it is.
            if (!ValidateObjectTree(child, error)) return false;
        }
    }
    return true;
}

namespace detail {

// Converts a standard exception from the conversion or the property setter into false plus its
// message, so that one bad field does not abandon a half-built tree.
bool SetField(Component& component, const std::string& field, const nlohmann::json& value, std::string* error) {
    try {
        TypeRegistry::SetProperty(MakeObjectRef(&component), field, FromJson(value));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

GameObject& BuildTree(const nlohmann::json& tree, GameObject* parent, const std::string* rootName) {
    return BuildNode(tree, parent, rootName);
}

void UnloadResources() {
    Cache& c = C();
    c.prefabs.clear();
    c.texts.clear();
    UnloadBundleAssets();
}

}  // namespace detail

GameObject& BuildObjectTree(const nlohmann::json& tree, GameObject* parent) {
    GameObject* built = nullptr;
    {
        // The inner braces matter: the guard must be gone before constructing is read below. If
        // the count is still above zero, another construction is in progress and SyncTree is left
        // to it, so this tree does not wake inside an unfinished one.
        detail::ConstructionGuard guard;
        built = &detail::BuildTree(tree, parent, nullptr);
    }
    if (detail::W().constructing == 0) ObjectLifetime::SyncTree(*built);
    return *built;
}

GameObject* Instantiate(const Prefab& prefab, GameObject* parent) {
    // The clone's name is worked out before the build and passed down as rootName: a template
    // named "MsgBox" gives "MsgBox(Clone)", and one without a name gives "GameObject(Clone)".
    const std::string name = prefab.tree().value("name", std::string("GameObject")) + "(Clone)";
    GameObject* built = nullptr;
    {
        detail::ConstructionGuard guard;
        built = &detail::BuildTree(prefab.tree(), parent, &name);
    }
    if (detail::W().constructing == 0) ObjectLifetime::SyncTree(*built);
    return built;
}

GameObject* Instantiate(const Prefab& prefab, std::string_view parentName) {
    GameObject* parent = GameObject::Find(parentName);
    if (!parent) {
        Console::Write(LogType::Warning, "Instantiate: no active parent object '" + std::string(parentName) + "'");
        return nullptr;
    }
    return Instantiate(prefab, parent);
}

// Rebuilds the path segment by segment, dropping empty and "." segments, so "Prefabs//./Box"
// becomes "Prefabs/Box". A ".." segment is refused wherever it stands, even where the result would
// still lie inside the folder. An exact file wins; otherwise the file's folder, and not its
// subfolders, is searched for a name that fits.
std::optional<fs::path> Resources::Resolve(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    fs::path relative;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= fs::path(std::string(part));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // Paths such as "." or "./" leave nothing to look up.
    if (relative.empty()) return std::nullopt;
    const fs::path full = fs::path(Application::dataPath()) / "Resources" / relative;
    std::error_code ec;
    if (fs::is_regular_file(full, ec)) return full;
    // Without its extension (or with another one): any file of that name.
    const std::string name = full.filename().string();
    // For "Box.txt", name is "Box.txt" and stem is "Box"; for a request without an extension the
    // two are equal.
    const std::string stem = full.stem().string();
    std::optional<fs::path> best;
    int bestRank = 0;
    // The error_code overloads do not throw, so a folder that does not exist simply yields no
    // match.
    for (fs::directory_iterator it(full.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path candidate = it->path();
        const std::string candidateStem = candidate.stem().string();
        if (candidateStem != name && candidateStem != stem) continue;
        // The extension outweighs the kind of match, which only splits equal extensions. If
        // "Box.txt" is requested but absent, "Box.prefab" matches by stem and scores 0 * 2 + 1 =
        // 1, "Box.json" scores 1 * 2 + 1 = 3, and "Box.txt.bytes" matches the full name and scores
        // 3 * 2 + 0 = 6, so "Box.prefab" is chosen.
        const int rank = ExtensionRank(candidate.extension()) * 2 + (candidateStem == name ? 0 : 1);
        // Directory order is unspecified, so ties go to the smaller path: "Box.png" and "Box.xml"
        // both score 8 for the request "Box", and "Box.png" is returned.
        if (!best || rank < bestRank || (rank == bestRank && candidate < *best)) {
            best = candidate;
            bestRank = rank;
        }
    }
    return best;
}

Prefab* Resources::LoadPrefab(std::string_view path) {
    const auto file = Resolve(path);
    if (!file) {
        Console::Write(LogType::Warning, "Resources: no template '" + std::string(path) + "'");
        return nullptr;
    }
    Cache& c = C();
    // "Box" and "Box.prefab" share one entry when they resolve to the same file; the asset's
    // path() then keeps the spelling used by the first load.
    const std::string key = file->string();
    if (auto it = c.prefabs.find(key); it != c.prefabs.end()) return it->second.get();
    const auto text = ReadFile(*file);
    // Parsing with exceptions off marks bad input as discarded, and an unreadable file is given
    // the same mark, so both are rejected below with the initial text of why. Rejections are not
    // cached, so a later call reads the file again.
    nlohmann::json tree = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
    std::string why = "not valid JSON";
    if (tree.is_discarded() || !ValidateObjectTree(tree, &why)) {
        Console::Write(LogType::Warning, "Resources: template '" + std::string(path) + "' rejected: " + why);
        return nullptr;
    }
    auto prefab = std::make_unique<Prefab>(std::string(path), std::move(tree));
    prefab->set_name(file->stem().string());
    return c.prefabs.emplace(key, std::move(prefab)).first->second.get();
}

// Works like LoadPrefab but takes any content and returns null without a warning, which leaves
// reporting to the caller. The same file may be cached both as text and as a template, since the
// two maps are separate.
TextAsset* Resources::LoadText(std::string_view path) {
    const auto file = Resolve(path);
    if (!file) return nullptr;
    Cache& c = C();
    const std::string key = file->string();
    if (auto it = c.texts.find(key); it != c.texts.end()) return it->second.get();
    auto bytes = ReadFile(*file);
    if (!bytes) return nullptr;
    auto asset = std::make_unique<TextAsset>(std::string(path), std::move(*bytes));
    asset->set_name(file->stem().string());
    return c.texts.emplace(key, std::move(asset)).first->second.get();
}

// Destroys the cached assets, so raw pointers from earlier loads must not be used afterwards; the
// next load reads the file again.
void Resources::UnloadAll() { detail::UnloadResources(); }

void Prefab::Bind(TypeBuilder<Prefab>& b) { detail::BindAssetName(b); }

void TextAsset::Bind(TypeBuilder<TextAsset>& b) {
    detail::BindAssetName(b);
    // Both properties expose the same stored bytes, once as a string and once copied into a byte
    // vector.
    b.ReadOnly("text", [](TextAsset& t) { return t.text(); })
        .ReadOnly("bytes", [](TextAsset& t) { return std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end()); });
}

}  // namespace engine
