/*
 * Reads, writes, copies, moves, lists, clears and fingerprints files for the framework and its
 * scripts. The low-level helpers report failure by throwing; some entry points turn that into a
 * log line and a false or empty result, while others let the exception out, so check which kind
 * you call. Copying and moving share one path, told apart by a flag: the destination is opened as
 * a folder descriptor, files are placed relative to it, and then each accepted subfolder is
 * treated the same way. No state is kept between calls.
 */
#include "core/FileUtils.h"

#include "platform/toolkit/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/Debugger.h"
#include "core/DirAt.h"
#include "core/MD5Helper.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

namespace fs = std::filesystem;

namespace {

// Reads errno itself, so it has to follow the failing call with no other system call in between.
[[noreturn]] void ThrowErrno(const char* what, const fs::path& path) {
    throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

using Fd = UniqueFd;

// Used after writing, because the destructor would close the descriptor and drop the error. Close
// gives up the descriptor first, so it is not closed a second time when this throws.
void CloseOrThrow(Fd& fd, const fs::path& path) {
    if (!fd.Close()) ThrowErrno("close", path);
}

// The mode matters only when the flags can create the file, and the process umask narrows it. An
// open interrupted by a signal is tried again.
Fd OpenOrThrow(const fs::path& path, int flags, mode_t mode = 0666) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) ThrowErrno("open", path);
    return Fd(fd);
}

// Reads up to size bytes; fewer only at the end of the file.
size_t ReadFull(int fd, std::uint8_t* data, size_t size, const fs::path& path) {
    // One read may return less than was asked before the end is reached, so the loop goes on until
    // the buffer is full or read answers 0. Callers can therefore take a short count as the end of
    // the file.
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read", path);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// A write may take only part of the data; pointer and size move on by what was taken, and the rest
// is tried again.
void WriteFull(int fd, const std::uint8_t* data, size_t size, const fs::path& path) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("write", path);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

FileUtils::Bytes ReadWholeFile(const fs::path& path) {
    Fd fd = OpenOrThrow(path, O_RDONLY);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) ThrowErrno("stat", path);
    // Opening a folder read-only succeeds, so it has to be turned away here.
    if (S_ISDIR(st.st_mode)) throw fs::filesystem_error("read", path, std::make_error_code(std::errc::is_a_directory));
    FileUtils::Bytes bytes(st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
    // The size from fstat is only a first guess: a file that shrank since then is cut to what was
    // really read.
    bytes.resize(ReadFull(fd.get(), bytes.data(), bytes.size(), path));
    // A file that grew since fstat (or a special file reporting 0) is read to its end.
    std::array<std::uint8_t, 64 * 1024> more;
    while (size_t n = ReadFull(fd.get(), more.data(), more.size(), path)) bytes.insert(bytes.end(), more.data(), more.data() + n);
    return bytes;
}

// Out-of-range code points and lone surrogates become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp) { out += toolkit::EncodeUtf8(std::u32string_view(&cp, 1)); }

// Joins surrogate pairs into one code point. For the units D83D DE00 that is 0x10000 + (0x3D <<
// 10) + 0x200 = 0x1F600. The byte order mark must already be removed.
std::string Utf16ToUtf8(std::span<const std::uint8_t> in, bool bigEndian) {
    std::string out;
    out.reserve(in.size());
    auto unit = [&](size_t i) -> char16_t {
        return bigEndian ? static_cast<char16_t>(in[i] << 8 | in[i + 1]) : static_cast<char16_t>(in[i + 1] << 8 | in[i]);
    };
    size_t i = 0;
    for (; i + 1 < in.size(); i += 2) {
        char16_t u = unit(i);
        // The size test makes sure that a whole second unit follows, so a high surrogate at the
        // very end is treated as a lone one.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < in.size()) {
            char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
                // A pair takes four bytes: two are skipped here and two by the loop.
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD there
    }
    // An odd byte left at the end becomes one replacement character instead of vanishing.
    if (i < in.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

std::string Utf32ToUtf8(std::span<const std::uint8_t> in, bool bigEndian) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    for (; i + 3 < in.size(); i += 4) {
        // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int.
        char32_t cp = bigEndian ? (char32_t(in[i]) << 24 | char32_t(in[i + 1]) << 16 | char32_t(in[i + 2]) << 8 | in[i + 3])
                                : (char32_t(in[i + 3]) << 24 | char32_t(in[i + 2]) << 16 | char32_t(in[i + 1]) << 8 | in[i]);
        AppendUtf8(out, cp);
    }
    // One to three bytes left over give a single replacement character.
    if (i < in.size()) AppendUtf8(out, 0xFFFD);
    return out;
}

// Picks the decoder by the byte order mark and drops the mark. Text without one is returned byte
// for byte and is not checked to be valid UTF-8.
std::string DecodeText(std::span<const std::uint8_t> b) {
    auto starts = [&](std::initializer_list<std::uint8_t> bom) {
        return b.size() >= bom.size() && std::equal(bom.begin(), bom.end(), b.begin());
    };
    // UTF-32 LE's mark begins with UTF-16 LE's, so it is tested first.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return Utf32ToUtf8(b.subspan(4), false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return Utf32ToUtf8(b.subspan(4), true);
    if (starts({0xEF, 0xBB, 0xBF})) return std::string(b.begin() + 3, b.end());
    if (starts({0xFF, 0xFE})) return Utf16ToUtf8(b.subspan(2), false);
    if (starts({0xFE, 0xFF})) return Utf16ToUtf8(b.subspan(2), true);
    return std::string(b.begin(), b.end());
}

// Open and OpenOrCreate keep the old content: writing 3 bytes to a 10-byte file leaves its last 7
// in place. CreateNew fails when the file exists, while Open and Truncate fail when it is missing.
// Inside Write, an unknown mode ends as a logged warning and false.
int OpenFlags(int mode) {
    switch (mode) {
        case FileUtils::CreateNew: return O_WRONLY | O_CREAT | O_EXCL;
        case FileUtils::Create: return O_WRONLY | O_CREAT | O_TRUNC;
        case FileUtils::Open: return O_WRONLY;
        case FileUtils::OpenOrCreate: return O_WRONLY | O_CREAT;
        case FileUtils::Truncate: return O_WRONLY | O_TRUNC;
        case FileUtils::Append: return O_WRONLY | O_CREAT | O_APPEND;
    }
    throw std::invalid_argument("unknown file mode " + std::to_string(mode));
}

// .NET-style name patterns: '*' any run, '?' one character; "*.*" is every name.
bool NameMatches(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Remembers the last star and how much of the name it has taken. On a mismatch the star takes
    // one more byte and matching restarts behind it. With "*.lua" and "a.b.lua", the star first
    // takes "a", fails at "b", grows to "a.b", and then ".lua" fits.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the pattern matches only if nothing but stars was left of it.
    return p == pattern.size();
}

// Looks at the entry itself, so a link to a folder answers false, as does an entry whose status
// cannot be read.
bool IsRealDirectory(const fs::directory_entry& e) {
    std::error_code ec;
    return fs::is_directory(e.symlink_status(ec));
}

// Top-level entries of dir, sorted so that results do not depend on the directory's order.
void ListTopLevel(const fs::path& dir, std::vector<fs::path>* files, std::vector<fs::path>* dirs) {
    // All entries are read before any is handled, so callers can move or rename files without
    // disturbing a running iterator.
    std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        // This test follows links while IsRealDirectory does not, so a link to a folder lands in
        // neither list. A link to a file, or one that points nowhere, counts as a file.
        if (e.is_directory()) {
            if (dirs && IsRealDirectory(e)) dirs->push_back(e.path());
        } else if (files) {
            files->push_back(e.path());
        }
    }
}

// Copies from to name in the folder dirFd with from's permissions, overwriting. A link in name's
// place is replaced by the copy, never written through.
void CopyFileAt(const fs::path& from, int dirFd, const std::string& name, const fs::path& shown) {
    Fd in = OpenOrThrow(from, O_RDONLY);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) ThrowErrno("stat", from);
    if (S_ISDIR(st.st_mode)) throw fs::filesystem_error("copy", from, std::make_error_code(std::errc::is_a_directory));
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    // O_NOFOLLOW makes the open fail with ELOOP when a link holds the name; the link is then
    // unlinked and the open repeated. O_TRUNC is left out on purpose, because the target may turn
    // out to be the source.
    Fd out(::openat(dirFd, name.c_str(), flags, st.st_mode & 07777));
    if (!out && errno == ELOOP) {
        if (::unlinkat(dirFd, name.c_str(), 0) != 0) ThrowErrno("unlink", shown);
        out = Fd(::openat(dirFd, name.c_str(), flags, st.st_mode & 07777));
    }
    if (!out) ThrowErrno("open", shown);
    // Truncated only once it is known not to be the source itself.
    struct stat outSt {};
    if (::fstat(out.get(), &outSt) != 0) ThrowErrno("stat", shown);
    // Device and inode together identify a file, so this also catches a hard link to the source
    // under another name. Truncating that would empty the source too.
    if (outSt.st_dev == st.st_dev && outSt.st_ino == st.st_ino) {
        throw fs::filesystem_error("copy", from, shown, std::make_error_code(std::errc::file_exists));
    }
    if (::ftruncate(out.get(), 0) != 0) ThrowErrno("truncate", shown);
    // The mode given to openat is narrowed by the umask and ignored for a file that already
    // existed, so the permissions are set again here.
    if (::fchmod(out.get(), st.st_mode & 07777) != 0) ThrowErrno("chmod", shown);
    std::vector<std::uint8_t> buffer(256 * 1024);
    while (size_t n = ReadFull(in.get(), buffer.data(), buffer.size(), from)) WriteFull(out.get(), buffer.data(), n, shown);
    // A close that fails means the copy may be incomplete, so it counts as a failed copy.
    CloseOrThrow(out, shown);
}

// Puts from at name in the folder dirFd in one step; an existing file there (a link, not what it
// points at) is replaced, never removed first.
void ReplaceFileAt(const fs::path& from, int dirFd, const std::string& name, const fs::path& shown) {
    if (::renameat(AT_FDCWD, from.c_str(), dirFd, name.c_str()) == 0) return;
    // Taken at once, before another call can change errno.
    std::error_code ec(errno, std::generic_category());
    // Only a move between file systems has a fallback; every other failure is thrown with the
    // source still in its place.
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("rename", from, shown, ec);
    // Another file system: copy beside the target, then rename over it and drop the source.
    const std::string temp = name + ".part~";
    // The temporary copy lies in the target's own folder, so the second rename stays on one file
    // system and readers never see a half-written file under the final name. On failure the copy
    // is removed and the error passed on.
    try {
        CopyFileAt(from, dirFd, temp, shown.string() + ".part~");
        if (::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) ThrowErrno("rename", shown);
    } catch (...) {
        ::unlinkat(dirFd, temp.c_str(), 0);
        throw;
    }
    // The source goes only once the target is complete. If this removal throws, both files exist.
    fs::remove(from);
}

// With AT_FDCWD the whole path can serve as the name: a relative one starts at the working
// directory, and an absolute one ignores the descriptor.
void ReplaceFile(const fs::path& from, const fs::path& to) { ReplaceFileAt(from, AT_FDCWD, to.string(), to); }

// A folder that files are copied or moved into. Below the folder the caller names, no link is
// followed: each folder is opened from its parent, and a link in a folder's place is refused.
struct DestFolder {
    Fd fd;
    fs::path path;

    // The caller made sure the folder exists.
    static DestFolder Named(const std::string& dir) {
        // There is no O_NOFOLLOW here: the folder the caller names may itself be a link. The
        // stricter rule starts with its children.
        Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd) ThrowErrno("open", dir);
        return {std::move(fd), dir};
    }
    // Creates the folder if it is missing and uses one that is already there. The parent's
    // descriptor is only borrowed, while the child owns its own.
    DestFolder Child(const std::string& name) const {
        Fd child = OpenDirAt(fd.get(), name, true);
        if (!child) ThrowErrno(errno == ELOOP ? "open without following the link" : "open", path / name);
        return {std::move(child), path / name};
    }
};

// The folder open, or nullopt with the failure logged as a warning.
template <class Open>
std::optional<DestFolder> OpenLogged(const Open& open) {
    // The opening is passed in as a callable so that its exception is raised inside this try.
    try {
        return open();
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return std::nullopt;
    }
}

enum class Transfer { Copy, Move };

// Handles one level only. An empty filter accepts everything; otherwise it sees the full source
// path. The processor gets the target path after the file is in place, and its answer is not used.
// The first failure throws, and files already transferred stay where they are.
void TransferFilesInto(Transfer how, const std::string& srcDir, const DestFolder& dest, const FileUtils::FilterFunc& filter,
                       const FileUtils::FilterFunc& processor) {
    std::vector<fs::path> files;
    ListTopLevel(srcDir, &files, nullptr);
    for (const auto& f : files) {
        if (filter && !filter(f.string())) continue;
        const std::string name = f.filename().string();
        const fs::path target = dest.path / name;
        if (how == Transfer::Copy) {
            CopyFileAt(f, dest.fd.get(), name, target);
        } else {
            ReplaceFileAt(f, dest.fd.get(), name, target);
        }
        if (processor) processor(target.string());
    }
}

bool TransferFiles(Transfer how, const std::string& srcDir, const std::string& destDir, const FileUtils::FilterFunc& filter,
                   const FileUtils::FilterFunc& processor) {
    // The destination must exist before DestFolder::Named, which opens folders but does not make
    // them.
    if (!FileUtils::MakeSureDirExist(destDir)) return false;
    try {
        TransferFilesInto(how, srcDir, DestFolder::Named(destDir), filter, processor);
        return true;
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return false;
    }
}

// srcDir exists and the filter took it.
bool TransferTree(Transfer how, const std::string& srcDir, const DestFolder& dest, const FileUtils::FilterFunc& filter,
                  const FileUtils::FilterFunc& processor) {
    // Files come first, then subfolders one by one, each with its parent's descriptor still open,
    // so the nesting depth sets how many are held. The first subfolder that fails ends the whole
    // run with false, and nothing already transferred is undone. A move takes the files only; the
    // source folders remain.
    std::vector<fs::path> dirs;
    try {
        TransferFilesInto(how, srcDir, dest, filter, processor);
        ListTopLevel(srcDir, nullptr, &dirs);
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return false;
    }
    for (const auto& d : dirs) {
        // A subdirectory the filter rejects is left out, not a failure of the whole copy.
        if (filter && !filter(d.string())) continue;
        auto child = OpenLogged([&] { return dest.Child(d.filename().string()); });
        if (!child || !TransferTree(how, d.string(), *child, filter, processor)) return false;
    }
    return true;
}

bool TransferDirectory(Transfer how, const std::string& srcDir, const std::string& destDir,
                       const FileUtils::FilterFunc& filter, const FileUtils::FilterFunc& processor) {
    // The filter is asked about the top folder here, because TransferTree asks only about what
    // lies below the folder it gets. Rejecting the top folder gives false, while rejecting a
    // subfolder does not.
    if (!FileUtils::DirectoryExists(srcDir) || (filter && !filter(srcDir))) return false;
    if (!FileUtils::MakeSureDirExist(destDir)) return false;
    auto dest = OpenLogged([&] { return DestFolder::Named(destDir); });
    return dest && TransferTree(how, srcDir, *dest, filter, processor);
}

// Lowest byte first, by shifting rather than copying memory, so the result is the same on either
// byte order: the word 0x0102 changes block[0] by 0x02 and block[1] by 0x01.
void XorInto(std::array<std::uint8_t, 8>& block, std::uint64_t word) {
    for (int k = 0; k < 8; ++k) block[k] ^= static_cast<std::uint8_t>(word >> (8 * k));
}

// XOR of every little-endian 64-bit word of the first words*8 bytes, 64 bytes per step in
// 16-byte lanes so that the pass keeps up with the copy out of the page cache.
std::uint64_t XorWords(const std::uint8_t* data, size_t words) {
    // XOR gives the same result in any grouping, so four lanes of two words each can run side by
    // side and be folded into one word at the end. The data is loaded with memcpy, so it needs no
    // alignment.
    typedef std::uint64_t Lane __attribute__((vector_size(16)));
    Lane a0 = {0, 0}, a1 = a0, a2 = a0, a3 = a0;
    size_t i = 0;
    for (; i + 8 <= words; i += 8) {
        Lane v[4];
        std::memcpy(v, data + i * 8, sizeof v);
        a0 ^= v[0];
        a1 ^= v[1];
        a2 ^= v[2];
        a3 ^= v[3];
    }
    Lane a = a0 ^ a1 ^ a2 ^ a3;
    std::uint64_t acc = a[0] ^ a[1];
    // Up to seven words that did not fill a 64-byte step.
    for (; i < words; ++i) {
        std::uint64_t w;
        std::memcpy(&w, data + i * 8, sizeof w);
        acc ^= w;
    }
    // The words were loaded in native order. Since XOR works bit by bit, swapping the bytes once
    // at the end equals swapping every word.
    if constexpr (std::endian::native == std::endian::big) acc = __builtin_bswap64(acc);
    return acc;
}

// Reads of this size stay in the processor's cache between the copy out of the page cache and
// the XOR pass; the fingerprint does not depend on it.
constexpr size_t kFingerprintChunk = 256 * 1024;

}  // namespace

// An empty file gives an empty string; nullopt means that the read failed and was logged as an
// error.
std::optional<std::string> FileUtils::Read(const std::string& fileName) {
    try {
        Bytes bytes = ReadWholeFile(fileName);
        return DecodeText(bytes);
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
        return std::nullopt;
    }
}

std::optional<FileUtils::Bytes> FileUtils::ReadBytes(const std::string& fileName) {
    try {
        return ReadWholeFile(fileName);
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
        return std::nullopt;
    }
}

// Fills the span from offset to its end at most: 10 bytes with offset 4 take up to 6. It returns
// the number of bytes read. A failure is logged, and the count so far is still returned, so a
// short count may mean either the end of the file or an error.
int FileUtils::ReadBytes(const std::string& fileName, std::span<std::uint8_t> bytes, int offset) {
    int done = 0;
    try {
        // An offset equal to the size is allowed and reads nothing.
        if (offset < 0 || static_cast<size_t>(offset) > bytes.size()) {
            throw std::out_of_range("ReadBytes offset " + std::to_string(offset) + " outside an array of " +
                                    std::to_string(bytes.size()) + " bytes");
        }
        Fd fd = OpenOrThrow(fileName, O_RDONLY);
        size_t pos = static_cast<size_t>(offset);
        while (pos < bytes.size()) {
            ssize_t n = ::read(fd.get(), bytes.data() + pos, bytes.size() - pos);
            if (n < 0) {
                if (errno == EINTR) continue;
                ThrowErrno("read", fileName);
            }
            if (n == 0) break;
            pos += static_cast<size_t>(n);
            done += static_cast<int>(n);
        }
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
    return done;
}

// Missing bytes give false and leave the disk untouched, while an empty span is a real write that
// can create or truncate a file.
bool FileUtils::Write(const std::string& fileName, std::optional<std::span<const std::uint8_t>> bytes, int mode) {
    if (!bytes) return false;
    try {
        fs::path path(fileName);
        // Makes missing parent folders first. A bare name such as "a.txt" has no parent, so the
        // step is skipped.
        if (path.has_parent_path() && !MakeSureDirExist(path.parent_path().string())) return false;
        Fd fd = OpenOrThrow(path, OpenFlags(mode));
        WriteFull(fd.get(), bytes->data(), bytes->size(), path);
        CloseOrThrow(fd, path);
        return true;
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return false;
    }
}

bool FileUtils::Write(const std::string& fileName, std::optional<std::string_view> contents, int mode) {
    if (!contents) return false;
    // Passing a span selects the byte overload, which does the writing.
    return Write(fileName, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(contents->data()), contents->size()),
                 mode);
}

bool FileUtils::WriteLog(std::string_view, int) { return false; }

// True means that the folder exists on return, whether it was just made or already there. Failures
// become a logged warning and false, so callers must test the result before they use the folder.
bool FileUtils::MakeSureDirExist(const std::string& dir) {
    try {
        if (fs::is_directory(dir)) return true;
        fs::create_directories(dir);
        // create_directories answers false without an error when the path is a file.
        if (!fs::is_directory(dir)) throw fs::filesystem_error("create_directories", dir, std::make_error_code(std::errc::not_a_directory));
        return true;
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return false;
    }
}

bool FileUtils::CopyDirectory(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter,
                              const FilterFunc& processor) {
    return TransferDirectory(Transfer::Copy, srcDir, destDir, filter, processor);
}

bool FileUtils::CopyFiles(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter,
                          const FilterFunc& processor) {
    return TransferFiles(Transfer::Copy, srcDir, destDir, filter, processor);
}

bool FileUtils::MoveDirectory(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter,
                              const FilterFunc& processor) {
    return TransferDirectory(Transfer::Move, srcDir, destDir, filter, processor);
}

bool FileUtils::MoveFiles(const std::string& srcDir, const std::string& destDir, const FilterFunc& filter,
                          const FilterFunc& processor) {
    return TransferFiles(Transfer::Move, srcDir, destDir, filter, processor);
}

void FileUtils::RenameFiles(const std::string& dir, const std::string& srcName, const std::string& destName,
                            const FilterFunc& filter) {
    if (!filter) throw std::invalid_argument("RenameFiles needs a filter");
    // An empty name would be found at every position, and the replace loop below would not end
    // properly.
    if (srcName.empty()) throw std::invalid_argument("RenameFiles needs a name to replace");
    if (!DirectoryExists(dir) || !filter(dir)) return;
    std::vector<fs::path> files, dirs;
    ListTopLevel(dir, &files, &dirs);
    for (const auto& f : files) {
        std::string from = f.string();
        if (!filter(from)) continue;
        std::string to = from;
        // The search resumes behind the inserted text, so a new name that contains the old one
        // cannot be replaced again: "a" to "aa" turns one "a" into "aa" and stops.
        for (size_t pos = to.find(srcName); pos != std::string::npos; pos = to.find(srcName, pos + destName.size())) {
            to.replace(pos, srcName.size(), destName);
        }
        // Unchanged names are skipped. An existing file with the new name is replaced.
        if (to != from) ReplaceFile(from, to);
    }
    // The filter is asked about each subfolder at the start of the recursive call.
    for (const auto& d : dirs) RenameFiles(d.string(), srcName, destName, filter);
}

// Empties the folder but keeps it, and answers false when there is none. File system errors are
// thrown, possibly after part of the content is gone.
bool FileUtils::ClearDirectory(const std::string& dir) {
    if (!DirectoryExists(dir)) return false;
    fs::path path(dir);
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();  // "link/" names the link
    // For a link, the name itself no longer exists afterwards, unlike for a real folder, which
    // stays.
    if (fs::is_symlink(path)) {
        // The link goes; the folder it points at is someone else's.
        fs::remove(path);
        Debugger::Log("ClearDirectory dir:" + dir, true);
        return true;
    }
    // The recursive iterator does not descend through links, and links are never chmod-ed.
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.symlink_status().type() == fs::file_type::regular) {
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
        }
    }
    // The list is complete before the first removal, so no iterator runs over a folder that is
    // changing.
    std::vector<fs::directory_entry> entries{fs::directory_iterator(dir), fs::directory_iterator()};
    for (const auto& e : entries) {
        // Files and links go first; a link to a folder is removed as a link, and its target keeps
        // its content.
        if (!IsRealDirectory(e)) fs::remove(e.path());
    }
    for (const auto& e : entries) {
        if (IsRealDirectory(e)) fs::remove_all(e.path());
    }
    Debugger::Log("ClearDirectory dir:" + dir, true);
    return true;
}

// Adds the owner's write permission to matching regular files at every depth. Links are skipped,
// because changing permissions through one would alter its target.
void FileUtils::CheckDirectoryReadonly(const std::string& path, const std::string& filter) {
    if (!DirectoryExists(path)) return;
    for (const auto& e : fs::recursive_directory_iterator(path)) {
        if (e.symlink_status().type() == fs::file_type::regular && NameMatches(e.path().filename().string(), filter)) {
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
        }
    }
}

// Follows links: a link to a file counts, while one that points nowhere does not. A status that
// cannot be read counts as missing.
bool FileUtils::FileExists(const std::string& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    return fs::exists(st) && !fs::is_directory(st);
}

bool FileUtils::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileUtils::DeleteFile(const std::string& path) {
    std::error_code ec;
    // Examines the link itself, so even one that points nowhere is deleted. Folders are left
    // alone. True is also the answer when there was nothing to delete; a failed removal throws.
    auto st = fs::symlink_status(path, ec);
    if (fs::exists(st) && !fs::is_directory(st)) fs::remove(path);
    return true;
}

bool FileUtils::RenameFile(const std::string& path, const std::string& distPath) {
    // A missing source is passed over and still gives true. An existing target is replaced, and a
    // failed rename throws.
    if (FileExists(path)) ReplaceFile(path, distPath);
    return true;
}

bool FileUtils::DeleteDirectory(const std::string& path) {
    // The test follows links but remove_all does not, so for a link to a folder only the link
    // goes.
    if (DirectoryExists(path)) fs::remove_all(path);
    return true;
}

// Returns full paths in sorted order, although only the file name is matched against the filter.
// Any option other than AllDirectories lists the top level alone. Links to folders are neither
// listed nor entered, and a missing folder throws.
std::vector<std::string> FileUtils::GetAllFiles(const std::string& path, const std::string& filter, int option) {
    std::vector<std::string> out;
    auto take = [&](const fs::directory_entry& e) {
        if (!e.is_directory() && NameMatches(e.path().filename().string(), filter)) out.push_back(e.path().string());
    };
    if (option == AllDirectories) {
        for (const auto& e : fs::recursive_directory_iterator(path)) take(e);
    } else {
        for (const auto& e : fs::directory_iterator(path)) take(e);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// XORs the whole file into eight bytes and returns the MD5 of those. For 11 bytes, the first 8
// form a word, and bytes 8 to 10 are XORed into block[0] to block[2]. An empty file hashes eight
// zero bytes. Failures throw.
std::string FileUtils::CalVerificationStr3(const std::string& filePath) {
    auto start = std::chrono::steady_clock::now();
    Fd fd = OpenOrThrow(filePath, O_RDONLY);
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The 8 extra bytes make room for up to 7 carried over in front of a full chunk.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kFingerprintChunk + 8);
    std::uint64_t acc = 0;
    size_t leftover = 0;  // bytes at the front of the buffer that did not fill a word
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer.get() + leftover, kFingerprintChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("read", filePath);
        }
        if (n == 0) break;
        size_t have = leftover + static_cast<size_t>(n);
        acc ^= XorWords(buffer.get(), have / 8);
        leftover = have % 8;
        // Carrying the remainder to the front keeps every word starting at a multiple of 8 in the
        // file, so the result does not depend on how much each read returned. With fewer than 8
        // bytes in hand, source and destination are the same range, which memmove allows.
        std::memmove(buffer.get(), buffer.get() + (have - leftover), leftover);
    }
    CloseOrThrow(fd, filePath);
    std::array<std::uint8_t, 8> block{};
    XorInto(block, acc);
    // The last bytes go in at their own positions, as if the final word were filled up with zeros.
    for (size_t k = 0; k < leftover; ++k) block[k] ^= buffer[k];
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Debugger::Log("test CalVerificationStr3 zip finish!： {0}", false, seconds);
    return MD5Helper::GetMd5Hash(std::span<const std::uint8_t>(block));
}

// Gives -1 for a missing path, a folder or a failed query, so 0 always means an empty file.
std::int64_t FileUtils::GetFileSizeBytes(const std::string& path) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (!fs::exists(st) || fs::is_directory(st)) return -1;
    auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

// ---- script members: every operation but CheckDirectoryReadonly ----
// Byte arrays cross as binary-safe strings; filters and processors may be script functions.

namespace {

// A view without a copy: it is valid only while the string lives and stays unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Keeps a failed read (nullopt) apart from an empty file (an empty string).
std::optional<std::string> AsText(const std::optional<FileUtils::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

void FileUtils::Bind(engine::TypeBuilder<FileUtils>& b) {
    using F = const FilterFunc&;
    // Read and the other single functions are bound directly. ReadBytes and Write have overloads,
    // so lambdas choose one and convert between strings and bytes.
    b.StaticMethod("Read", &FileUtils::Read)
        .StaticMethod("ReadBytes", [](const std::string& f) { return AsText(ReadBytes(f)); })
        .StaticMethod("Write", [](const std::string& f, const std::string& bytes, int mode) {
            return Write(f, std::optional<std::span<const std::uint8_t>>(AsBytes(bytes)), mode);
        })
        .StaticMethod("WriteLog", [](const std::string& content, int typ) { return WriteLog(content, typ); })
        .StaticMethod("MakeSureDirExist", &FileUtils::MakeSureDirExist)
        .StaticMethod("CopyDirectory", [](const std::string& s, const std::string& d, F f, F p) { return CopyDirectory(s, d, f, p); },
                      {engine::Variant(), engine::Variant()})
        .StaticMethod("CopyFiles", [](const std::string& s, const std::string& d, F f, F p) { return CopyFiles(s, d, f, p); },
                      {engine::Variant(), engine::Variant()})
        .StaticMethod("MoveDirectory", [](const std::string& s, const std::string& d, F f, F p) { return MoveDirectory(s, d, f, p); },
                      {engine::Variant(), engine::Variant()})
        .StaticMethod("MoveFiles", [](const std::string& s, const std::string& d, F f, F p) { return MoveFiles(s, d, f, p); },
                      {engine::Variant(), engine::Variant()})
        .StaticMethod("RenameFiles", &FileUtils::RenameFiles)
        .StaticMethod("ClearDirectory", &FileUtils::ClearDirectory)
        .StaticMethod("FileExists", &FileUtils::FileExists)
        .StaticMethod("DirectoryExists", &FileUtils::DirectoryExists)
        .StaticMethod("IsDir", &FileUtils::IsDir)
        .StaticMethod("DeleteFile", &FileUtils::DeleteFile)
        .StaticMethod("RenameFile", &FileUtils::RenameFile)
        .StaticMethod("DeleteDirectory", &FileUtils::DeleteDirectory)
        .StaticMethod("GetAllFiles", &FileUtils::GetAllFiles)
        .StaticMethod("CalVerificationStr3", &FileUtils::CalVerificationStr3)
        .StaticMethod("GetFileSizeBytes", &FileUtils::GetFileSizeBytes)
        .StaticMethod("ReadResourcesText", &FileUtils::ReadResourcesText)
        .StaticMethod("ReadAssetText", &FileUtils::ReadAssetText)
        .StaticMethod("ReadAssetTextInPack", &FileUtils::ReadAssetTextInPack);
}

}  // namespace Com::Vossa::Framework::Utils
