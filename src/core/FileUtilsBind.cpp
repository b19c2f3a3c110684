// What the scripts see of FileUtils: every operation but CheckDirectoryReadonly. Byte arrays cross
// as binary-safe strings; filters and processors may be script functions.
#include "core/FileUtils.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

namespace {

std::span<const std::uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::optional<std::string> AsText(const std::optional<FileUtils::Bytes>& bytes) {
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

void FileUtils::Bind(engine::TypeBuilder<FileUtils>& b) {
    using F = const FilterFunc&;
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

VOSSA_REGISTER_TYPE(FileUtils, "Com.Vossa.Framework.Utils.FileUtils");

}  // namespace Com::Vossa::Framework::Utils
