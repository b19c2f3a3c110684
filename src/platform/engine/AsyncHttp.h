#pragma once
// AsyncHttp: the platform's asynchronous HTTP machinery. Send starts a transfer and returns at
// once; the transfer runs on one worker thread (libcurl's multi interface) and every event of it
// reaches its Handler on a completion thread, in order, one event at a time:
//
//   OnResponse   once, when the final answer's head has arrived (status below 400)
//   OnData       the body in pieces of at most kPieceBytes
//   OnEnd        once, last: success, or the failure and the stage it happened in
//
// A status of 400 or more ends the transfer as a failure of the Response stage without a body.
// URLs: http and https only; certificates and host names are verified (against caFile when set).
// Redirects are followed only when asked. Transfers to one server share at most
// MaxConnectionsPerServer() connections; the rest wait for one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AsyncHttp {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    static constexpr size_t kPieceBytes = 4096;

    struct Request {
        std::string method = "GET";  // "GET", "POST" or "HEAD"
        std::string url;
        Headers headers;  // sent as given, in order
        // POST only: the body, sent with its length (none or empty: an empty body).
        std::optional<std::string> body;
        long timeoutMs = 0;           // the whole transfer; 0: no limit
        long readWriteTimeoutMs = 0;  // no byte moving for this long; 0: no limit
        bool keepAlive = false;       // false: the connection closes after the answer
        bool followRedirects = false;
        // Cookies to send, as Netscape cookie-file lines.
        std::vector<std::string> cookieLines;
        std::string caFile;
    };

    struct Response {
        long status = 0;
        Headers headers;  // of the final answer, names as sent
        // The cookie store after the answer (those sent, updated by Set-Cookie), as cookie lines.
        std::vector<std::string> cookieLines;
    };

    enum class Stage { Start, Send, Response, Read };
    struct Failure {
        Stage stage;
        std::string text;
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void OnResponse(const Response& response) = 0;
        virtual void OnData(std::string_view piece) = 0;
        virtual void OnEnd(const std::optional<Failure>& failure) = 0;
    };

    // A transfer: Start sends it (only the first call counts).
    class Transfer {
    public:
        virtual ~Transfer() = default;
        virtual void Start() = 0;
    };

    // Make, then Start: a caller that keeps the handle where its handler reads it stores it first.
    static std::shared_ptr<Transfer> Make(Request request, std::shared_ptr<Handler> handler);
    static std::shared_ptr<Transfer> Send(Request request, std::shared_ptr<Handler> handler) {
        auto t = Make(std::move(request), std::move(handler));
        t->Start();
        return t;
    }

    static void SetMaxConnectionsPerServer(long count);
    static long MaxConnectionsPerServer();
};

}  // namespace engine
