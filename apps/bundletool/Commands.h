#pragma once
// The bundle tool's commands. Each writes its output whole (a temporary file renamed over the
// target), reads it back and checks it, and throws ToolError with a one-line reason on failure.
#include <stdexcept>
#include <string>
#include <vector>

namespace bundletool {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// pack OUT INPUT...
void Pack(const std::string& out, const std::vector<std::string>& inputs);
// manifest OUT BUNDLE[=DEP,DEP...]...
void Manifest(const std::string& out, const std::vector<std::string>& bundles);
// encrypt IN OUT BUNDLEPATH
void Encrypt(const std::string& in, const std::string& out, const std::string& bundlePath);
// filelist OUT ROOT [PATH=FLAG...]
void FileList(const std::string& out, const std::string& root, const std::vector<std::string>& flags);
// filesign OUT (--text TEXT | --of FILE)
void FileSign(const std::string& out, const std::string& text);
std::string SignatureOf(const std::string& file);

// What app and update add to the file list: PATH=FLAG flags, and a signature text in place of
// the list's MD5 (empty: the MD5).
struct ListOptions {
    std::vector<std::string> flags;
    std::string sign;
};
// app APP [--out DIR]: the app's built-in content, as the engine reads it from StreamingAssets.
void PackApp(const std::string& app, const std::string& out, const ListOptions& list);
// update APP DIR: the same and APP/Update/, for a content server.
void PackUpdate(const std::string& app, const std::string& out, const ListOptions& list);

// zippack SOURCE DIR [--whole] [--tag T]: every file below SOURCE zipped into
// DIR/android/<pack>.zip with its fingerprint file "<fingerprint>,<size>" beside it.
struct ZipPackNames {
    std::string zip;
    std::string md5;
};
ZipPackNames ZipPackFiles(bool whole, const std::string& tag);
void ZipPack(const std::string& source, const std::string& dir, bool whole, const std::string& tag);

}  // namespace bundletool
