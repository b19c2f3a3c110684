/*
 * Encrypts byte strings with XXTEA and turns them back. The text becomes little-endian 32-bit
 * words, Encrypt adds the byte count as a last word, the array is mixed in place, and the words go
 * out again as bytes. Decrypt runs the same path backwards and uses the recovered count both to
 * cut the zero padding and to judge whether the result makes sense. Rotate and Reversal only wrap
 * the two for scripts.
 */
#include "net/XYZ3DRotator.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

using Key = std::array<uint32_t, 4>;

uint32_t WordAt(std::string_view bytes, size_t byteIndex) {
    uint32_t w = 0;
    // The bound check allows a partial last word: its missing high bytes stay zero, so the bytes
    // 01 02 give 0x0201.
    for (size_t b = 0; b < 4 && byteIndex + b < bytes.size(); ++b)
        w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[byteIndex + b])) << (8 * b);
    return w;
}

std::vector<uint32_t> ToWords(std::string_view bytes) {
    std::vector<uint32_t> v((bytes.size() + 3) / 4);
    for (size_t i = 0; i < v.size(); ++i) v[i] = WordAt(bytes, 4 * i);
    return v;
}

Key FitKey(std::string_view key) {
    Key k{};
    const std::string_view used = key.substr(0, 16);
    for (size_t i = 0; i < 4; ++i) k[i] = WordAt(used, 4 * i);
    return k;
}

std::string ToBytes(const std::vector<uint32_t>& v, size_t count) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<char>(v[i / 4] >> (8 * (i % 4)));
    return out;
}

inline uint32_t Mx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void EncryptWords(std::vector<uint32_t>& v, const Key& k) {
    const size_t n = v.size();
    if (n < 2) return;
    // Short arrays get more passes: 3 words give 6 + 52 / 3 = 23, and from 53 words on it is 6.
    // DecryptWords must arrive at the same number.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0, z = v[n - 1], y;
    while (rounds-- > 0) {
        sum += kDelta;
        const uint32_t e = (sum >> 2) & 3;
        size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            // z carries the word just changed into the next step, while y is the neighbour this
            // pass has not reached yet; DecryptWords undoes exactly this order.
            z = v[p] += Mx(sum, y, z, p, e, k);
        }
        y = v[0];
        z = v[n - 1] += Mx(sum, y, z, p, e, k);
    }
}

void DecryptWords(std::vector<uint32_t>& v, const Key& k) {
    const size_t n = v.size();
    if (n < 2) return;
    const uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    // Starts at the sum encryption ended with, modulo 2^32, and steps back to zero, so the loop
    // runs rounds times.
    uint32_t sum = rounds * kDelta, y = v[0], z;
    while (sum != 0) {
        const uint32_t e = (sum >> 2) & 3;
        size_t p = n - 1;
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= Mx(sum, y, z, p, e, k);
        }
        z = v[n - 1];
        y = v[0] -= Mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

}  // namespace

std::string XYZ3DRotator::Encrypt(std::string_view data, std::string_view key) {
    if (data.empty()) return {};
    std::vector<uint32_t> v = ToWords(data);
    v.push_back(static_cast<uint32_t>(data.size()));
    EncryptWords(v, FitKey(key));
    return ToBytes(v, 4 * v.size());
}

std::optional<std::string> XYZ3DRotator::Decrypt(std::string_view data, std::string_view key) {
    if (data.empty()) return std::string();
    std::vector<uint32_t> v = ToWords(data);
    DecryptWords(v, FitKey(key));
    // The length word must point into the last data word: anything else is not our ciphertext.
    const int64_t m = static_cast<int32_t>(v.back());
    // The count may fall short of the data words by at most three padding bytes: 5 bytes encrypt
    // to 3 words, total is 12, and only counts from 5 to 8 pass.
    const int64_t total = 4 * static_cast<int64_t>(v.size());
    if (m < 0 || m < total - 7 || m > total - 4) return std::nullopt;
    return ToBytes(v, static_cast<size_t>(m));
}

Net::LuaBytes XYZ3DRotator::Rotate(std::string_view data, std::string_view key) {
    return Net::LuaBytes::FromBytes(Encrypt(data, key));
}

std::optional<Net::LuaBytes> XYZ3DRotator::Reversal(std::string_view data, std::string_view key) {
    auto plain = Decrypt(data, key);
    if (!plain) return std::nullopt;
    return Net::LuaBytes::FromBytes(std::move(*plain));
}

void XYZ3DRotator::Bind(engine::TypeBuilder<XYZ3DRotator>& b) {
    b.StaticMethod("Rotate", &XYZ3DRotator::Rotate).StaticMethod("Reversal", &XYZ3DRotator::Reversal);
}

}  // namespace Com::Vossa::Framework::Utils
