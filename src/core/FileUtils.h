#pragma once
// Whole-file reads and writes, directory copy, move, rename and clear, existence tests and the
// quick file fingerprint that the zip packs' side files carry.
//
// Two kinds of operation:
// - Read, ReadBytes, Write, MakeSureDirExist, CopyFiles/CopyDirectory and MoveFiles/MoveDirectory
//   catch their failures, log them and answer nullopt, false or 0.
// - ClearDirectory, DeleteFile, DeleteDirectory, RenameFile, RenameFiles, CheckDirectoryReadonly,
//   GetAllFiles and CalVerificationStr3 let failures reach the caller as C++ exceptions:
//   std::filesystem::filesystem_error for file-system errors, std::invalid_argument for bad arguments.
//
// Moves and renames replace an existing target in one step (rename(2)); across file systems the
// data is first copied to a temporary file beside the target, so a failure never loses both copies.
// Text is UTF-8 in std::string.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Utils {

class FileUtils {
public:
    // Called with a directory or file path: as a filter, true takes it; as a processor, with each
    // file's new path after it was copied or moved (the answer is ignored).
    using FilterFunc = std::function<bool(const std::string& path)>;
    using Bytes = std::vector<std::uint8_t>;

    // Modes of Write, passed as numbers by framework and scripts alike.
    enum FileMode : int {
        CreateNew = 1,     // fails if the file exists
        Create = 2,        // create or truncate
        Open = 3,          // existing file, not truncated
        OpenOrCreate = 4,  // bytes past the new end of a longer old file remain
        Truncate = 5,      // existing file, truncated
        Append = 6,        // creates the file when missing
    };
    // Search options of GetAllFiles.
    enum SearchOption : int { TopDirectoryOnly = 0, AllDirectories = 1 };

    // Whole file as text; a leading byte-order mark (UTF-8, UTF-16, UTF-32) selects the encoding and
    // is dropped. nullopt and an error line on failure.
    static std::optional<std::string> Read(const std::string& fileName);
    static std::optional<Bytes> ReadBytes(const std::string& fileName);
    // Fills bytes from offset until it is full or the file ends; answers the count read (the count
    // before a failure, 0 when the file does not open).
    static int ReadBytes(const std::string& fileName, std::span<std::uint8_t> bytes, int offset);

    // Makes sure the directory exists, opens with mode, writes everything. nullopt data gives false.
    static bool Write(const std::string& fileName, std::optional<std::span<const std::uint8_t>> bytes, int mode);
    static bool Write(const std::string& fileName, std::optional<std::string_view> contents, int mode);
    // Hears every line the Debugger logs (level 0 log, 1 warning, 2 error); keeps nothing.
    static bool WriteLog(std::string_view content, int typ);

    static bool MakeSureDirExist(const std::string& dir);

    // The filter is asked about each directory and each file; a directory it rejects is skipped.
    // Below destDir no link is followed: a link where a folder must go fails the operation, a link
    // in a file's place is replaced by the file.
    static bool CopyDirectory(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter = {},
                              const FilterFunc& processor = {});
    static bool CopyFiles(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter = {},
                          const FilterFunc& processor = {});
    // Source directories stay behind, emptied of the moved files.
    static bool MoveDirectory(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter = {},
                              const FilterFunc& processor = {});
    static bool MoveFiles(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter = {},
                          const FilterFunc& processor = {});
    // Moves each accepted file of dir (all levels) to its full path with every srcName replaced by
    // destName. The filter is required; srcName must not be empty.
    static void RenameFiles(const std::string& dir, const std::string& srcName, const std::string& destName,
                            const FilterFunc& filter);

    // Empties dir; symbolic links inside are removed, never followed, and a dir that is itself a
    // link is removed as a link, its folder left alone. false when dir is missing.
    static bool ClearDirectory(const std::string& dir);
    // Gives owner write permission back to every file below path whose name matches the pattern
    // ('*' any run, '?' one character).
    static void CheckDirectoryReadonly(const std::string& path, const std::string& filter);

    static bool FileExists(const std::string& path);
    static bool DirectoryExists(const std::string& path);
    static bool IsDir(const std::string& path) { return DirectoryExists(path); }
    static bool DeleteFile(const std::string& path);
    // Replaces distPath with path; true also when path is missing.
    static bool RenameFile(const std::string& path, const std::string& distPath);
    static bool DeleteDirectory(const std::string& path);
    // Full paths of the files whose names match filter, sorted; option 0 top level, 1 all levels.
    static std::vector<std::string> GetAllFiles(const std::string& path, const std::string& filter, int option);

    // The file fingerprint: MD5 (lowercase hex) of the 8 bytes B where B[k] is the XOR of every
    // byte whose offset is k modulo 8. Part of the zip packs' file format; must match bit for bit.
    static std::string CalVerificationStr3(const std::string& filePath);
    // Size in bytes, -1 when there is no such file.
    static std::int64_t GetFileSizeBytes(const std::string& path);

    // ---- archives (FileUtilsZip.cpp) ----
    // Compresses every file below dirPath (all levels) that `exclude` answers true for into outzip
    // at levelOfCompression (0-9), each named by its path below dirPath under the archive folder
    // zipDire. 0 when dirPath does not exist, 1 on success, UnzipJob's failure codes otherwise.
    static int Directory2ZipDirectory(int levelOfCompression, const std::string& dirPath, const std::string& outzip,
                                      const std::string& zipDire, const FilterFunc& exclude);

    // ---- text assets (FileUtilsAssets.cpp) ----
    // The text of the built-in text resource at that path (read afresh, not kept); nullopt when none.
    static std::optional<std::string> ReadResourcesText(const std::string& fileName);
    // The text asset named like the file's last path part, from the bundle file that
    // BundleUtils::RealPath resolves the name to; the bundle is unloaded with its assets again.
    // nullopt (and "ReadAssetText Error: " + path when the bundle does not open) otherwise.
    static std::optional<std::string> ReadAssetText(const std::string& fileName);
    // The same from the built-in folder only (BundleUtils::StreamingDataPath + fileName).
    static std::optional<std::string> ReadAssetTextInPack(const std::string& fileName);

    static void Bind(engine::TypeBuilder<FileUtils>& b);
};

}  // namespace Com::Vossa::Framework::Utils
