/*
 * Reads one whole file out of a package that is either a folder or a zip archive. ReadPackageFile
 * checks the name first, then picks the reader by what the package path is on disk. Failures go
 * through one helper that stores a reason, if the caller wants it, and returns nothing.
 */
#include "platform/host/Package.h"

#include <fstream>
#include <memory>
#include <sstream>

#include <zip.h>

namespace host {

bool IsPackageName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= lets a trailing slash be seen: in "a/" the second pass starts at 2, the size, finds
    // an empty part and refuses the name. "a/b" passes, with start ending at 4.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {

std::optional<std::string> Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
}

std::optional<std::string> ReadFromFolder(const std::filesystem::path& folder, std::string_view name, std::string* why) {
    const std::filesystem::path file = folder / std::filesystem::path(std::string(name));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail(why, "no such file in the package");
    // A link inside the package must not lead out of it.
    const auto realFolder = std::filesystem::weakly_canonical(folder, ec);
    const auto realFile = std::filesystem::weakly_canonical(file, ec);
    if (ec) return Fail(why, "cannot resolve the file");
    auto rel = realFile.lexically_relative(realFolder);
    // With links resolved, a file inside gives a path such as "img/a.png", while one elsewhere
    // begins with "..". An empty result means that no relative path exists.
    if (rel.empty() || *rel.begin() == "..") return Fail(why, "the file lies outside the package");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    // An empty file sets the fail bit on out, not on in, so it is returned as empty text; a failed
    // open shows on in.
    out << in.rdbuf();
    if (!in && !in.eof()) return Fail(why, "cannot read the file");
    return std::move(out).str();
}

struct ArchiveCloser {
    // Discarding closes the archive without trying to write anything back, which suits a read-only
    // open.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::optional<std::string> ReadFromArchive(const std::filesystem::path& archive, std::string_view name, std::string* why) {
    int err = 0;
    std::unique_ptr<zip_t, ArchiveCloser> zip(zip_open(archive.c_str(), ZIP_RDONLY, &err));
    if (!zip) return Fail(why, "cannot open the package archive");
    const std::string entryName = "assets/" + std::string(name);
    // The name "a.txt" is looked up as "assets/a.txt", with exact case since no flags are given.
    const zip_int64_t index = zip_name_locate(zip.get(), entryName.c_str(), 0);
    if (index < 0) return Fail(why, "no such file in the package");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(index), 0, &st) != 0) return Fail(why, "cannot read the entry");
    // Declared after zip, so it is destroyed first, while the archive it reads from is still open.
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) return Fail(why, "cannot read the entry");
    std::string data;
    if (st.valid & ZIP_STAT_SIZE) data.reserve(static_cast<size_t>(st.size));
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
        if (n < 0) return Fail(why, "the entry is damaged");
        // Zero marks the end of the entry; a negative count is an error, and the part read so far
        // is dropped.
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

}  // namespace

std::optional<std::string> ReadPackageFile(const std::filesystem::path& package, std::string_view name, std::string* why) {
    if (!IsPackageName(name)) return Fail(why, "the name leaves the package");
    std::error_code ec;
    if (std::filesystem::is_directory(package, ec)) return ReadFromFolder(package, name, why);
    if (std::filesystem::is_regular_file(package, ec)) return ReadFromArchive(package, name, why);
    return Fail(why, "the package is missing");
}

}  // namespace host
