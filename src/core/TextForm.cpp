#include "core/TextForm.h"

#include <charconv>
#include <cmath>

namespace Com::Vossa::Framework::Utils {

std::string NumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return std::to_string(value);
    std::string text(buf, end);
    // to_chars picks scientific form for large integral values; integers up to 2^53 read as digits.
    if (text.find('e') != std::string::npos && std::fabs(value) < 9007199254740992.0 && value == std::floor(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    return text;
}

}  // namespace Com::Vossa::Framework::Utils
