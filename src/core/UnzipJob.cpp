#include "core/UnzipJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Debugger.h"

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

class FileWriter {
public:
    explicit FileWriter(const fs::path& path)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)) {}
    ~FileWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    bool Write(const char* data, size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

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
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count > 0 ? count : 0));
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
        if (st.valid & ZIP_STAT_SIZE) total = st.size > UINT64_MAX - total ? UINT64_MAX : total + st.size;
        names.push_back(std::move(name));
    }
    const std::int64_t totalSigned = total > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(total);
    totalBytes.store(totalSigned > 0 ? totalSigned : 1, std::memory_order_relaxed);
    Debugger::Log("begin to decompress zip totalBytes:{0}", false, totalSigned);

    const fs::path out(m_outPath);
    std::error_code outError;
    fs::create_directories(out, outError);
    if (outError) {
        Debugger::LogError("unzip cannot make {0}: {1}", m_outPath, outError.message());
        return kWriteFailed;
    }
    std::vector<char> buffer(kCopyBuffer);
    fs::path madeDir = out;  // the last folder known to exist; entries usually come folder by folder
    int result = kSucceeded;
    for (zip_int64_t i = 0; i < count && result == kSucceeded; ++i) {
        if (StopRequested()) {
            result = kFailed;
            break;
        }
        const std::string& name = names[static_cast<size_t>(i)];
        fs::path target = out / fs::path(name).relative_path();
        bool isDir = name.back() == '/';
        fs::path dir = target.parent_path();  // "out/a/" for a folder entry gives "out/a" too
        if (dir != madeDir) {
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (ec) {
                Debugger::LogError("unzip cannot make {0}: {1}", dir.string(), ec.message());
                result = kWriteFailed;
                break;
            }
            madeDir = dir;
        }
        if (isDir) continue;

        Entry entry(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!entry) {
            Debugger::LogError("unzip cannot open entry {0}: {1}", name, zip_strerror(za.get()));
            result = kReadFailed;
            break;
        }
        FileWriter file(target);
        if (!file.ok()) {
            Debugger::LogError("unzip cannot write {0}: {1}", target.string(), std::strerror(errno));
            result = kWriteFailed;
            break;
        }
        for (;;) {
            zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0) {
                Debugger::LogError("unzip cannot read entry {0}: {1}", name, zip_file_strerror(entry.get()));
                result = kReadFailed;
                break;
            }
            if (n == 0) break;
            if (!file.Write(buffer.data(), static_cast<size_t>(n))) {
                Debugger::LogError("unzip cannot write {0}: {1}", target.string(), std::strerror(errno));
                result = kWriteFailed;
                break;
            }
            progress2.fetch_add(n, std::memory_order_relaxed);
            if (StopRequested()) {
                result = kFailed;
                break;
            }
        }
        if (result == kSucceeded && !file.Close()) {
            Debugger::LogError("unzip cannot write {0}: {1}", target.string(), std::strerror(errno));
            result = kWriteFailed;
        }
    }
    Debugger::Log("decompress result: {0}", false, result);
    return result;
}

}  // namespace Com::Vossa::Framework::Utils
