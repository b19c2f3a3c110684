#pragma once
// Writes one web request's body straight into "<savePath><filePath>.temp", continuing a partial
// file from its length (the request asks for the rest with a Range header), and renames the
// finished file over the target. It reports to five callbacks: size, progress, error, pause and
// completion. One handler serves one request; main thread only, as the engine's events are.
//
// The temporary file becomes the target only when the answer was 200 or 206 and every announced
// byte is in; a 200 to a request that resumed restarts the file from zero (the server sent all
// of it). Before the rename the file's bytes are synced, so a complete target never holds less
// than it was announced to. Network errors, empty chunks and error statuses pause; only a failed
// write reports an error (-3).
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/engine/DownloadHandler.h"

namespace engine {
template <class T>
class TypeBuilder;
class WebRequest;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

// The codes CallbackError receives.
struct DownloadErrorCode {
    static constexpr int Duplicate = -1;     // the path is active or queued already
    static constexpr int WriteFailed = -3;   // a file or directory write failed
    static constexpr int StartFailed = -4;   // any other failure while a download starts
};

// An input/output failure while a download starts (its directory or temporary file).
class DownloadIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WebDownloadHandler : public engine::DownloadHandlerScript {
public:
    using CallbackFileSize = std::function<void(const std::string& path, std::int64_t size)>;
    using CallbackProgress = std::function<void(const std::string& path, float progress)>;
    using CallbackError = std::function<void(const std::string& path, int32_t code, const std::string& message)>;
    using CallbackFile = std::function<void(const std::string& path)>;

    static constexpr std::size_t kReceiveBufferBytes = 204800;

    // Makes the target's directory (DownloadIoError "Create Directory Failed!" when it cannot) and
    // opens or creates the temporary file (DownloadIoError with the system's reason).
    WebDownloadHandler(std::string savePath, std::string filePath);
    ~WebDownloadHandler() override;

    engine::WebRequest* WebRequest() const { return webRequest; }
    void SetWebRequest(engine::WebRequest* request) { webRequest = request; }
    const std::string& SavePath() const { return savePath; }
    const std::string& FilePath() const { return filePath; }
    std::int64_t ContentLength() const { return contentLength; }
    void SetContentLength(std::int64_t length) { contentLength = length; }
    std::int64_t DownedLength() const { return downedLength; }
    std::string TempPath() const { return savePath + filePath + ".temp"; }
    std::string TargetPath() const { return savePath + filePath; }
    // Whether the temporary file is closed: completed, failed, paused or disposed.
    bool Closed() const { return fd_ < 0; }

    void RegisteReceiveTotalLengthBack(CallbackFileSize cb) { fileSizeCallback = std::move(cb); }
    void RegisteProgressBack(CallbackProgress cb) { progressCallback = std::move(cb); }
    void RegisteErrorBack(CallbackError cb) { errorCallback = std::move(cb); }
    void RegistePauseBack(CallbackFile cb) { pauseCallback = std::move(cb); }
    void RegisteCompleteBack(CallbackFile cb) { completeCallback = std::move(cb); }

    void ReceiveContentLength(std::uint64_t length) override;
    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;
    void CompleteContent() override;
    // Closes the temporary file when open.
    void OnDispose();
    // The request ended without this handler hearing its end (a transport failure before or
    // between chunks): pauses as a failed chunk would. Nothing once closed.
    void RequestFailed(const std::string& error);

    static void Bind(engine::TypeBuilder<WebDownloadHandler>& b);

private:
    void Close();
    // Logs, closes, and pauses; a 416 either completes a whole file or drops the partial one.
    void Stop(const std::string& message, long responseCode);
    // Empties the temporary file: the server sends the whole file again.
    bool Restart();
    // Renames the closed temporary file over the target and reports completion.
    void Install();
    void Pause();
    // Logs the system's reason, closes, reports -3; false, for ReceiveData to answer.
    bool WriteFailed(int error);

    engine::WebRequest* webRequest = nullptr;
    int fd_ = -1;  // the open TempDownloadFile
    std::string savePath;
    std::string filePath;
    std::int64_t contentLength = 0;
    std::int64_t downedLength = 0;
    CallbackFileSize fileSizeCallback;
    CallbackProgress progressCallback;
    CallbackError errorCallback;
    CallbackFile pauseCallback;
    CallbackFile completeCallback;

    // The length of the temporary file when this request began: what the Range header asked past.
    std::int64_t resumedFrom_ = 0;
    long status_ = 0;
    bool lengthAnnounced_ = false;
};

}  // namespace Com::Vossa::Framework::Manager
