#pragma once
// MD5 (RFC 1321) as 32 lowercase hexadecimal digits. Every call is an independent digest.
// Failures (a stream that cannot be read, the digest library refusing) throw std::runtime_error.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace Com::Vossa::Framework::Utils {

class MD5Helper {
public:
    static std::string GetMd5Hash(std::span<const std::uint8_t> bytes);
    // Over the text's UTF-8 bytes.
    static std::string GetMd5Hash(std::string_view text);
    // From the stream's current position to its end.
    static std::string GetMd5Hash(std::istream& stream);

    // Compared without regard to case.
    static bool VerifyMd5Hash(std::string_view text, std::string_view hash);
    static bool VerifyMd5Hash(std::span<const std::uint8_t> bytes, std::string_view hash);
};

}  // namespace Com::Vossa::Framework::Utils
