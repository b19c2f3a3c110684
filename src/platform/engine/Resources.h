#pragma once
// Built-in resources: files under the app folder's Resources/ folder, loaded by path relative to it,
// with or without the file's extension ("Prefabs/ZipSceneCtrl", "Prefabs/CommonPrefabs/MsgBox_Ok.prefab").
// Templates (prefabs) are JSON object trees; any other file can be read as a text asset.
//
// The object-tree format (templates and the scene file share it):
//
//   {
//     "name": "MsgBox",                  text, default "GameObject"
//     "tag": "Untagged",                 text, default "Untagged"
//     "layer": 5,                        integer, default 0
//     "active": true,                    default true
//     "transform": {                     each optional; arrays of three numbers
//       "position": [0, 0, 0], "scale": [1, 1, 1], "rotation": [0, 0, 0]
//     },
//     "components": [                    in order; each added by its registered type name
//       { "type": "Com.Vossa.Framework.UIManager", "enabled": true,
//         "fields": { "depth": 100, "title": "Hi" } }    set through the type's properties
//     ],
//     "children": [ { ...the same shape... } ]
//   }
//
// A scene file ("APP/scene.json") is a JSON array of such objects: the scene's root objects.
// An unknown component type or field is a warning and is skipped; a tree whose shape is wrong
// (a name that is not text, children that are not an array...) is rejected as a whole.
// Every field of a tree is set before any of its components wakes; then the tree activates at once.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/Object.h"

namespace engine {

class GameObject;
template <class T>
class TypeBuilder;

// A loaded template. Owned by the resource cache.
class Prefab : public Object {
public:
    Prefab(std::string path, nlohmann::json tree) : path_(std::move(path)), tree_(std::move(tree)) {}
    const std::string& path() const { return path_; }
    const nlohmann::json& tree() const { return tree_; }

    static void Bind(TypeBuilder<Prefab>& b);

private:
    std::string path_;
    nlohmann::json tree_;
};

// A loaded file as bytes (binary-safe). Owned by the resource cache.
class TextAsset : public Object {
public:
    TextAsset(std::string path, std::string bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {}
    const std::string& path() const { return path_; }
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

    static void Bind(TypeBuilder<TextAsset>& b);

private:
    std::string path_;
    std::string bytes_;
};

class Resources {
public:
    // Null (and a warning) when missing or not a valid object tree.
    static Prefab* LoadPrefab(std::string_view path);
    // Null when missing.
    static TextAsset* LoadText(std::string_view path);
    // The file a resource path names, or nothing. A path that leaves the Resources folder
    // (absolute, "..") names nothing. Without an extension, a file of that name with any extension
    // matches (".prefab", ".json", ".txt", ".bytes" first).
    static std::optional<std::filesystem::path> Resolve(std::string_view path);
    // Forgets every loaded resource (handles to them test false).
    static void UnloadAll();
};

// Makes the template's tree under parent (a root when null), active as the template says; the root
// object is named after the template's root + "(Clone)". Null (and a warning) when a named parent
// is not found.
GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, std::string_view parentName);

// Checks a tree's shape; on failure gives a one-line reason ("children of 'GUI' is not an array").
bool ValidateObjectTree(const nlohmann::json& tree, std::string* error);
// Builds one validated tree under parent, fields set before anything wakes.
GameObject& BuildObjectTree(const nlohmann::json& tree, GameObject* parent);

}  // namespace engine
