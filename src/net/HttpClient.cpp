#include "net/HttpClient.h"

#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/GameConfig.h"
#include "net/HttpCookieLines.h"
#include "platform/engine/Curl.h"

namespace Com::Vossa::Framework::Net {

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";

using engine::curl::EqualsNoCase;
using engine::curl::Trim;

struct CurlHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle() {
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Only absolute http(s) URLs: a script URL must never reach file://, ftp:// or the like.
UrlParts CheckedUrl(const std::string& url) {
    UrlParts parts;
    CURLU* u = curl_url();
    const bool ok = u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    if (ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) parts.scheme = scheme;
    if (ok && curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) parts.host = host;
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    if (!ok) throw HttpError(HttpError::Kind::BadUrl, "malformed URL");
    if (!EqualsNoCase(parts.scheme, "http") && !EqualsNoCase(parts.scheme, "https"))
        throw HttpError(HttpError::Kind::BadUrl, "unsupported URL scheme '" + parts.scheme + "'");
    if (parts.host.empty()) throw HttpError(HttpError::Kind::BadUrl, "URL without a host");
    return parts;
}

struct Transfer {
    HttpClient* client = nullptr;
    const std::vector<HttpClient::StatusUpdateHandler>* handlers = nullptr;
    HttpResponse response;
    int64_t declaredLength = -1;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->response.body.append(data, n);
    if (!t->handlers->empty()) {
        StatusUpdateEventArgs args{static_cast<int64_t>(t->response.body.size()), t->declaredLength};
        for (const auto& h : *t->handlers) h(args);
    }
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new status line (after "100 Continue"): only the final answer's headers count.
        t->response.headers.clear();
        t->declaredLength = -1;
        return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string name = Trim(line.substr(0, colon));
    std::string value = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) t->declaredLength = std::strtoll(value.c_str(), nullptr, 10);
    t->response.headers.emplace_back(std::move(name), std::move(value));
    return n;
}

HttpError::Kind KindOf(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpError::Kind::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return HttpError::Kind::Certificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpError::Kind::BadUrl;
    default: return HttpError::Kind::Transport;
    }
}

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// Bytes that should be UTF-8, with each invalid byte replaced by U+FFFD.
void AppendValidUtf8(std::string& out, std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = len != 0 && i + len <= bytes.size();
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (ok) ok = !((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                       (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF);
        if (ok) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            AppendUtf8(out, kReplacement);
            ++i;
        }
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsUtf8Name(std::string_view name) { return EqualsNoCase(name, "utf-8") || EqualsNoCase(name, "utf8"); }

std::optional<std::string> Iconv(std::string_view bytes, std::string_view encoding) {
    if (encoding.empty()) return std::nullopt;
    if (IsUtf8Name(encoding)) {
        std::string out;
        AppendValidUtf8(out, bytes);
        return out;
    }
    iconv_t cd = iconv_open("UTF-8", std::string(encoding).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, o - buffer);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or cut-off sequence: one replacement character, then go on.
            AppendUtf8(out, kReplacement);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsNoCase(n, name)) return v;
    return {};
}

HttpClient::HttpClient() : HttpClient(std::string()) {}

HttpClient::HttpClient(std::string url) : HttpClient(std::move(url), nullptr, false) {}

HttpClient::HttpClient(std::string url, std::shared_ptr<HttpClientContext> context)
    : HttpClient(std::move(url), std::move(context), false) {}

HttpClient::HttpClient(std::string url, std::shared_ptr<HttpClientContext> context, bool keepContext)
    : keepContext_(keepContext),
      userAgent_(kUserAgent),
      context_(context ? std::move(context) : std::make_shared<HttpClientContext>()),
      url_(std::move(url)),
      timeoutSeconds_(GameConfig::httpTimeout) {
    engine::curl::GlobalInit();
}

void HttpClient::AddHeader(std::string name, std::string value) {
    extraHeaders_.emplace_back(std::move(name), std::move(value));
}

void HttpClient::Reset() {
    verb_ = HttpVerb::GET;
    postData_.reset();
    responseHeaders_.clear();
    startPoint_ = 0;
    endPoint_ = 0;
}

HttpResponse HttpClient::Perform() {
    responseHeaders_.clear();
    statusCode_ = 0;
    const UrlParts parts = CheckedUrl(url_);

    CurlHandle curl;
    if (!curl.h) throw HttpError(HttpError::Kind::Transport, "cannot create an HTTP handle");
    CURL* h = curl.h;
    Transfer t;
    t.client = this;
    t.handlers = &statusUpdate_;

    request_ = HttpRequestInfo{};
    request_.url = url_;
    auto header = [&](const std::string& name, const std::string& value) {
        // "Name:" alone would remove a header curl adds; "Name;" sends it empty.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl.headers = curl_slist_append(curl.headers, line.c_str());
        request_.headers.emplace_back(name, value);
    };

    char errorText[CURL_ERROR_SIZE] = {0};
    const long timeoutMs = static_cast<long>(timeoutSeconds_) * 1000L;
    engine::curl::ApplyCommon(h, url_.c_str(), {.protocols = "http,https",
                                  .followRedirects = false,
                                  .connectTimeoutMs = timeoutMs,
                                  .timeoutMs = timeoutMs,
                                  .errorBuffer = errorText,
                                  .caFile = caFile_.c_str()});
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);

    // A fresh cookie store holding only the context's cookies.
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    for (const HttpCookie& c : context_->Cookies())
        curl_easy_setopt(h, CURLOPT_COOKIELIST, CookieLine(c, parts.host).c_str());

    header("Accept-Language", defaultLanguage_);
    header("Accept", accept_);
    header("User-Agent", userAgent_);
    header("Connection", "close");
    if (!context_->Referer().empty()) header("Referer", context_->Referer());

    if (verb_ == HttpVerb::HEAD) {
        request_.method = "HEAD";
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (postData_ && !postData_->empty()) verb_ = HttpVerb::POST;
        if (verb_ == HttpVerb::POST) {
            request_.method = "POST";
            header("Content-Type", "application/x-www-form-urlencoded");
            // No "Expect: 100-continue" round trip before larger bodies.
            curl.headers = curl_slist_append(curl.headers, "Expect:");
            const std::string& body = postData_ ? *postData_ : std::string();
            curl_easy_setopt(h, CURLOPT_POST, 1L);
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
        } else {
            request_.method = "GET";
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        if (startPoint_ != 0) {
            std::string range = std::to_string(startPoint_) + "-";
            if (endPoint_ != 0) range += std::to_string(endPoint_);
            curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
            request_.headers.emplace_back("Range", "bytes=" + range);
        }
    }
    for (const auto& [name, value] : extraHeaders_) header(name, value);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        std::string message = errorText[0] ? errorText : curl_easy_strerror(code);
        throw HttpError(KindOf(code), message);
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.response.status);
    statusCode_ = t.response.status;
    responseHeaders_ = t.response.headers;

    if (keepContext_) {
        // The store after the answer: the cookies sent, updated by the answer's Set-Cookie lines.
        std::vector<HttpCookie> cookies;
        curl_slist* list = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
            for (curl_slist* n = list; n; n = n->next)
                if (auto c = ParseCookieLine(n->data)) cookies.push_back(std::move(*c));
            curl_slist_free_all(list);
        }
        context_->SetCookies(std::move(cookies));
        context_->SetReferer(url_);
    }
    return std::move(t.response);
}

std::string HttpClient::BodyOrThrow() {
    HttpResponse r = Perform();
    if (r.status >= 400)
        throw HttpError(HttpError::Kind::Status, "the server answered status " + std::to_string(r.status), r.status);
    return std::move(r.body);
}

std::string HttpClient::GetBytes() { return BodyOrThrow(); }

std::string HttpClient::GetString() {
    const std::string body = GetBytes();
    std::string contentType;
    for (const auto& [n, v] : responseHeaders_)
        if (EqualsNoCase(n, "Content-Type")) {
            contentType = v;
            break;
        }
    const std::string charset = CharsetOf(contentType, body);
    return UrlDecode(DecodeText(body, charset, defaultEncoding_));
}

std::string HttpClient::GetString(std::string_view encoding) {
    return DecodeText(GetBytes(), encoding, defaultEncoding_);
}

bool HttpClient::SaveAsFile(const std::string& fileName, FileExistsAction existsAction) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(fileName, ec);
    if (existsAction == FileExistsAction::Cancel && exists) return false;
    const std::string body = GetBytes();
    const auto mode = std::ios::binary | (existsAction == FileExistsAction::Append ? std::ios::app : std::ios::trunc);
    std::ofstream out(fileName, mode);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.close();
    if (!out) throw HttpError(HttpError::Kind::File, "cannot write " + fileName);
    return true;
}

std::string HttpClient::CharsetOf(std::string_view contentType, std::string_view body) {
    constexpr std::string_view key = "charset=";
    if (const size_t p = contentType.find(key); p != std::string_view::npos)
        return Trim(contentType.substr(p + key.size()));
    const size_t p = body.find(key);
    if (p == std::string_view::npos) return {};
    const size_t quote = body.find('"', p);
    if (quote == std::string_view::npos) return {};
    std::string name(body.substr(p + key.size(), quote + 1 - (p + key.size())));
    while (!name.empty() && (name.back() == '>' || name.back() == '"')) name.pop_back();
    return name;
}

std::string HttpClient::DecodeText(std::string_view bytes, std::string_view encoding, std::string_view fallback) {
    if (auto text = Iconv(bytes, encoding)) return *text;
    if (auto text = Iconv(bytes, fallback)) return *text;
    return *Iconv(bytes, "UTF-8");
}

std::string HttpClient::UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::string pendingBytes;      // %XX bytes, decoded together as UTF-8
    uint32_t pendingHigh = 0;      // a %u high surrogate waiting for its low half
    auto flushBytes = [&] {
        if (!pendingBytes.empty()) AppendValidUtf8(out, pendingBytes);
        pendingBytes.clear();
    };
    auto flushHigh = [&] {
        if (pendingHigh) AppendUtf8(out, kReplacement);
        pendingHigh = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '%' && i + 5 < text.size() && (text[i + 1] == 'u' || text[i + 1] == 'U') &&
            HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0 && HexValue(text[i + 4]) >= 0 &&
            HexValue(text[i + 5]) >= 0) {
            flushBytes();
            const uint32_t unit = (HexValue(text[i + 2]) << 12) | (HexValue(text[i + 3]) << 8) |
                                  (HexValue(text[i + 4]) << 4) | HexValue(text[i + 5]);
            if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh) {
                AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
            } else {
                flushHigh();
                if (unit >= 0xD800 && unit <= 0xDBFF) pendingHigh = unit;
                else if (unit >= 0xDC00 && unit <= 0xDFFF) AppendUtf8(out, kReplacement);
                else AppendUtf8(out, unit);
            }
            i += 6;
            continue;
        }
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            flushHigh();
            pendingBytes += static_cast<char>((HexValue(text[i + 1]) << 4) | HexValue(text[i + 2]));
            i += 3;
            continue;
        }
        flushBytes();
        flushHigh();
        out += c == '+' ? ' ' : c;
        ++i;
    }
    flushBytes();
    flushHigh();
    return out;
}

const char* HttpClient::DefaultUserAgent() { return kUserAgent; }

std::string HttpClient::UrlForLog(std::string_view url) {
    const size_t cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}

}  // namespace Com::Vossa::Framework::Net
