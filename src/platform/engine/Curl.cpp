#include "platform/engine/Curl.h"

#include <cctype>
#include <mutex>
#include <string_view>

namespace engine::curl {

void GlobalInit() {
    // curl_global_init itself is not thread-safe; roads start on different threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

// curl reads the scheme in any case.
bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view https = "https:";
    if (url.size() < https.size()) return false;
    for (size_t i = 0; i < https.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != https[i]) return false;
    return true;
}

}  // namespace

void ApplyCommon(CURL* easy, const char* url, const EasyOptions& o) {
    curl_easy_setopt(easy, CURLOPT_URL, url);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, o.protocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, o.followRedirects ? 1L : 0L);
    if (o.followRedirects) {
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(url) ? "https" : o.redirectProtocols);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (o.caFile && *o.caFile) curl_easy_setopt(easy, CURLOPT_CAINFO, o.caFile);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (o.connectTimeoutMs > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    if (o.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.timeoutMs);
    if (o.errorBuffer) {
        o.errorBuffer[0] = '\0';
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, o.errorBuffer);
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace engine::curl
