#pragma once
// The engine's web requests: HTTP(S) GETs run by one worker thread (libcurl's multi interface)
// and handed to the main thread.
//
//   auto request = engine::WebRequest::Get(url);
//   request->set_timeout(10);
//   request->SendWebRequest();
//   co_await engine::WaitUntil{[&] { return request->isDone(); }};
//   if (!request->error().empty()) ...            // transport failure
//   else if (request->responseCode() >= 300) ... // the server's answer
//   auto* body = static_cast<engine::DownloadHandlerBuffer*>(request->downloadHandler());
//
// Threads: create, configure, send, read, abort and dispose on the main thread. The transfer runs
// on the worker; every event (the content length, each body chunk, the end) reaches the request's
// download handler in the dispatcher phase of a later frame, by the rules in DownloadHandler.h.
// A request's state (isDone, result, responseCode, ...) changes only there, so within one frame
// it reads the same wherever it is read. Delivery needs frames: a request sent while no frames
// run completes when they run again. A request belongs to one engine run (Engine::Reset drops
// undelivered events).
//
// Flow control: when a handler falls more than a few MiB behind, the worker pauses that transfer
// until the main thread has taken the queued chunks, so a slow frame rate never makes the
// process hold a whole large body in memory.
//
// URLs: http, https and file (unless turned off); redirects are followed between http and https
// only (at most 8), and from an https URL to https only. HTTPS certificates and host names are
// verified against the system's trust store, or the one set_caFile names.
//
// Results:
//   Success              the transfer completed and the status is below 400
//   ProtocolError        the transfer completed with a status of 400 or more (the body was
//                        delivered and completed like any other)
//   ConnectionError      a transport failure: bad URL, name not found, refused, reset, time-out,
//                        low-speed stall, a body past the size limit, or Abort; error() says which
//   DataProcessingError  the download handler answered false
// error() is empty for Success and ProtocolError.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/DownloadHandler.h"

namespace engine {

namespace detail {
struct Transfer;
}

class WebRequest {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::unique_ptr<WebRequest> Get(std::string url);
    explicit WebRequest(std::string url);
    // Disposes.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const;

    // --- before SendWebRequest ---
    void SetRequestHeader(const std::string& name, const std::string& value);
    // The whole request in seconds; 0 (the default) waits without limit.
    int timeout() const;
    void set_timeout(int seconds);
    // Seconds to get a connection; 0 (the default) leaves curl's own limit.
    void set_connectTimeout(int seconds);
    // Ends the transfer with a transport error once the body grows past this many bytes; 0 (the
    // default) takes any size.
    void set_maxBodyBytes(std::uint64_t bytes);
    // Whether file URLs are read (the default); callers fetching what a script named turn it off.
    void set_allowFileUrls(bool allow);
    // Ends the transfer with a transport error once fewer than bytesPerSecond arrive over
    // `seconds` in a row (a stalled server). 0 seconds turns it off (the default).
    void SetLowSpeedTimeout(int seconds, long bytesPerSecond = 1);
    // A PEM trust store used instead of the system's; empty (the default) for the system's.
    void set_caFile(std::string path);
    // Where the body goes; a DownloadHandlerBuffer unless set.
    void set_downloadHandler(std::shared_ptr<DownloadHandler> handler);
    DownloadHandler* downloadHandler() const;

    // Starts the transfer; only the first call counts.
    void SendWebRequest();

    // --- state, as of this frame ---
    bool isDone() const;
    Result result() const;
    const std::string& error() const;
    // The final response's status; 0 before the headers (and for file URLs).
    long responseCode() const;
    std::uint64_t downloadedBytes() const;
    // A header of the final response (the name in any case); empty before the headers arrive
    // and when the response has none. Known by the time the handler hears its first event.
    std::string GetResponseHeader(std::string_view name) const;
    // 0 to 1 by the announced length; 0 while no length is known, 1 once done.
    float downloadProgress() const;

    // Stops the transfer: it ends as a ConnectionError ("Request aborted") in a later frame, and
    // the handler hears nothing more. Nothing when done already.
    void Abort();
    // Aborts when running and releases the handler; the request says and delivers nothing more.
    void Dispose();
    bool disposed() const;

private:
    std::shared_ptr<detail::Transfer> transfer_;
};

}  // namespace engine
