#pragma once
// The file-tree helpers every suite shares: whole files in and out, and temporary folders.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The whole file ("" when it cannot be read).
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Bytes SlurpBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes, making the file's folders.
inline void Put(const std::filesystem::path& p, std::string_view bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void Put(const std::filesystem::path& p, const Bytes& bytes) {
    Put(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Everything below root by relative path: "<dir>" for a folder, "-> target" for a link, and for a
// file what `describe` says of it (its content unless told otherwise).
inline std::map<std::string, std::string> Tree(
    const std::filesystem::path& root,
    const std::function<std::string(const std::filesystem::path&)>& describe = [](const std::filesystem::path& p) { return Slurp(p); }) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_symlink()) {
            out[rel] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            out[rel] = "<dir>";
        } else {
            out[rel] = describe(e.path());
        }
    }
    return out;
}

// A new empty folder "vossa-<tag>-XXXXXX" in the system's temporary folder; empty when none
// could be made. The caller removes it.
inline std::filesystem::path MakeTempFolder(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("vossa-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// A temporary folder removed with everything in it when this goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "test") : path_(MakeTempFolder(tag)) {}
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

// The smallest MP4 file the video player stand-in reads: an "ftyp" box and a "moov" box holding a
// version 0 movie header of that many seconds at a time scale of 1000.
inline std::string Mp4(double seconds) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    std::string mvhd = be32(0) + be32(0) + be32(0) + be32(1000) + be32(static_cast<std::uint32_t>(seconds * 1000 + 0.5));
    mvhd += std::string(80, '\0');
    const std::string mvhdBox = be32(static_cast<std::uint32_t>(8 + mvhd.size())) + "mvhd" + mvhd;
    const std::string moov = be32(static_cast<std::uint32_t>(8 + mvhdBox.size())) + "moov" + mvhdBox;
    return be32(16) + "ftypisom" + be32(0x200) + moov;
}

}  // namespace testsupport
