#include "core/ZipUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/Debugger.h"
#include "core/DirAt.h"
#include "core/MD5Helper.h"

namespace Com::Vossa::Framework::Utils {

namespace fs = std::filesystem;

namespace {

constexpr int kCompressionLevel = 6;
// Large enough that a big entry costs few system calls.
constexpr size_t kCopyPiece = 64 * 1024;

std::string Joined(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The parts of an entry name between separators, or nothing when the name would leave the output
// folder (absolute, a drive letter, a ".." step).
bool SafeParts(std::string_view name, std::vector<std::string>& parts) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

bool IsLinkEntry(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

[[noreturn]] void ThrowSystem(const std::string& what, const fs::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Whether a link stands on the way to the folder of the first count parts below root: a path
// through it may lie outside root.
bool LinkOnTheWay(const fs::path& root, const std::vector<std::string>& parts, size_t count) {
    fs::path at = root;
    for (size_t i = 0; i < count; ++i) {
        at /= parts[i];
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

// Makes each folder of parts below root (LinkOnTheWay has been asked).
fs::path MakeFolders(const fs::path& root, const std::vector<std::string>& parts, size_t count) {
    fs::path at = root;
    for (size_t i = 0; i < count; ++i) {
        at /= parts[i];
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) throw std::runtime_error("a file stands where a folder goes: " + at.string());
            continue;
        }
        if (errno != ENOENT) ThrowSystem("cannot look at", at);
        if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) ThrowSystem("cannot make", at);
    }
    return at;
}

struct ArchiveClose {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;

// An open archive over a file or over bytes the caller keeps.
Archive OpenArchive(const std::string* filePath, std::span<const std::uint8_t> bytes, std::string& error) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_t* za = nullptr;
    if (filePath) {
        int code = 0;
        za = zip_open(filePath->c_str(), ZIP_RDONLY, &code);
        if (!za) zip_error_init_with_code(&ze, code);
    } else if (zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze)) {
        za = zip_open_from_source(src, ZIP_RDONLY, &ze);
        if (!za) zip_source_free(src);
    }
    if (!za) error = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Archive(za);
}

// Everything of UnzipFile after the source is open. A background thread is asked between entries
// whether to stop; a stopped extraction ends with OnFinished(false) and no error line.
bool ExtractAll(const std::string* filePath, std::span<const std::uint8_t> bytes, std::int64_t sourceLength,
                const std::string& outputPath, const std::string& password, ZipUtils::UnzipCallback* callback,
                const ZipUtils::UnzipThread* thread) {
    Debugger::Log("zipupdate download unzip output path:{0}", true, outputPath);
    Debugger::Log("zipupdate download unzip total size:{0}", true, sourceLength);
    bool result = false;
    try {
        if (callback) callback->totalSize.store(std::max<std::int64_t>(sourceLength, 1), std::memory_order_relaxed);
        std::string error;
        Archive za = OpenArchive(filePath, bytes, error);
        if (!za) throw std::runtime_error(error);
        if (!password.empty()) zip_set_default_password(za.get(), password.c_str());
        std::error_code ec;
        fs::create_directories(outputPath, ec);
        if (ec) throw std::runtime_error("cannot make " + outputPath + ": " + ec.message());
        const zip_int64_t count = zip_get_num_entries(za.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            if (thread && thread->StopRequested()) break;
            const bool wrote = ZipUtils::UnzipEntry(i, outputPath, za.get(), callback);
            if (thread && wrote) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        result = !(thread && thread->StopRequested());
    } catch (const std::exception& e) {
        Debugger::LogError(thread ? "zipupdate download unzip fail: {0}" : "zipupdate download unzip error: {0}", e.what());
        result = false;
    }
    if (callback) callback->OnFinished(result);
    return result;
}

}  // namespace

// ---- writing ----

ZipUtils::ZipOutputStream::ZipOutputStream(const std::string& outputPathName, const std::string& password)
    : password_(password) {
    int code = 0;
    za_ = zip_open(outputPathName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za_) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error_ = zip_error_strerror(&ze);
        zip_error_fini(&ze);
    }
}

ZipUtils::ZipOutputStream::~ZipOutputStream() {
    if (za_) zip_discard(za_);
}

void ZipUtils::ZipOutputStream::Apply(std::int64_t index, bool encipher) {
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_file_set_mtime(za_, i, std::time(nullptr), 0) != 0) throw std::runtime_error(zip_strerror(za_));
    if (encipher && zip_file_set_encryption(za_, i, ZIP_EM_TRAD_PKWARE, password_.c_str()) != 0) {
        throw std::runtime_error(zip_strerror(za_));
    }
}

void ZipUtils::ZipOutputStream::AddFolder(const std::string& name) {
    zip_int64_t index = zip_dir_add(za_, name.c_str(), ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(name + ": " + zip_strerror(za_));
    Apply(index, false);
}

void ZipUtils::ZipOutputStream::AddFile(const std::string& name, const std::string& filePath) {
    // The file is read when the archive is written, one at a time, rather than held in memory.
    zip_source_t* src = zip_source_file(za_, filePath.c_str(), 0, -1);
    if (!src) throw std::runtime_error(filePath + ": " + zip_strerror(za_));
    zip_int64_t index = zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(src);
        throw std::runtime_error(name + ": " + zip_strerror(za_));
    }
    if (zip_set_file_compression(za_, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kCompressionLevel) != 0) {
        throw std::runtime_error(name + ": " + zip_strerror(za_));
    }
    Apply(index, !password_.empty());
}

bool ZipUtils::ZipOutputStream::Finish() {
    if (!za_) return false;
    if (zip_close(za_) != 0) {
        error_ = zip_strerror(za_);
        return false;
    }
    za_ = nullptr;
    return true;
}

namespace {

using FileFilter = bool (*)(const std::string& path, const std::vector<std::string>& filters);

bool KeepAll(const std::string&, const std::vector<std::string>&) { return true; }

bool PassesFilters(const std::string& path, const std::vector<std::string>& filters) {
    const std::string slashed = Slashed(path);
    for (const std::string& f : filters)
        if (!f.empty() && slashed.find(Slashed(f)) != std::string::npos) return false;
    if (filters.empty()) return true;
    auto endsWith = [&](std::string_view tail) {
        return slashed.size() >= tail.size() && slashed.compare(slashed.size() - tail.size(), tail.size(), tail) == 0;
    };
    return !endsWith(".meta") && !endsWith(".manifest");
}

bool AddDirectory(const std::string& path, const std::string& parentRelPath, ZipUtils::ZipOutputStream& out,
                  ZipUtils::ZipCallback* cb, FileFilter keep, const std::vector<std::string>& filters);

bool AddFile(const std::string& filePathName, const std::string& parentRelPath, ZipUtils::ZipOutputStream& out,
             ZipUtils::ZipCallback* cb) {
    try {
        ZipUtils::ZipEntry entry;
        entry.name = Joined(parentRelPath, fs::path(filePathName).filename().string());
        entry.size = static_cast<std::int64_t>(fs::file_size(filePathName));
        if (cb && !cb->OnPreZip(entry)) return true;
        out.AddFile(entry.name, filePathName);
        if (cb) cb->OnPostZip(entry);
        return true;
    } catch (const std::exception& e) {
        Debugger::LogError("[ZipUtility.ZipFile]: {0}", e.what());
        return false;
    }
}

// A folder's contents in name order, so that archives of the same tree come out the same.
void Listing(const std::string& path, std::vector<fs::path>& files, std::vector<fs::path>& folders) {
    for (const fs::directory_entry& e : fs::directory_iterator(path)) {
        if (e.is_symlink()) continue;  // a link may lead anywhere: the archive keeps what is below the folder
        if (e.is_directory()) folders.push_back(e.path());
        else if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}

bool AddContents(const std::string& path, const std::string& relPath, ZipUtils::ZipOutputStream& out,
                 ZipUtils::ZipCallback* cb, FileFilter keep, const std::vector<std::string>& filters) {
    std::vector<fs::path> files, folders;
    Listing(path, files, folders);
    for (const fs::path& f : files) {
        if (!keep(f.string(), filters)) continue;
        if (!AddFile(f.string(), relPath, out, cb)) return false;
    }
    for (const fs::path& d : folders)
        if (!AddDirectory(d.string(), relPath, out, cb, keep, filters)) return false;
    return true;
}

bool AddDirectory(const std::string& path, const std::string& parentRelPath, ZipUtils::ZipOutputStream& out,
                  ZipUtils::ZipCallback* cb, FileFilter keep, const std::vector<std::string>& filters) {
    try {
        fs::path p(path);
        while (!p.has_filename() && p.has_relative_path()) p = p.parent_path();  // "a/b/" names b
        const std::string rel = Joined(parentRelPath, p.filename().string());
        ZipUtils::ZipEntry entry;
        entry.name = rel + "/";
        entry.isDirectory = true;
        if (cb && !cb->OnPreZip(entry)) return true;
        out.AddFolder(entry.name);
        if (!AddContents(path, rel, out, cb, keep, filters)) return false;
        if (cb) cb->OnPostZip(entry);
        return true;
    } catch (const std::exception& e) {
        Debugger::LogError("[ZipUtility.ZipDirectory]: {0}", e.what());
        return false;
    }
}

// One of the Zip operations: opens the archive, lets add fill it, finishes it when add succeeded
// and reports the result.
template <class Add>
bool WriteArchive(const std::string& outputPathName, const std::string& password, ZipUtils::ZipCallback* cb, Add add) {
    ZipUtils::ZipOutputStream out(outputPathName, password);
    bool result = out.IsOpen() && add(out);
    if (!out.IsOpen() || (result && !out.Finish())) {
        Debugger::LogError("[ZipUtility.Zip]: {0}", out.Error());
        result = false;
    }
    if (cb) cb->OnFinished(result);
    return result;
}

}  // namespace

bool ZipUtils::ZipDirectory(const std::string& path, const std::string& parentRelPath, ZipOutputStream& zipOutputStream,
                            ZipCallback* zipCallback) {
    return AddDirectory(path, parentRelPath, zipOutputStream, zipCallback, KeepAll, {});
}

bool ZipUtils::ZipFile(const std::string& filePathName, const std::string& parentRelPath, ZipOutputStream& zipOutputStream,
                       ZipCallback* zipCallback) {
    return AddFile(filePathName, parentRelPath, zipOutputStream, zipCallback);
}

bool ZipUtils::Zip(const std::vector<std::string>& paths, const std::string& outputPathName, const std::string& password,
                   ZipCallback* zipCallback) {
    if (paths.empty() || outputPathName.empty()) return false;
    return WriteArchive(outputPathName, password, zipCallback, [&](ZipOutputStream& out) {
        for (const std::string& path : paths) {
            std::error_code ec;
            if (fs::is_directory(path, ec)) {
                if (!ZipDirectory(path, "", out, zipCallback)) return false;
            } else if (!fs::is_regular_file(path, ec) || !ZipFile(path, "", out, zipCallback)) {
                return false;
            }
        }
        return true;
    });
}

bool ZipUtils::ZipEx(const std::string& directoryPath, const std::string& outputPathName,
                     const std::vector<std::string>& filterFilesPath, const std::string& password, ZipCallback* zipCallback) {
    if (directoryPath.empty() || outputPathName.empty()) return false;
    return WriteArchive(outputPathName, password, zipCallback, [&](ZipOutputStream& out) {
        try {
            return AddContents(directoryPath, "", out, zipCallback, PassesFilters, filterFilesPath);
        } catch (const std::exception& e) {
            Debugger::LogError("[ZipUtility.ZipDirectory]: {0}", e.what());
            return false;
        }
    });
}

bool ZipUtils::ZipExt(std::span<const std::string> paths, const std::string& outputPathName, const std::string& sourcePath,
                      const std::string& password, ZipCallback* zipCallback) {
    if (paths.empty() || outputPathName.empty()) return false;
    return WriteArchive(outputPathName, password, zipCallback, [&](ZipOutputStream& out) {
        for (const std::string& path : paths) {
            std::error_code ec;
            if (!fs::exists(path, ec)) {
                Debugger::LogWarning("[ZipUtility.ZipExt]: 文件或目录不存在: {0}", path);
                continue;
            }
            const fs::path rel = fs::path(path).lexically_normal().lexically_relative(fs::path(sourcePath).lexically_normal());
            if (rel.empty() || *rel.begin() == "..") {
                // Outside sourcePath its name in the archive would climb out of the archive's root.
                Debugger::LogWarning("[ZipUtility.ZipExt]: not below {0}: {1}", sourcePath, path);
                continue;
            }
            std::string folder = rel.parent_path().generic_string();
            if (folder == ".") folder.clear();
            const bool added = fs::is_directory(path, ec) ? ZipDirectory(path, folder, out, zipCallback)
                                                          : ZipFile(path, folder, out, zipCallback);
            if (!added) return false;
        }
        return true;
    });
}

// ---- reading ----

bool ZipUtils::UnzipEntry(std::int64_t index, const std::string& outputPath, zip* zipInputStream, UnzipCallback* unzipCallback) {
    zip_t* za = zipInputStream;
    const auto i = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0) throw std::runtime_error(zip_strerror(za));
    if (!(st.valid & ZIP_STAT_NAME) || !st.name || !*st.name) return false;
    ZipEntry entry;
    entry.name = st.name;
    entry.isDirectory = entry.name.back() == '/' || entry.name.back() == '\\';
    entry.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<std::int64_t>(st.size) : 0;
    entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<std::int64_t>(st.comp_size) : 0;
    if (unzipCallback && !unzipCallback->OnPreUnzip(entry)) return false;
    std::vector<std::string> parts;
    if (!SafeParts(entry.name, parts) || IsLinkEntry(za, i) ||
        LinkOnTheWay(outputPath, parts, entry.isDirectory ? parts.size() : parts.size() - 1)) {
        Debugger::LogWarning("zipupdate download unzip refuses entry {0}: it would be written outside {1}", entry.name, outputPath);
        return false;
    }
    if (entry.isDirectory) {
        MakeFolders(outputPath, parts, parts.size());
        return false;
    }
    const fs::path file = MakeFolders(outputPath, parts, parts.size() - 1) / parts.back();
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> in(zip_fopen_index(za, i, 0), zip_fclose);
    if (!in) throw std::runtime_error(entry.name + ": " + zip_strerror(za));
    struct stat old {};
    if (::lstat(file.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) ::unlink(file.c_str());  // the file takes a link's place
    UniqueFd out(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out) ThrowSystem("cannot write", file);
    std::vector<char> buffer(kCopyPiece);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) throw std::runtime_error(entry.name + ": " + zip_file_strerror(in.get()));
        if (n == 0) break;
        if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(n))) ThrowSystem("cannot write", file);
    }
    if (!out.Close()) ThrowSystem("cannot write", file);
    if (unzipCallback) unzipCallback->OnPostUnzip(entry);
    return true;
}

bool ZipUtils::UnzipFile(const std::string& filePath, const std::string& outputPath, const std::string& password,
                         UnzipCallback* unzipCallback) {
    std::error_code ec;
    const auto length = fs::file_size(filePath, ec);
    return ExtractAll(&filePath, {}, ec ? 0 : static_cast<std::int64_t>(length), outputPath, password, unzipCallback, nullptr);
}

bool ZipUtils::UnzipFile(std::span<const std::uint8_t> bytes, const std::string& outputPath, const std::string& password,
                         UnzipCallback* unzipCallback) {
    return ExtractAll(nullptr, bytes, static_cast<std::int64_t>(bytes.size()), outputPath, password, unzipCallback, nullptr);
}

bool ZipUtils::UnzipFile(std::istream& stream, const std::string& outputPath, const std::string& password,
                         UnzipCallback* unzipCallback) {
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return UnzipFile(std::span<const std::uint8_t>(bytes), outputPath, password, unzipCallback);
}

void ZipUtils::UnzipThread::Stop() {
    stop_.store(true, std::memory_order_relaxed);
    Join();
}

void ZipUtils::UnzipThread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

std::unique_ptr<ZipUtils::UnzipThread> ZipUtils::UnzipFileInThread(std::vector<std::uint8_t> bytes, const std::string& outputPath,
                                                                    const std::string& password, UnzipCallback* unzipCallback) {
    auto thread = std::make_unique<UnzipThread>();
    UnzipThread* self = thread.get();
    thread->thread_ = std::thread([self, bytes = std::move(bytes), outputPath, password, unzipCallback] {
        ExtractAll(nullptr, bytes, static_cast<std::int64_t>(bytes.size()), outputPath, password, unzipCallback, self);
    });
    return thread;
}

std::unique_ptr<ZipUtils::UnzipThread> ZipUtils::UnzipFileInThread(std::unique_ptr<std::istream> stream, const std::string& outputPath,
                                                                    const std::string& password, UnzipCallback* unzipCallback) {
    auto thread = std::make_unique<UnzipThread>();
    UnzipThread* self = thread.get();
    std::shared_ptr<std::istream> in(std::move(stream));
    thread->thread_ = std::thread([self, in, outputPath, password, unzipCallback] {
        std::vector<std::uint8_t> bytes;
        if (in) bytes.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
        ExtractAll(nullptr, bytes, static_cast<std::int64_t>(bytes.size()), outputPath, password, unzipCallback, self);
    });
    return thread;
}

std::string ZipUtils::caculatMd5(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    const std::string canonical = nlohmann::json::parse(in).dump();
    return MD5Helper::GetMd5Hash(std::string_view(canonical));
}

}  // namespace Com::Vossa::Framework::Utils
