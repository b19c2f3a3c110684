#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/UnzipJob.h"

namespace Com::Vossa::Framework::Utils {

namespace fs = std::filesystem;

int FileUtils::Directory2ZipDirectory(int levelOfCompression, const std::string& dirPath, const std::string& outzip,
                                      const std::string& zipDire, const FilterFunc& exclude) {
    std::error_code ec;
    if (!fs::is_directory(dirPath, ec)) return 0;
    Debugger::Log("Directory2ZipDirectory, dirPath:{0}", false, dirPath);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dirPath, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file() && !it->is_symlink() && (!exclude || exclude(it->path().string()))) files.push_back(it->path());
    }
    if (ec) {
        Debugger::LogError("Directory2ZipDirectory cannot read {0}: {1}", dirPath, ec.message());
        return UnzipJob::kReadFailed;
    }
    std::sort(files.begin(), files.end());
    Debugger::Log("Directory2ZipDirectory, files Length:{0}", false, files.size());
    for (size_t i = 0; i < files.size(); ++i) Debugger::Log("files[{0}]={1}", false, i, files[i].string());

    const std::string folder = zipDire.empty() || zipDire.back() == '/' ? zipDire : zipDire + "/";
    const int level = std::clamp(levelOfCompression, 0, 9);
    int openError = 0;
    zip_t* za = zip_open(outzip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!za) {
        Debugger::LogError("Directory2ZipDirectory cannot make {0} (libzip error {1})", outzip, openError);
        return UnzipJob::kWriteFailed;
    }
    int added = 0;
    int result = UnzipJob::kSucceeded;
    for (const fs::path& file : files) {
        // The name replaces the folder's own path by zipDire; no name starts with a slash.
        std::string name = folder + file.lexically_relative(dirPath).generic_string();
        name.erase(0, name.find_first_not_of('/'));
        zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
        zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src) zip_source_free(src);
            result = UnzipJob::kReadFailed;
            break;
        }
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), level == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level));
        ++added;
    }
    if (result == UnzipJob::kSucceeded && zip_close(za) == 0) {
        za = nullptr;
    } else {
        Debugger::LogError("Directory2ZipDirectory cannot write {0}: {1}", outzip, zip_strerror(za));
        if (result == UnzipJob::kSucceeded) result = UnzipJob::kWriteFailed;
        zip_discard(za);
        added = 0;
    }
    Debugger::Log("Directory2ZipDirectory, files:{0} zipped:{1}", false, files.size(), added);
    return result;
}

}  // namespace Com::Vossa::Framework::Utils
