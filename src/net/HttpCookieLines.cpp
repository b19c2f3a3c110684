#include "net/HttpCookieLines.h"

#include <cstdlib>
#include <vector>

namespace Com::Vossa::Framework::Net {

std::string CookieLine(const HttpCookie& c, const std::string& requestHost) {
    std::string domain = c.domain.empty() ? requestHost : c.domain;
    if (c.includeSubdomains && !domain.empty() && domain[0] != '.') domain = "." + domain;
    return domain + "\t" + (c.includeSubdomains ? "TRUE" : "FALSE") + "\t" + (c.path.empty() ? "/" : c.path) + "\t" +
           (c.secure ? "TRUE" : "FALSE") + "\t" + std::to_string(c.expires) + "\t" + c.name + "\t" + c.value;
}

std::optional<HttpCookie> ParseCookieLine(std::string_view line) {
    constexpr std::string_view httpOnly = "#HttpOnly_";
    if (line.starts_with(httpOnly)) line.remove_prefix(httpOnly.size());
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == '\t') {
            f.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    if (f.size() < 7) return std::nullopt;
    HttpCookie c;
    c.domain = f[0];
    c.includeSubdomains = f[1] == "TRUE";
    if (c.includeSubdomains && c.domain.starts_with('.')) c.domain.erase(0, 1);
    c.path = f[2];
    c.secure = f[3] == "TRUE";
    c.expires = std::strtoll(f[4].c_str(), nullptr, 10);
    c.name = f[5];
    c.value = f[6];
    return c;
}

}  // namespace Com::Vossa::Framework::Net
