#pragma once
// HttpClientEx: the non-blocking counterpart of HttpClient. HttpRequest starts the request a
// RequestInfo describes and returns at once; the callback runs exactly once, on a completion
// thread (never the main thread: hand main-thread work over yourself), with
//   (0, the body as text)                  on success, decoded as HttpClient::GetString() does;
//   (StatusCode, the text read so far)     on a failure, after a warning line: StatusCode is -1
//                                          unless the answer had arrived (a status of 400 or
//                                          more arrives as a failure, so it is -1 too);
//   (-1, none)                             when the request could not be made at all.
// The warning names the URL without its query, never the body.
//
// A RequestInfo is the caller's until the callback: while its request runs, the client writes its
// Verb, ResponseHeaders and Context. RequestHeaders are sent with every request made from it;
// ResponseHeaders only ever receive the last answer's headers and are never sent, so a RequestInfo
// can be reused as it is.
//
//   HttpClientEx client;
//   auto info = std::make_shared<HttpClientEx::RequestInfo>("https://api.example/stats");
//   info->PostData = "a=1";
//   client.HttpRequest(info, [](int status, std::optional<std::string> text) { ... });
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/HttpClient.h"
#include "platform/engine/AsyncHttp.h"

class HttpClientEx {
public:
    enum class HttpVerb { GET = 0, POST = 1, HEAD = 2 };
    using HttpClientContext = Com::Vossa::Framework::Net::HttpClientContext;
    using Headers = Com::Vossa::Framework::Net::HttpHeaders;
    using Action = std::function<void(int status, std::optional<std::string> text)>;

    struct RequestInfo {
        explicit RequestInfo(std::string url);
        std::string Url;
        std::optional<std::string> PostData;
        int Timeout;  // milliseconds, the whole request and each read or write
        int MsgID = 0;
        bool KeepContext = false;
        bool KeepAlive = false;
        bool AllowAutoRedirect = false;
        std::string DefaultLanguage = "zh-CN";
        std::string DefaultEncoding = "UTF-8";
        HttpVerb Verb = HttpVerb::POST;
        std::string Accept = "*/*";
        std::string ContentType = "application/x-www-form-urlencoded";
        std::string UserAgent;
        Headers RequestHeaders;
        std::optional<Headers> ResponseHeaders;
        std::shared_ptr<HttpClientContext> Context;
        // A trust store other than the system's (a PEM file); tests use it for their own CA.
        std::string CaFile;
    };

    struct ResponseInfo {
        std::shared_ptr<HttpClientEx::RequestInfo> RequestInfo;
        int StatusCode = -1;
        HttpClientEx::Headers Headers;
    };

    // One request in flight.
    struct StateObject {
        HttpClientEx::ResponseInfo ResponseInfo;
        std::shared_ptr<engine::AsyncHttp::Transfer> Request;
        std::optional<engine::AsyncHttp::Response> Response;
        std::shared_ptr<engine::AsyncHttp::Transfer> ResponseStream;  // set while the body is read
        std::string Stream;
        std::array<char, engine::AsyncHttp::kPieceBytes> tempBuffer{};
        HttpClientEx::Action Action;
    };

    // Lets 100 connections per server run at once, process-wide.
    HttpClientEx();
    void HttpRequest(std::shared_ptr<RequestInfo> info, Action act);
};
