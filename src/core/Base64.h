#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks). Text that is not Base64 makes
// Decode and DecodeToBytes throw std::invalid_argument.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Com::Vossa::Framework::Utils {

class Base64 {
public:
    // Of the text's UTF-8 bytes.
    static std::string Encode(std::string_view content);
    static std::string EncodeBytes(std::span<const std::uint8_t> bytes);
    // The decoded bytes as UTF-8 text.
    static std::string Decode(std::string_view content);
    static std::vector<std::uint8_t> DecodeToBytes(std::string_view content);
};

}  // namespace Com::Vossa::Framework::Utils
