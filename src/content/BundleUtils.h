#pragma once
// The resource folders under the persistent data folder and the built-in folder.
#include <string>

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
};

}  // namespace Com::Vossa::Framework::Utils
