#pragma once
// The resource folders, and the two rules that turn a resource name into a file: ResPath (names
// as scripts and UI code pass them -> bundle paths) and RealPath (a bundle path -> the file in the
// update, download or built-in folder). Main thread; every member is script-visible.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Variant.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Utils {

class BundleUtils {
public:
    static std::string PersistentDataPath();  // persistent + "/"
    static std::string UpdateDataPath();      // persistent + "/update/"
    static std::string DownloadDataPath();    // persistent + "/download/"
    static std::string UpdateCachePath();     // persistent + "/cache/"
    static std::string UpdateTempPath();      // persistent + "/temp"
    // UpdateTempPath + "/", computed once for the life of the process.
    static const std::string& TempCachePath();
    // The built-in folder: data path + "!assets/" on Android, "/Raw/" on iOS, "/StreamingAssets/" elsewhere.
    static std::string StreamingDataPath();

    // The file that holds a relative path, first match: the editor's build folder (editor debug
    // mode: APP/Builds/ or APP/Builds_<language tag>/), the update folder when the update record
    // holds the path, the download folder when the download record does, else the built-in
    // folder. The path is used as given (no trimming, no case change). Downloaded scripts call
    // this, so a path that is absolute or has a ".." part is refused: an error and "".
    static std::string RealPath(const std::string& path);

    // A resource name as a bundle path: trimmed; names beginning "common/" or "Lua/" as they are;
    // others under the device folder (the tag given, else Util::GetDevice()) unless they already
    // begin with that folder and "/"; the 2D character-model folders "Moc/", "Mtn/", "Tex/"
    // additionally under "L2D/". No case change.
    static std::string ResPath(std::string_view name, const std::optional<std::string>& tag = std::nullopt);

    // Whether the bundle path can be loaded: recorded by the hot update or the download manager,
    // else BundleManager::ContainsResource. Editor debug mode: whether the build folder has it.
    static bool IsAssetExists(const std::string& path);

    // The table becomes the JSON object in the file; empty when the file is missing, empty or
    // holds anything but a JSON object.
    static void LoadFile2Table(const std::string& filePath, engine::Table& table);

    // With pack updates on: whether the whole-resource pack is still to be fetched or unpacked.
    static bool isNeedUpdateZip();
    static bool isHotUpdate();
    static bool isEditorModel();

    static void Bind(engine::TypeBuilder<BundleUtils>& b);
};

}  // namespace Com::Vossa::Framework::Utils
