#pragma once
// HttpUploadingFile: a file to upload in a form field, with its bytes in memory.
#include <string>

namespace Com::Vossa::Framework::Net {

class HttpUploadingFile {
public:
    // Reads the whole file; std::runtime_error when it cannot be read. FileName is its last part.
    HttpUploadingFile(const std::string& filePath, std::string fieldName);
    HttpUploadingFile(std::string data, std::string fileName, std::string fieldName);

    std::string FileName;
    std::string FieldName;
    std::string Data;
};

}  // namespace Com::Vossa::Framework::Net
