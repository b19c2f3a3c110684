// zippack: a zip pack and its fingerprint file, as the pack flows fetch them from
// "<base>android/".
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "core/FileUtils.h"

namespace bundletool {

namespace fs = std::filesystem;

namespace {

// Writes beside the target and renames, so a failed write leaves the old file as it was. Here
// rename is the throwing form, and its filesystem_error reaches main like a ToolError does.
void WriteWhole(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) throw ToolError("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

void Zip(const fs::path& source, const fs::path& out) {
    const fs::path temp = out.string() + ".part";
    // Clears what an interrupted run may have left; a missing file is no error.
    fs::remove(temp);
    int error = 0;
    zip_t* za = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) throw ToolError("cannot create " + temp.string());
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(source))
        if (e.is_regular_file()) files.push_back(e.path());
    // Fixes the order of the entries, which the directory walk leaves open.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const std::string name = file.lexically_relative(source).generic_string();
        // Offset 0 and length -1 take the whole file. libzip reads it when the archive is closed,
        // so the sources must stay in place until then.
        zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
        if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A successful add hands the source to the archive; only after a failed one is it
            // still ours to free.
            if (src) zip_source_free(src);
            const std::string why = zip_strerror(za);
            zip_discard(za);
            throw ToolError("cannot add " + name + ": " + why);
        }
    }
    if (zip_close(za) != 0) {
        // The message belongs to the archive, so it is copied before the discard. A failed close
        // leaves the archive open, hence the discard.
        const std::string why = zip_strerror(za);
        zip_discard(za);
        throw ToolError("cannot write " + temp.string() + ": " + why);
    }
    fs::rename(temp, out);
}

}  // namespace

// With whole false and the tag "en" the names are "small_android_en.zip" and
// "small_androidzip_en.md5".
ZipPackNames ZipPackFiles(bool whole, const std::string& tag) {
    const std::string stem = std::string(whole ? "" : "small_") + "android";
    const std::string suffix = tag.empty() ? "" : "_" + tag;
    return {stem + suffix + ".zip", stem + "zip" + suffix + ".md5"};
}

void ZipPack(const std::string& source, const std::string& dir, bool whole, const std::string& tag) {
    if (!fs::is_directory(source)) throw ToolError("zippack: no folder " + source);
    const fs::path folder = fs::path(dir) / "android";
    fs::create_directories(folder);
    const ZipPackNames names = ZipPackFiles(whole, tag);
    const fs::path pack = folder / names.zip;
    Zip(source, pack);
    const std::string fingerprint = Com::Vossa::Framework::Utils::FileUtils::CalVerificationStr3(pack.string());
    // Written after the pack is in place, because both the fingerprint and the size are taken from
    // the finished file.
    WriteWhole(folder / names.md5, fingerprint + "," + std::to_string(fs::file_size(pack)));
}

}  // namespace bundletool
