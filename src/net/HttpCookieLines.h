#pragma once
// Cookies as Netscape cookie-file lines, the form curl's cookie engine reads and reports: what the
// blocking and the asynchronous clients hand to curl and read back from it.
#include <optional>
#include <string>
#include <string_view>

#include "net/HttpClient.h"

namespace Com::Vossa::Framework::Net {

// An empty cookie domain stands for the request's host.
std::string CookieLine(const HttpCookie& c, const std::string& requestHost);
std::optional<HttpCookie> ParseCookieLine(std::string_view line);

}  // namespace Com::Vossa::Framework::Net
