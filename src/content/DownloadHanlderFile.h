#pragma once
// The pack flows' download handler: writes a response straight into one file and continues a
// partial file from its length (the request asks for the rest with "Range: bytes=<length>-").
//
// The answer is judged before a byte is written: a 206 whose Content-Range starts at the file's
// length appends; a 200 (a server that ignores Range) empties the file first; a 416 while the
// file already has the size the caller expects counts as complete; any other status writes
// nothing, so an error page never lands in the pack. A failed write closes the file and tells
// errorCallback; the request's owner acts on it once the request has ended, never from inside
// this handler. Main thread only, as the engine's events are.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/engine/DownloadHandler.h"

namespace engine {
class WebRequest;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

class DownloadHanlderFile : public engine::DownloadHandlerScript {
public:
    using CallbackError = std::function<void()>;

    // What the answer was taken for.
    enum class Answer { Unknown, Append, Restart, AlreadyComplete, Refused };

    // Opens (creating) the file for writing at its end; a file that cannot be opened fails every
    // write, as a full disk does.
    DownloadHanlderFile(std::size_t bufferBytes, std::string filePath);
    ~DownloadHanlderFile() override;

    // The request whose status and headers judge the answer; set before it is sent.
    void SetWebRequest(engine::WebRequest* request) { webRequest_ = request; }
    // The size the finished file has, when the caller knows it (a 416 then tells whether the
    // file is whole); -1 when unknown.
    void SetCompleteSize(std::int64_t size) { completeSize_ = size; }

    void ReceiveContentLength(std::uint64_t length) override;
    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;
    void CompleteContent() override;

    float progress() const;
    void Cancel();

    std::int64_t Expected() const { return expected; }
    void SetExpected(std::int64_t value) { expected = value; }
    std::int64_t DownedLength() const { return downedLength; }
    void RegisteErrorBack(CallbackError cb) { errorCallback = std::move(cb); }

    bool Canceled() const { return canceled; }
    bool WriteFailed() const { return writeFailed_; }
    Answer AnswerTakenFor() const { return answer_; }
    const std::string& FilePath() const { return path_; }

private:
    void Close();
    // Decides, once, from the request's status and Content-Range, what the body is.
    Answer Judge(long responseCode);
    bool FailWrite(const std::string& what);

    std::int64_t expected = 0;
    int fileStream = -1;
    bool canceled = false;
    std::int64_t downedLength = 0;
    std::int64_t initDownloadedLength = 0;
    CallbackError errorCallback;

    std::string path_;
    engine::WebRequest* webRequest_ = nullptr;
    std::int64_t completeSize_ = -1;
    Answer answer_ = Answer::Unknown;
    bool writeFailed_ = false;
};

}  // namespace Com::Vossa::Framework::Manager
