#include "core/Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace Com::Vossa::Framework::Utils {

namespace {

// EVP's block calls take int lengths; large inputs go through in pieces of whole groups.
constexpr size_t kEncodePiece = 3 * 256 * 1024;
constexpr size_t kDecodePiece = 4 * 256 * 1024;

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string EncodeRaw(const unsigned char* data, size_t size) {
    std::string out;
    out.resize((size + 2) / 3 * 4);
    size_t written = 0;
    for (size_t pos = 0; pos < size; pos += kEncodePiece) {
        size_t n = std::min(kEncodePiece, size - pos);
        written += static_cast<size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()) + written, data + pos, static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

// EVP_DecodeBlock skips surrounding white space and keeps padding as zero bytes, so the text is
// checked here first: whole groups of four, alphabet characters, at most two "=" at the very end.
size_t CheckedPadding(std::string_view text) {
    if (text.size() % 4 != 0) throw std::invalid_argument("Base64 text length is not a multiple of 4");
    size_t pad = 0;
    while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i < text.size() - pad; ++i) {
        if (!IsAlphabet(text[i])) throw std::invalid_argument("Base64 text holds a character outside the alphabet");
    }
    return pad;
}

}  // namespace

std::string Base64::Encode(std::string_view content) {
    return EncodeRaw(reinterpret_cast<const unsigned char*>(content.data()), content.size());
}

std::string Base64::EncodeBytes(std::span<const std::uint8_t> bytes) { return EncodeRaw(bytes.data(), bytes.size()); }

std::vector<std::uint8_t> Base64::DecodeToBytes(std::string_view content) {
    size_t pad = CheckedPadding(content);
    std::vector<std::uint8_t> out(content.size() / 4 * 3);
    size_t written = 0;
    for (size_t pos = 0; pos < content.size(); pos += kDecodePiece) {
        size_t n = std::min(kDecodePiece, content.size() - pos);
        int got = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(content.data()) + pos,
                                  static_cast<int>(n));
        if (got < 0) throw std::invalid_argument("Base64 text does not decode");
        written += static_cast<size_t>(got);
    }
    out.resize(written - pad);
    return out;
}

std::string Base64::Decode(std::string_view content) {
    std::vector<std::uint8_t> bytes = DecodeToBytes(content);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace Com::Vossa::Framework::Utils
