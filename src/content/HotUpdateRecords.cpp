/*
 * Turns file lists and records between JSON and tables, checks the paths a server names, and
 * writes bytes so that a crash leaves whole files. ParseEntry is the shared gate for entries: the
 * strict server reader refuses the list when it fails, while the lenient readers drop that entry
 * and go on. A table is saved by passing it through ToJsonText to WriteFileAtomically. For files
 * that are moved instead of written here, the order is StartWriting, then SyncFile on each, then
 * SyncFolders. The functions keep nothing between calls and report failure as an empty result or
 * through the optional error pointer.
 */
#include "content/HotUpdateRecords.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

namespace Com::Vossa::Framework::Manager::hotupdate {

namespace fs = std::filesystem;

// An absent flag leaves the array at two elements, so a missing flag and a flag of 0 stay distinct
// through a write and a read, as operator== also tells them apart.
nlohmann::json FileListEntry::ToJson() const {
    nlohmann::json a = nlohmann::json::array({md5, size});
    if (flag) a.push_back(*flag);
    return a;
}

// Elements after the third are ignored. A flag that is present but no integer, null included,
// refuses the entry instead of counting as missing.
std::optional<FileListEntry> ParseEntry(const nlohmann::json& v) {
    if (!v.is_array() || v.size() < 2 || !v[0].is_string()) return std::nullopt;
    FileListEntry e;
    e.md5 = v[0].get<std::string>();
    const auto& size = v[1];
    // Unsigned is tested first because is_number_integer() is true for unsigned values too.
    // 9223372036854775808 would turn negative in the cast below, so it is refused here; 5.0 is a
    // float and fails both tests.
    if (size.is_number_unsigned()) {
        const auto u = size.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        e.size = static_cast<std::int64_t>(u);
    } else if (size.is_number_integer()) {
        e.size = size.get<std::int64_t>();
        if (e.size < 0) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (v.size() > 2) {
        const auto& flag = v[2];
        if (flag.is_number_unsigned()) {
            const auto u = flag.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            e.flag = static_cast<std::int64_t>(u);
        } else if (flag.is_number_integer()) {
            // Unlike the size, a flag may be negative.
            e.flag = flag.get<std::int64_t>();
        } else {
            return std::nullopt;
        }
    }
    return e;
}

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since tolower is undefined for a negative char.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The name a key opens on the file system: it ends at a NUL, and "." and empty segments name the
// folder they are in.
std::string FileSystemName(std::string_view key) {
    key = key.substr(0, key.find('\0'));
    std::string name;
    // Walks the segments between slashes: "a//./b" gives "a", "", "." and "b", so the name is
    // "a/b". After the last segment, from becomes size + 1 and the loop ends.
    for (std::size_t from = 0; from <= key.size();) {
        std::size_t to = key.find('/', from);
        if (to == std::string_view::npos) to = key.size();
        const std::string_view segment = key.substr(from, to - from);
        if (!segment.empty() && segment != ".") {
            if (!name.empty()) name += '/';
            name += segment;
        }
        from = to + 1;
    }
    return name;
}

}  // namespace

bool IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    // ".." is refused anywhere, so a plain name such as "a..b" fails as well.
    if (path.find("..") != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
    if (path.find("//") != std::string_view::npos) return false;
    // The name must be the file the key says, byte for byte: a control character (NUL cuts the name)
    // or a "." segment would let a key that passes the record-name test below open a record file.
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) return false;
    if (path == "." || path.starts_with("./") || path.ends_with("/.") || path.find("/./") != std::string_view::npos) return false;
    // The whole name is compared, so "filelist" at the root is refused while "sub/filelist"
    // passes. Case is ignored because some file systems open "FileList" and "filelist" as one
    // file.
    const std::string name = FileSystemName(path);
    for (const char* own : {"updatedfiles.txt", "filelist_tmp.txt", "filesign", "filelist"})
        if (EqualsIgnoreCase(name, own)) return false;
    return true;
}

// The pointer stays good while other entries come and go, since list nodes do not move; erasing
// this path or clearing the table ends it.
const FileListEntry* OrderedFileTable::find(const std::string& path) const {
    auto it = index_.find(path);
    return it == index_.end() ? nullptr : &it->second->second;
}

void OrderedFileTable::set(const std::string& path, FileListEntry entry) {
    auto it = index_.find(path);
    if (it != index_.end()) {
        it->second->second = std::move(entry);
        return;
    }
    // The item goes in first, then the index gets its iterator. The index relies on list iterators
    // staying valid when other items are added or erased.
    items_.emplace_back(path, std::move(entry));
    index_.emplace(path, std::prev(items_.end()));
}

void OrderedFileTable::erase(const std::string& path) {
    auto it = index_.find(path);
    if (it == index_.end()) return;
    // Both erasures go by iterator, so `path` is not read after the item is gone and may refer to
    // the item's own key.
    items_.erase(it->second);
    index_.erase(it);
}

void OrderedFileTable::clear() {
    items_.clear();
    index_.clear();
}

std::optional<OrderedFileTable> ParseServerFileList(std::string_view json, std::string* why) {
    // Ordered, so the pending list keeps the server's order.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        if (why) *why = "the file list is no JSON object";
        return std::nullopt;
    }
    OrderedFileTable table;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!IsSafeRelativePath(it.key())) {
            if (why) *why = "unsafe path \"" + it.key() + "\"";
            return std::nullopt;
        }
        auto entry = ParseEntry(nlohmann::json(it.value()));
        if (!entry) {
            if (why) *why = "malformed entry for \"" + it.key() + "\"";
            return std::nullopt;
        }
        table.set(it.key(), std::move(*entry));
    }
    return table;
}

// Text that is no JSON object gives the same empty table as "{}", so a caller cannot tell a
// damaged copy from an empty one.
FileTable ParseLocalFileList(std::string_view json) {
    FileTable table;
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return table;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (auto entry = ParseEntry(it.value())) table.emplace(it.key(), std::move(*entry));
    return table;
}

std::optional<nlohmann::json> ReadJsonObject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

// Values are taken unchecked, so the text "1" or a bare md5, which ReadFileTable would drop,
// survives a read and a write back.
RecordTable ReadRecordTable(const std::string& path) {
    RecordTable table;
    if (auto doc = ReadJsonObject(path))
        for (auto it = doc->begin(); it != doc->end(); ++it) table.emplace(it.key(), it.value());
    return table;
}

FileTable ReadFileTable(const std::string& path) {
    FileTable table;
    if (auto doc = ReadJsonObject(path))
        for (auto it = doc->begin(); it != doc->end(); ++it)
            if (auto entry = ParseEntry(it.value())) table.emplace(it.key(), std::move(*entry));
    return table;
}

// Keys come out sorted, so equal tables give equal text. dump() throws on a string that is not
// valid UTF-8; strings that came from parsed JSON are valid already.
std::string ToJsonText(const RecordTable& table) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : table) doc[k] = v;
    return doc.dump();
}

std::string ToJsonText(const FileTable& table) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : table) doc[k] = v.ToJson();
    return doc.dump();
}

namespace {

// Reads errno, so it must run straight after the failed call, before a close or unlink can change
// it. It returns false so that a caller can return its result directly.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool Sync(const std::string& path, int flags, std::string* error) {
    // Read-only is enough for fsync and is the one mode in which a folder can be opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return Fail(error, "cannot open " + path);
    const bool synced = ::fsync(fd) == 0;
    if (!synced) Fail(error, "cannot sync " + path);
    ::close(fd);
    return synced;
}

// A path without a folder part has an empty parent, for which "." stands. The result is dropped:
// by then the rename has happened and the new file is in place.
void SyncDirectory(const fs::path& dir) { Sync(dir.empty() ? "." : dir.string(), O_DIRECTORY, nullptr); }

}  // namespace

// The temporary name is fixed as path + ".tmp", so one path must have one writer at a time.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        // The error code is tested, not the return value, which is false as well when the folder
        // already exists.
        if (ec) {
            if (error) *error = "cannot make " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot open " + temp);
    std::size_t done = 0;
    // write may take less than asked: of 10 bytes, a return of 4 leaves 6 to write from offset 4.
    // An interrupted call is repeated. Empty input skips the loop and makes an empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(error, "cannot write " + temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Must come before the rename, or a power loss could leave the final name on a file whose
    // bytes had not reached the device.
    if (::fsync(fd) != 0) {
        Fail(error, "cannot sync " + temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        Fail(error, "cannot close " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        Fail(error, "cannot rename " + temp);
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectory(target.parent_path());
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
    return WriteFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

bool SyncFile(const std::string& path, std::string* error) { return Sync(path, 0, error); }

// Offset 0 with length 0 covers the whole file. This neither waits nor flushes metadata, so
// SyncFile is still needed before the bytes can be relied on.
void StartWriting(const std::string& root, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        const int fd = ::open((root + path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // the sync that follows reports it
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        ::close(fd);
    }
}

bool SyncFolders(const std::string& root, const std::vector<std::string>& paths, std::string* error) {
    std::set<std::string, std::greater<>> folders{""};  // deepest first, root last
    // Climbs from each file to the root: "a/b/x" adds "a/b", then "a". A folder already in the set
    // ends the climb, as its parents went in with it. The slash > 0 test keeps slash - 1 from
    // wrapping.
    for (const auto& path : paths)
        for (auto slash = path.rfind('/'); slash != std::string::npos && slash > 0; slash = path.rfind('/', slash - 1))
            if (!folders.insert(path.substr(0, slash)).second) break;
    for (const auto& folder : folders)
        if (!Sync(folder.empty() ? root : root + folder, O_DIRECTORY, error)) return false;
    return true;
}

// 1572864 bytes give 1.5, and 0 bytes give 0.01.
float ToMiB(std::int64_t bytes) {
    const double mib = static_cast<double>(bytes) / 1048576.0;
    return static_cast<float>(std::max(mib, 0.01));
}

}  // namespace Com::Vossa::Framework::Manager::hotupdate
