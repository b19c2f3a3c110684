/*
 * Finds places in JSON by scanning the raw text, since a parsed document no longer knows its
 * offsets. The parse check and the member search each arrive at a byte offset, which LineAndColumn
 * turns into the words of a message.
 */
#include "platform/engine/JsonText.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace engine {

std::string LineAndColumn(std::string_view text, std::size_t offset) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string JsonParseFailure(std::string_view text) {
    try {
        const auto parsed = nlohmann::json::parse(text);
        (void)parsed;
        return {};
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text repeats the place; keep only the reason after it.
        std::string reason = e.what();
        if (const auto colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
        // The library counts bytes from 1, with 0 for no position.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        return LineAndColumn(text, at) + ": " + reason;
    }
}

std::string JsonMemberPlace(std::string_view text, std::string_view key, std::string_view value, int n) {
    const std::string quotedKey = "\"" + std::string(key) + "\"";
    const std::string quotedValue = "\"" + std::string(value) + "\"";
    for (std::size_t from = 0; (from = text.find(quotedKey, from)) != std::string_view::npos; from += quotedKey.size()) {
        std::size_t i = from + quotedKey.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        // Without a colon the match is a string value, not a key.
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (text.substr(i, quotedValue.size()) != quotedValue) continue;
        if (n-- == 0) return LineAndColumn(text, i);
    }
    return {};
}

}  // namespace engine
