/*
 * Builds the in-memory record of one upload, either by reading a file from disk or by taking over
 * bytes the caller already has.
 */
#include "net/HttpUploadingFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Com::Vossa::Framework::Net {

HttpUploadingFile::HttpUploadingFile(const std::string& filePath, std::string fieldName)
    : FileName(std::filesystem::path(filePath).filename().string()), FieldName(std::move(fieldName)) {
    // Binary mode keeps the bytes as they are on disk; text mode would translate line ends on some
    // platforms.
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the file to upload: " + filePath);
    Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read the file to upload: " + filePath);
}

HttpUploadingFile::HttpUploadingFile(std::string data, std::string fileName, std::string fieldName)
    : FileName(std::move(fileName)), FieldName(std::move(fieldName)), Data(std::move(data)) {}

}  // namespace Com::Vossa::Framework::Net
