/*
 * Expands numbered placeholders in one left-to-right pass over the format, appending to a fresh
 * string and giving up with nullopt at the first malformed part. The strict parser does the work.
 * The lenient entry point wraps it and falls back to the raw text plus the arguments, so a line
 * with a bad format still shows its values. Neither keeps state between calls.
 */
#include "core/CompositeFormat.h"

#include <charconv>
#include <cstdlib>

namespace Com::Vossa::Framework::Utils {

namespace {

// The trimmed text must be one whole number: " 12 " gives 12, while "", "1x" and "+1" fail, since
// from_chars takes no plus sign.
bool ParseInt(std::string_view s, long& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::optional<std::string> TryCompositeFormat(std::string_view format, std::span<const std::string> args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view item = format.substr(i + 1, close - i - 1);
        // An opening brace inside an item, as in "{0{1}", means the first one was never closed.
        if (item.find('{') != std::string_view::npos) return std::nullopt;
        // A format specifier after ':' is accepted; values are already text.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) item = item.substr(0, colon);
        long width = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            if (!ParseInt(item.substr(comma + 1), width)) return std::nullopt;
            item = item.substr(0, comma);
        }
        long index = 0;
        if (!ParseInt(item, index) || index < 0 || static_cast<size_t>(index) >= args.size()) return std::nullopt;
        const std::string& value = args[static_cast<size_t>(index)];
        size_t pad = static_cast<size_t>(std::labs(width));
        // The width is a minimum, counted in bytes: with "abc", "{0,6}" puts three blanks in front
        // and "{0,-6}" three behind, while "{0,2}" leaves the value uncut.
        if (width > 0 && value.size() < pad) out.append(pad - value.size(), ' ');
        out += value;
        if (width < 0 && value.size() < pad) out.append(pad - value.size(), ' ');
        // The loop's own increment then steps past the closing brace.
        i = close;
    }
    return out;
}

std::string CompositeFormat(std::string_view format, std::span<const std::string> args) {
    if (auto formatted = TryCompositeFormat(format, args)) return std::move(*formatted);
    std::string out(format);
    for (const auto& a : args) {
        out.push_back(' ');
        out += a;
    }
    return out;
}

}  // namespace Com::Vossa::Framework::Utils
