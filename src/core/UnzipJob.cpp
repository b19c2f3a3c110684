#include "core/UnzipJob.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Debugger.h"
#include "core/DirAt.h"

namespace Com::Vossa::Framework::Utils {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBuffer = 1 << 20;

struct ArchiveClose {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;

struct EntryClose {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

struct ArchiveEntry {
    std::string name;
    bool hasSize;
    std::uint64_t size;  // declared uncompressed size
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A name that stays inside the destination: relative, no ".." component. Backslashes count as
// separators, since archives made on Windows use them.
bool IsSafeName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
        return false;  // a drive letter
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

// The parts of an entry's name between slashes, without empty and "." parts.
std::vector<std::string> NameParts(std::string_view name) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

// What a failed entry read means for the pack flows: a damaged archive is fetched again, while a
// read the system could not do may succeed when the unzip is retried.
int ReadFailure(zip_error_t* error) {
    switch (zip_error_code_zip(error)) {
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
        case ZIP_ER_SEEK:
        case ZIP_ER_TELL: return UnzipJob::kReadFailed;
        case ZIP_ER_MEMORY: return UnzipJob::kFailed;
        default: return UnzipJob::kInvalidArchive;
    }
}

int WriteError(const char* what, const fs::path& path, int error) {
    Debugger::LogError("unzip cannot {0} {1}: {2}", what, path.string(), std::strerror(error));
    return UnzipJob::kWriteFailed;
}

// The destination folder, made when missing, and the staging folder inside it (so on the same file
// system) that the entries go to first. The staging folder always goes again; the destination and
// its parents go too when they were made for a job that then failed.
class Destination {
public:
    Destination() = default;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination() {
        std::error_code ec;
        if (!staging_.empty()) fs::remove_all(staging_, ec);
        if (!keep_) {
            for (const auto& p : made_) ::rmdir(p.c_str());  // deepest first; only empty folders go
        }
    }

    int Open(const std::string& outPath) {
        out_ = outPath;
        while (!out_.has_filename() && out_.has_relative_path()) out_ = out_.parent_path();  // "a/b/" is "a/b"
        std::error_code ec;
        for (fs::path p = out_; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path()) made_.push_back(p);
        fs::create_directories(out_, ec);
        if (ec) return WriteError("make", out_, ec.value());
        // The destination itself is the caller's to name, so a link there is taken.
        outFd_ = UniqueFd(::open(out_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!outFd_) return WriteError("open", out_, errno);
        std::string pattern = (out_ / ".unzip-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return WriteError("make a staging folder in", out_, errno);
        staging_ = pattern;
        stagingFd_ = OpenDirAt(outFd_.get(), staging_.filename().string(), false);
        if (!stagingFd_) return WriteError("open", staging_, errno);
        return UnzipJob::kSucceeded;
    }
    int OutFd() const { return outFd_.get(); }
    int StagingFd() const { return stagingFd_.get(); }
    const fs::path& Out() const { return out_; }
    const fs::path& Staging() const { return staging_; }
    void Keep() { keep_ = true; }

private:
    fs::path out_;
    std::vector<fs::path> made_;
    UniqueFd outFd_;
    fs::path staging_;
    UniqueFd stagingFd_;
    bool keep_ = false;
};

// Folders of the staging tree, made as entries need them. Entries come folder by folder, so the
// last folder stays open.
class StagingFolders {
public:
    explicit StagingFolders(int root) : root_(root) {}

    // The folder of the first count parts; -1 and errno when it cannot be made.
    int Get(const std::vector<std::string>& parts, size_t count) {
        if (count == 0) return root_;
        std::string key;
        for (size_t k = 0; k < count; ++k) (key += parts[k]) += '/';
        if (last_ && key == lastKey_) return last_.get();
        UniqueFd folder;
        int at = root_;
        for (size_t k = 0; k < count; ++k) {
            UniqueFd next = OpenDirAt(at, parts[k], true);
            if (!next) return -1;
            folder = std::move(next);
            at = folder.get();
        }
        lastKey_ = std::move(key);
        last_ = std::move(folder);
        return last_.get();
    }

private:
    int root_;
    std::string lastKey_;
    UniqueFd last_;
};

struct Counters {
    std::atomic<std::int64_t>& bytes;
    std::atomic<std::int32_t>& entries;
    std::function<bool()> stopRequested;
};

// Streams one file entry to leaf in dirFd, checking its CRC (the library, at the end) and its size.
int StageFile(zip_t* za, zip_uint64_t index, const ArchiveEntry& e, int dirFd, const std::string& leaf,
              const fs::path& shown, std::vector<char>& buffer, Counters& counters) {
    Entry entry(zip_fopen_index(za, index, 0));
    if (!entry) {
        Debugger::LogError("unzip cannot open entry {0}: {1}", e.name, zip_strerror(za));
        return ReadFailure(zip_get_error(za));
    }
    UniqueFd file(::openat(dirFd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) return WriteError("write", shown, errno);
    std::uint64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (n < 0) {
            Debugger::LogError("unzip cannot read entry {0}: {1}", e.name, zip_file_strerror(entry.get()));
            return ReadFailure(zip_file_get_error(entry.get()));
        }
        if (n == 0) break;
        if (!WriteAll(file.get(), buffer.data(), static_cast<size_t>(n))) return WriteError("write", shown, errno);
        written += static_cast<std::uint64_t>(n);
        counters.bytes.fetch_add(n, std::memory_order_relaxed);
        if (counters.stopRequested()) return UnzipJob::kFailed;
    }
    if (e.hasSize && written != e.size) {
        Debugger::LogError("unzip: entry {0} holds {1} bytes where the archive says {2}", e.name, written, e.size);
        return UnzipJob::kInvalidArchive;
    }
    if (!file.Close()) return WriteError("write", shown, errno);
    return UnzipJob::kSucceeded;
}

int StageEntries(zip_t* za, const std::vector<ArchiveEntry>& entries, const Destination& dest, Counters& counters) {
    std::vector<char> buffer(kCopyBuffer);
    StagingFolders folders(dest.StagingFd());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (counters.stopRequested()) return UnzipJob::kFailed;
        const ArchiveEntry& e = entries[i];
        const std::vector<std::string> parts = NameParts(e.name);
        const bool isDir = e.name.back() == '/' || parts.empty();
        const fs::path shown = dest.Staging() / e.name;
        int dirFd = folders.Get(parts, isDir ? parts.size() : parts.size() - 1);
        if (dirFd < 0) return WriteError("make the folder of", shown, errno);
        if (!isDir) {
            int result = StageFile(za, i, e, dirFd, parts.back(), shown, buffer, counters);
            if (result != UnzipJob::kSucceeded) return result;
        }
        counters.entries.fetch_add(1, std::memory_order_relaxed);
    }
    return UnzipJob::kSucceeded;
}

// The names in a staging folder, with whether each is a folder (the staging tree holds nothing else
// than folders and files); false when the folder cannot be read.
bool ListStaged(int dirFd, std::vector<std::pair<std::string, bool>>& out) {
    // A descriptor of its own: a directory stream moves its descriptor's position.
    int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
    if (!dir) {
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(dir.get())) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
            isDir = S_ISDIR(st.st_mode);
        }
        out.emplace_back(std::move(name), isDir);
    }
    return errno == 0;
}

enum class Pass { Check, Move };

// Moves the staged tree in stageFd into the folder targetFd, name by name, never through a link.
// The check pass moves nothing and finds what would fail, so that a refusal leaves the
// destination as it was: a link where a folder goes, a file where a folder goes or a folder where
// a file goes. A name new to the destination moves with everything below it in one step.
int Merge(int stageFd, int targetFd, const fs::path& shown, Pass pass) {
    std::vector<std::pair<std::string, bool>> names;
    if (!ListStaged(stageFd, names)) return WriteError("read", shown, errno);
    for (const auto& [name, isDir] : names) {
        const fs::path path = shown / name;
        struct stat st {};
        const bool exists = ::fstatat(targetFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && errno != ENOENT) return WriteError("look at", path, errno);
        if (exists && isDir) {
            if (S_ISLNK(st.st_mode)) {
                Debugger::LogWarning("unzip does not follow the link {0}", path.string());
                return UnzipJob::kUnsafeEntry;
            }
            if (!S_ISDIR(st.st_mode)) return WriteError("make the folder", path, ENOTDIR);
            UniqueFd stagedChild = OpenDirAt(stageFd, name, false);
            if (!stagedChild) return WriteError("open", path, errno);
            UniqueFd targetChild = OpenDirAt(targetFd, name, false);
            if (!targetChild) return WriteError("open", path, errno);
            int result = Merge(stagedChild.get(), targetChild.get(), path, pass);
            if (result != UnzipJob::kSucceeded) return result;
            continue;
        }
        if (exists && S_ISDIR(st.st_mode)) return WriteError("replace", path, EISDIR);
        // A new name, or a file or link in a file's place: the staged entry takes it in one step.
        if (pass == Pass::Move && ::renameat(stageFd, name.c_str(), targetFd, name.c_str()) != 0) {
            return WriteError("move into", path, errno);
        }
    }
    return UnzipJob::kSucceeded;
}

}  // namespace

UnzipJob::UnzipJob(std::string zipPath, std::string outPath) : m_zipPath(std::move(zipPath)), m_outPath(std::move(outPath)) {}

UnzipJob::~UnzipJob() { StopAndJoin(); }

void UnzipJob::ThreadFunction() {
    int result = kFailed;
    try {
        result = Extract();
    } catch (const std::exception& e) {
        Debugger::LogError("unzip {0} failed: {1}", m_zipPath, e.what());
    }
    m_unzipResult.store(result, std::memory_order_release);
}

int UnzipJob::Extract() {
    Debugger::Log("validate zip begins!");
    auto start = std::chrono::steady_clock::now();
    // Opening checks the end record and the central directory. ZIP_CHECKCONS is not used: it
    // refuses sound archives whose local and central zip64 fields differ in form (zip -fz).
    int openError = 0;
    Archive za(zip_open(m_zipPath.c_str(), ZIP_RDONLY, &openError));
    Debugger::Log("validate zip finish!： {0}", false, SecondsSince(start));
    if (!za) {
        Debugger::LogWarning("zip is invalid");
        return kInvalidArchive;
    }

    zip_int64_t count = zip_get_num_entries(za.get(), 0);
    std::vector<ArchiveEntry> entries;
    entries.reserve(static_cast<size_t>(count > 0 ? count : 0));
    std::uint64_t total = 0;  // sizes come from the archive: summed without overflow
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            Debugger::LogWarning("zip is invalid");
            return kInvalidArchive;
        }
        std::string name = st.name;
        if (!IsSafeName(name) || IsSymlinkEntry(za.get(), static_cast<zip_uint64_t>(i))) {
            Debugger::LogWarning("unzip refuses entry \"{0}\" of {1}", name, m_zipPath);
            return kUnsafeEntry;
        }
        const bool hasSize = st.valid & ZIP_STAT_SIZE;
        if (hasSize) total = st.size > UINT64_MAX - total ? UINT64_MAX : total + st.size;
        entries.push_back({std::move(name), hasSize, hasSize ? st.size : 0});
    }
    const std::int64_t totalSigned = total > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(total);
    totalBytes.store(totalSigned > 0 ? totalSigned : 1, std::memory_order_relaxed);
    Debugger::Log("begin to decompress zip totalBytes:{0}", false, totalSigned);

    int result = kSucceeded;
    {
        Destination dest;
        Counters counters{progress2, progress, [this] { return StopRequested(); }};
        result = dest.Open(m_outPath);
        if (result == kSucceeded) result = StageEntries(za.get(), entries, dest, counters);
        if (result == kSucceeded) result = Merge(dest.StagingFd(), dest.OutFd(), dest.Out(), Pass::Check);
        if (result == kSucceeded) result = Merge(dest.StagingFd(), dest.OutFd(), dest.Out(), Pass::Move);
        if (result == kSucceeded) dest.Keep();
    }
    if (result == kInvalidArchive) Debugger::LogWarning("zip is invalid");
    Debugger::Log("decompress result: {0}", false, result);
    return result;
}

}  // namespace Com::Vossa::Framework::Utils
