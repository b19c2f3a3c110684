#pragma once
// HttpClient: a blocking HTTP/HTTPS client over libcurl, one request at a time. It blocks its
// calling thread for the whole request, so run it on a worker; an instance is not shared between
// threads while a request runs (give every concurrent request its own client).
//
// Every request:
//  - takes http:// and https:// URLs only (anything else fails before a connection is made);
//  - follows no redirects: a 3xx answer is the answer, its own body is the result;
//  - sends "Connection: close" and never reuses a connection;
//  - has an overall time-out and a connect time-out of TimeoutSeconds() (GameConfig::httpTimeout
//    read when the client is made; set it explicitly when making the client off the main thread);
//  - verifies HTTPS server certificates and host names against the system's trust store;
//  - sends Accept-Language, Accept and User-Agent, the context's cookies (matched by domain and
//    path as a browser would) and its referer, and any headers added with AddHeader;
//  - is a POST with content type "application/x-www-form-urlencoded" when PostData holds a byte
//    (then Verb() becomes POST) or Verb() is POST; HEAD sends no body; otherwise a GET;
//  - asks for the byte range StartPoint()..EndPoint() when StartPoint() is not 0 (EndPoint() 0: to
//    the end).
//
// Results:
//  - Perform() answers status, headers and body and throws HttpError only when no HTTP answer came
//    (bad URL, name not found, refused, time-out, certificate rejected): for callers that read the
//    body of a 4xx/5xx answer themselves.
//  - GetBytes(), GetString(), SaveAsFile() also throw HttpError for a status of 400 or more.
//  - GetString() decodes the body by its charset (the Content-Type header's "charset=", else one
//    found in the body, else DefaultEncoding()) and then URL-decodes the text (%XX as UTF-8 bytes,
//    %uXXXX as a UTF-16 unit, '+' as a space). GetString(encoding) decodes only.
//  - With KeepContext() set, the answer's cookies and this URL (as referer) are stored into
//    Context(), so the next request made with that context sends them.
//
// Example (POST, read the answer even when its status is 4xx):
//     HttpClient client("https://api.example/login");
//     client.SetPostData("a=1&b=2");
//     client.AddHeader("X-Sign", sign);
//     HttpResponse r = client.Perform();   // r.status, r.body, r.Header("Content-Type")
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Com::Vossa::Framework::Net {

enum class HttpVerb { GET = 0, POST = 1, HEAD = 2 };
enum class FileExistsAction { Overwrite = 0, Append = 1, Cancel = 2 };

// One stored cookie with the scope its server gave it (an empty domain means the request's host).
struct HttpCookie {
    std::string name;
    std::string value;
    std::string domain;
    std::string path = "/";
    bool includeSubdomains = false;
    bool secure = false;
    int64_t expires = 0;  // Unix seconds; 0: a session cookie
    friend bool operator==(const HttpCookie&, const HttpCookie&) = default;
};

// Cookies and referer sent with each request of the clients that share the context. Share it
// between threads only when their requests do not overlap.
class HttpClientContext {
public:
    const std::vector<HttpCookie>& Cookies() const { return cookies_; }
    void SetCookies(std::vector<HttpCookie> cookies) { cookies_ = std::move(cookies); }
    const std::string& Referer() const { return referer_; }
    void SetReferer(std::string referer) { referer_ = std::move(referer); }

private:
    std::vector<HttpCookie> cookies_;
    std::string referer_;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;  // of the final answer, in order, names as sent
    std::string body;
    // The first header of that name (any case), or empty.
    std::string Header(std::string_view name) const;
};

// What was sent last: kept for diagnostics and tests.
struct HttpRequestInfo {
    std::string method;
    std::string url;
    HttpHeaders headers;
};

class HttpError : public std::runtime_error {
public:
    enum class Kind { BadUrl, Transport, Timeout, Certificate, Status, File };
    HttpError(Kind kind, std::string message, long status = 0)
        : std::runtime_error(std::move(message)), kind_(kind), status_(status) {}
    Kind kind() const { return kind_; }
    long status() const { return status_; }  // for Kind::Status

private:
    Kind kind_;
    long status_;
};

struct StatusUpdateEventArgs {
    int64_t bytesGot = 0;
    int64_t bytesTotal = -1;  // the declared content length, -1 when none
    int64_t BytesGot() const { return bytesGot; }
    int64_t BytesTotal() const { return bytesTotal; }
};

class HttpClient {
public:
    HttpClient();
    explicit HttpClient(std::string url);
    HttpClient(std::string url, std::shared_ptr<HttpClientContext> context);
    HttpClient(std::string url, std::shared_ptr<HttpClientContext> context, bool keepContext);

    bool KeepContext() const { return keepContext_; }
    void SetKeepContext(bool on) { keepContext_ = on; }
    const std::string& DefaultLanguage() const { return defaultLanguage_; }
    void SetDefaultLanguage(std::string v) { defaultLanguage_ = std::move(v); }
    // An encoding name as iconv knows it ("UTF-8", "GB2312", ...).
    const std::string& DefaultEncoding() const { return defaultEncoding_; }
    void SetDefaultEncoding(std::string v) { defaultEncoding_ = std::move(v); }
    const std::string& Accept() const { return accept_; }
    void SetAccept(std::string v) { accept_ = std::move(v); }
    const std::string& UserAgent() const { return userAgent_; }
    void SetUserAgent(std::string v) { userAgent_ = std::move(v); }
    HttpVerb Verb() const { return verb_; }
    void SetVerb(HttpVerb v) { verb_ = v; }
    const std::optional<std::string>& PostData() const { return postData_; }
    void SetPostData(std::optional<std::string> body) { postData_ = std::move(body); }
    const std::string& Url() const { return url_; }
    void SetUrl(std::string url) { url_ = std::move(url); }
    const std::shared_ptr<HttpClientContext>& Context() const { return context_; }
    void SetContext(std::shared_ptr<HttpClientContext> c) { context_ = c ? std::move(c) : std::make_shared<HttpClientContext>(); }
    int64_t StartPoint() const { return startPoint_; }
    void SetStartPoint(int64_t v) { startPoint_ = v; }
    int64_t EndPoint() const { return endPoint_; }
    void SetEndPoint(int64_t v) { endPoint_ = v; }
    int TimeoutSeconds() const { return timeoutSeconds_; }
    void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }
    // A trust store other than the system's (a PEM file); tests use it for their own CA.
    void SetCaFile(std::string path) { caFile_ = std::move(path); }

    // Extra request headers, sent in the order added.
    void AddHeader(std::string name, std::string value);
    void ClearHeaders() { extraHeaders_.clear(); }

    const HttpHeaders& ResponseHeaders() const { return responseHeaders_; }
    const HttpRequestInfo& Request() const { return request_; }
    long StatusCode() const { return statusCode_; }

    // Raised on the requesting thread after each body chunk arrives.
    using StatusUpdateHandler = std::function<void(const StatusUpdateEventArgs&)>;
    void OnStatusUpdate(StatusUpdateHandler handler) { statusUpdate_.push_back(std::move(handler)); }

    HttpResponse Perform();
    std::string GetBytes();
    std::string GetString();
    std::string GetString(std::string_view encoding);
    // Writes the body. Overwrite replaces the file's content; Append adds to it (creating it);
    // Cancel answers false, writing nothing, when the file exists.
    bool SaveAsFile(const std::string& fileName, FileExistsAction existsAction = FileExistsAction::Overwrite);
    // GET, no body, no response headers, no range.
    void Reset();

    // The charset rules of GetString, exposed for tests: the name, or empty when none is found.
    static std::string CharsetOf(std::string_view contentType, std::string_view body);
    // Decodes bytes in a named encoding to UTF-8; an empty or unknown name uses `fallback`.
    static std::string DecodeText(std::string_view bytes, std::string_view encoding, std::string_view fallback);
    // %XX as UTF-8 bytes, %uXXXX as a UTF-16 unit, '+' as a space; malformed sequences stay.
    static std::string UrlDecode(std::string_view text);
    // The User-Agent every client starts with: a fixed desktop-browser identity.
    static const char* DefaultUserAgent();
    // The URL without its query and fragment: for log lines (a query can carry tokens).
    static std::string UrlForLog(std::string_view url);

private:
    std::string BodyOrThrow();

    bool keepContext_ = false;
    std::string defaultLanguage_ = "zh-CN";
    std::string defaultEncoding_ = "UTF-8";
    std::string accept_ = "*/*";
    std::string userAgent_;
    HttpVerb verb_ = HttpVerb::POST;
    std::shared_ptr<HttpClientContext> context_;
    std::string url_;
    HttpHeaders responseHeaders_;
    int64_t startPoint_ = 0;
    int64_t endPoint_ = 0;
    std::optional<std::string> postData_;
    HttpRequestInfo request_;
    long statusCode_ = 0;
    int timeoutSeconds_ = 5;
    std::string caFile_;
    HttpHeaders extraHeaders_;
    std::vector<StatusUpdateHandler> statusUpdate_;
};

}  // namespace Com::Vossa::Framework::Net
