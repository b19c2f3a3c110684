#pragma once
// Download handlers: where a web request's response body goes (see WebRequest.h).
//
// Event rules. A handler hears its request only on the main thread, inside the frame loop's
// dispatcher phase, and in this order:
//   1. ReceiveContentLength(length): at most once, after the final response headers and before
//      the first chunk, and only when the server announced a length (Content-Length). The
//      request's responseCode() already holds the final status then.
//   2. ReceiveData(chunk, responseCode): every body chunk, in order, each with the final response
//      status (redirects that were followed never reach the handler). The bytes are valid only
//      during the call. Answering false refuses the rest: the request is aborted and ends with
//      Result::DataProcessingError, and the handler hears nothing more (no more chunks, no
//      completion).
//   3. CompleteContent(): once, after the last chunk, when the transfer ended without a transport
//      error (connection, time-out, low-speed stall, abort) and the handler never answered false.
//      A response of any status completes (a 404 page is a complete body); the status is the
//      request's to judge.
// A handler that keeps the bytes overrides ReceiveOwnedData instead of ReceiveData: the request
// hands it the chunk's buffer, which it may move away, so a large body is never copied again.
// A disposed request's handler hears nothing from then on. A handler serves one request.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Texture2D;
class DownloadHandler;

namespace detail {
void MarkHandlerDone(DownloadHandler& handler);
}

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    virtual void ReceiveContentLength(std::uint64_t length) {}
    virtual bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) { return true; }
    virtual bool ReceiveOwnedData(std::vector<std::uint8_t>& chunk, long responseCode) { return ReceiveData(chunk, responseCode); }
    virtual void CompleteContent() {}

    // Set by the request once CompleteContent has run.
    bool isDone() const { return done_; }

private:
    friend void detail::MarkHandlerDone(DownloadHandler&);
    bool done_ = false;
};

// The base of handlers that scripts and the framework write themselves. It keeps the receive buffer
// size its maker asked for; this engine joins chunks by its own rule (WebRequest.h) whatever it is.
class DownloadHandlerScript : public DownloadHandler {
public:
    DownloadHandlerScript() = default;
    explicit DownloadHandlerScript(std::size_t preallocatedBytes) : bufferBytes_(preallocatedBytes) {}
    std::size_t preallocatedBytes() const { return bufferBytes_; }

private:
    std::size_t bufferBytes_ = 0;
};

// Keeps the whole body in memory.
class DownloadHandlerBuffer : public DownloadHandler {
public:
    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;

    const std::vector<std::uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }

private:
    std::vector<std::uint8_t> data_;
};

// Keeps the body and decodes it as a PNG image once complete.
class DownloadHandlerTexture : public DownloadHandler {
public:
    DownloadHandlerTexture();
    ~DownloadHandlerTexture() override;

    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;
    void CompleteContent() override;

    const std::vector<std::uint8_t>& data() const { return data_; }
    // The decoded image after completion; null before, or when the body is no PNG (see error()).
    // The handler owns it.
    Texture2D* texture() const { return texture_.get(); }
    // Takes the image over; the handler keeps none afterwards.
    std::unique_ptr<Texture2D> TakeTexture();
    const std::string& error() const { return error_; }

private:
    std::vector<std::uint8_t> data_;
    std::unique_ptr<Texture2D> texture_;
    std::string error_;
};

}  // namespace engine
