#include "content/WebDownloadHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/Debugger.h"
#include "core/CompositeFormat.h"
#include "platform/engine/Console.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string Format(std::string_view form, std::initializer_list<std::string> args) {
    return Utils::CompositeFormat(form, std::span<const std::string>(args.begin(), args.size()));
}

// The folder's entry for a renamed file survives a power loss only once the folder is synced.
void SyncFolderOf(const std::string& path) {
    const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

bool Whole(long status) { return status == 200 || status == 206; }

}  // namespace

WebDownloadHandler::WebDownloadHandler(std::string save, std::string file)
    : engine::DownloadHandlerScript(kReceiveBufferBytes), savePath(Slashes(std::move(save))), filePath(Slashes(std::move(file))) {
    const fs::path folder = fs::path(TargetPath()).parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) throw DownloadIoError("Create Directory Failed!");
    const std::string temp = TempPath();
    fd_ = open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw DownloadIoError(std::error_code(errno, std::generic_category()).message() + ": " + temp);
    struct stat st {};
    if (fstat(fd_, &st) == 0) downedLength = st.st_size;
    resumedFrom_ = downedLength;
}

WebDownloadHandler::~WebDownloadHandler() { Close(); }

void WebDownloadHandler::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void WebDownloadHandler::OnDispose() { Close(); }

bool WebDownloadHandler::Restart() {
    if (ftruncate(fd_, 0) != 0) return false;
    Debugger::Log("WebDownloadHandler: the server sent the whole file, starting again: " + filePath);
    downedLength = 0;
    resumedFrom_ = 0;
    return true;
}

void WebDownloadHandler::ReceiveContentLength(std::uint64_t length) {
    if (Closed()) return;
    const long status = webRequest ? webRequest->responseCode() : 0;
    // An error page's length says nothing about the file.
    if (status >= 300) return;
    if (status == 200 && downedLength > 0 && !Restart()) return;
    lengthAnnounced_ = true;
    contentLength = static_cast<std::int64_t>(length) + downedLength;
    if (fileSizeCallback) fileSizeCallback(filePath, contentLength);
}

bool WebDownloadHandler::ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) {
    if (Closed()) return false;
    status_ = responseCode;
    if (webRequest && !webRequest->error().empty()) {
        Stop(Format("Receive Data Error!!! {0}, filePath:{1}", {webRequest->error(), filePath}), responseCode);
        return false;
    }
    if (chunk.empty()) {
        Stop(Format("Receive Data Null!!! filePath:{0}", {filePath}), responseCode);
        return false;
    }
    if (responseCode >= 300) {
        Stop(Format("responseCode:{0}, filePath:{1}", {std::to_string(responseCode), filePath}), responseCode);
        return false;
    }
    // Without an announced length the first chunk is where a 200 shows it ignored the Range.
    if (responseCode == 200 && resumedFrom_ > 0 && downedLength == resumedFrom_) {
        if (!Restart()) return WriteFailed(errno);
        if (lengthAnnounced_) contentLength -= resumedFrom_;
    }
    std::size_t written = 0;
    while (written < chunk.size()) {
        // At the file's own length: the temporary file is continued, never overwritten.
        const ssize_t n = pwrite(fd_, chunk.data() + written, chunk.size() - written, static_cast<off_t>(downedLength + static_cast<std::int64_t>(written)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return WriteFailed(n < 0 ? errno : ENOSPC);
        written += static_cast<std::size_t>(n);
    }
    downedLength += static_cast<std::int64_t>(chunk.size());
    if (downedLength > contentLength) contentLength = downedLength;
    if (progressCallback) progressCallback(filePath, static_cast<float>(static_cast<double>(downedLength) / static_cast<double>(contentLength)));
    return true;
}

bool WebDownloadHandler::WriteFailed(int error) {
    const std::string message = std::error_code(error, std::generic_category()).message();
    Debugger::LogWarning(message);
    Close();
    if (errorCallback) errorCallback(filePath, DownloadErrorCode::WriteFailed, message);
    return false;
}

void WebDownloadHandler::Stop(const std::string& message, long responseCode) {
    Debugger::LogWarning(message);
    Close();
    if (responseCode == 416) {
        std::error_code ec;
        if (contentLength == downedLength && downedLength > 0 && fs::exists(TempPath(), ec)) {
            Install();
            return;
        }
        fs::remove(TempPath(), ec);
    }
    Pause();
}

void WebDownloadHandler::Pause() {
    if (pauseCallback) pauseCallback(filePath);
}

void WebDownloadHandler::RequestFailed(const std::string& error) {
    if (Closed()) return;
    Stop(Format("Receive Data Error!!! {0}, filePath:{1}", {error, filePath}), webRequest ? webRequest->responseCode() : status_);
}

void WebDownloadHandler::CompleteContent() {
    // A stopped, failed or paused download's request may still end: its file stays partial.
    if (Closed()) return;
    {
        const long status = webRequest ? webRequest->responseCode() : status_;
        // An answer without a body (a bare 404 or 416) reaches here without a chunk.
        if (!Whole(status)) {
            Stop(Format("responseCode:{0}, filePath:{1}", {std::to_string(status), filePath}), status);
            return;
        }
        if (downedLength < contentLength) {
            Debugger::LogWarning(Format("Downloaded temp file is short!!! {0}: {1} of {2} bytes",
                                        {filePath, std::to_string(downedLength), std::to_string(contentLength)}));
            Close();
            Pause();
            return;
        }
        // The bytes are on the device before the name says the file is complete.
        fsync(fd_);
        Close();
    }
    Install();
}

void WebDownloadHandler::Install() {
    std::error_code ec;
    if (!fs::exists(TempPath(), ec)) {
        engine::Console::Write(engine::LogType::Warning, Format("WTF!!! Downloaded temp file not exist!!! {0}", {filePath}));
        Pause();
        return;
    }
    fs::remove(TargetPath(), ec);
    fs::rename(TempPath(), TargetPath(), ec);
    if (ec) {
        Debugger::LogWarning(ec.message());
        if (errorCallback) errorCallback(filePath, DownloadErrorCode::WriteFailed, ec.message());
        return;
    }
    SyncFolderOf(TargetPath());
    if (progressCallback) progressCallback(filePath, 1.0f);
    if (completeCallback) completeCallback(filePath);
}

void WebDownloadHandler::Bind(engine::TypeBuilder<WebDownloadHandler>& b) {
    using H = WebDownloadHandler;
    b.ReadOnly("SavePath", [](H& h) { return h.SavePath(); })
        .ReadOnly("FilePath", [](H& h) { return h.FilePath(); })
        .Property("ContentLength", &H::ContentLength, &H::SetContentLength)
        .ReadOnly("DownedLength", &H::DownedLength)
        .Method("RegisteReceiveTotalLengthBack", &H::RegisteReceiveTotalLengthBack)
        .Method("RegisteProgressBack", &H::RegisteProgressBack)
        .Method("RegisteErrorBack", &H::RegisteErrorBack)
        .Method("RegistePauseBack", &H::RegistePauseBack)
        .Method("RegisteCompleteBack", &H::RegisteCompleteBack)
        .Method("OnDispose", &H::OnDispose);
}

}  // namespace Com::Vossa::Framework::Manager
