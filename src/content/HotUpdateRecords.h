#pragma once
// The hot update's records: file-list entries, the tables that hold them, the check of the paths
// a server file list may name, and record files written so that a crash never tears one.
//
// A record file is JSON written whole to a temporary file beside it, synced, and renamed over the
// old one (then the folder is synced), so a reader sees the old record or the new one, never part
// of one. A missing or unreadable record reads as empty.
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Com::Vossa::Framework::Manager::hotupdate {

// [0] md5 text, [1] size in bytes, [2] optional flag (UpdateManager::FileListFlag).
struct FileListEntry {
    std::string md5;
    std::int64_t size = 0;
    std::optional<std::int64_t> flag;

    // A missing flag counts as 0 everywhere.
    std::int64_t Flag() const { return flag.value_or(0); }
    nlohmann::json ToJson() const;
    friend bool operator==(const FileListEntry&, const FileListEntry&) = default;
};

// An array of an md5 text, a size that is a whole number from 0 up, and optionally an integer
// flag; nullopt for anything else.
std::optional<FileListEntry> ParseEntry(const nlohmann::json& value);

// Whether a file list may name this path: relative, '/'-separated, without empty, "." or ".."
// parts, without a backslash or a control character, and not one of the update's own record files
// however it is spelled.
bool IsSafeRelativePath(std::string_view path);

// path -> entry in the order of insertion; replacing keeps the place, erasing is O(1).
class OrderedFileTable {
public:
    using Item = std::pair<std::string, FileListEntry>;

    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    bool contains(const std::string& path) const { return index_.count(path) != 0; }
    const FileListEntry* find(const std::string& path) const;
    void set(const std::string& path, FileListEntry entry);
    void erase(const std::string& path);
    void clear();
    std::list<Item>::const_iterator begin() const { return items_.begin(); }
    std::list<Item>::const_iterator end() const { return items_.end(); }

private:
    std::list<Item> items_;
    std::unordered_map<std::string, std::list<Item>::iterator> index_;
};

using FileTable = std::map<std::string, FileListEntry, std::less<>>;
// The update record holds entries, the text "1" (for "filesign" and "filelist") or an md5 text
// (older records), so its values stay JSON.
using RecordTable = std::map<std::string, nlohmann::json, std::less<>>;

// Strict: every key must pass IsSafeRelativePath and every value ParseEntry, else the whole list
// is refused (nullopt, with the reason in *why). For lists from a server.
std::optional<OrderedFileTable> ParseServerFileList(std::string_view json, std::string* why);
// Lenient: the entries that parse; anything unusable is left out. For local copies.
FileTable ParseLocalFileList(std::string_view json);

// Record files.
std::optional<nlohmann::json> ReadJsonObject(const std::string& path);
RecordTable ReadRecordTable(const std::string& path);
FileTable ReadFileTable(const std::string& path);
std::string ToJsonText(const RecordTable& table);
std::string ToJsonText(const FileTable& table);

// Writes the bytes to `path` through a synced temporary file and a rename; directories are made.
// False with *error on failure (the old file, if any, is untouched).
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error = nullptr);
// Flushes one file's bytes to the device. False with *error on failure.
bool SyncFile(const std::string& path, std::string* error = nullptr);
// Starts writing the files' bytes to the device without waiting, so that syncing them one by one
// afterwards waits for the device about once rather than once per file.
void StartWriting(const std::string& root, const std::vector<std::string>& paths);
// Flushes the folders that hold `paths` (relative to `root`, which ends in "/"), each folder up to
// and including root once, so that the names made or moved there survive a power loss.
bool SyncFolders(const std::string& root, const std::vector<std::string>& paths, std::string* error = nullptr);

// Bytes / 1048576, never below 0.01.
float ToMiB(std::int64_t bytes);

}  // namespace Com::Vossa::Framework::Manager::hotupdate
