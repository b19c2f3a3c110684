#pragma once
// The libcurl set-up every HTTP road shares (the engine's web requests, the host's HTTP plugin,
// the framework's HttpClient), so that none of them forgets a safety option:
//
//   engine::curl::GlobalInit();               // before the first handle
//   CURL* easy = curl_easy_init();
//   engine::curl::ApplyCommon(easy, url, {.protocols = "http,https", .timeoutMs = 10000});
//
// ApplyCommon sets the URL, always verifies the peer's certificate and host name and keeps curl
// from using signals (the roads run on worker threads). A request that starts on https is never
// redirected off it: what was meant for a verified server (a login form, a token) must not go on
// to a plain-http one. What differs between roads is in EasyOptions; what only one road needs
// (headers, cookies, ranges, callbacks) stays with that road.
#include <curl/curl.h>

#include <string>
#include <string_view>

namespace engine::curl {

// curl_global_init, once per process however many threads ask.
void GlobalInit();

struct EasyOptions {
    // The schemes a URL may use, in curl's list form.
    const char* protocols = "http,https";
    // Redirects are followed only when asked: at most maxRedirects hops, each to one of
    // redirectProtocols; from an https URL, each to https only.
    bool followRedirects = false;
    const char* redirectProtocols = "http,https";
    long maxRedirects = 8;
    // 0 leaves curl's own limit: 300 s to connect, no overall limit.
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    // CURL_ERROR_SIZE bytes curl fills with a failure's text; may be null.
    char* errorBuffer = nullptr;
    // A trust store used instead of the system's; null or empty for the system's.
    const char* caFile = nullptr;
};

void ApplyCommon(CURL* easy, const char* url, const EasyOptions& options);

// Header lines as the roads read them: names compared in any case, values without the spaces,
// tabs and line end around them.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);

}  // namespace engine::curl
