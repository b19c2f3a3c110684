#pragma once
// RC4 as the game server speaks it: standard RC4 with no keystream dropped. Every frame body is
// ciphered from a fresh copy of the keyed state, so the keystream restarts for each frame, in both
// directions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Com::Vossa::Framework::Net {

using RC4Box = std::array<uint8_t, 256>;

class Encrypter {
public:
    // The initial state of a key; only its first 256 bytes matter. Throws std::invalid_argument
    // for an empty key.
    static RC4Box Init(std::string_view key);
    // A ciphered copy of value; both arguments stay as they are.
    static std::string Crypt(std::string_view value, const RC4Box& box);
    // Ciphers size bytes at data in place, from a fresh copy of box.
    static void CryptInPlace(char* data, size_t size, const RC4Box& box);
};

// out[n] = in[n] ^ keystream[n], eight bytes at a time; in and out may be the same bytes.
inline void XorKeystream(const char* in, const uint8_t* keystream, char* out, size_t size) {
    size_t n = 0;
    for (; n + 8 <= size; n += 8) {
        uint64_t a, b;
        std::memcpy(&a, in + n, 8);
        std::memcpy(&b, keystream + n, 8);
        a ^= b;
        std::memcpy(out + n, &a, 8);
    }
    for (; n < size; ++n) out[n] = static_cast<char>(static_cast<uint8_t>(in[n]) ^ keystream[n]);
}

// One keystream from a fresh copy of a state, applied across several pieces of one body.
class RC4Stream {
public:
    explicit RC4Stream(const RC4Box& box) : s_(box) {}
    void Apply(char* data, size_t size);
    // The next size bytes of keystream, written out rather than applied.
    void Generate(uint8_t* out, size_t size);
    void Discard(size_t size);

private:
    RC4Box s_;
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

// The keystream of one keyed state, kept. Every body starts from the same state, so every body
// meets the same keystream bytes: they are made once and grown, continued from the state saved
// at their end, when a longer body comes, up to `limit` bytes; past the limit a body's tail is
// made from a copy of the state saved there. Not shared between threads.
class RC4Keystream {
public:
    // Every plain frame body fits.
    static constexpr size_t kDefaultLimit = 64 * 1024;

    explicit RC4Keystream(const RC4Box& box, size_t limit = kDefaultLimit) : limit_(limit), next_(box) {}

    // out[n] = in[n] ^ keystream[offset + n] for n < size; in and out may be the same bytes.
    void Apply(const char* in, char* out, size_t size, size_t offset = 0) {
        // Inline for the usual body, which lies within what is kept.
        if (offset + size <= bytes_.size()) XorKeystream(in, bytes_.data() + offset, out, size);
        else ApplyPastKept(in, out, size, offset);
    }
    size_t cached() const { return bytes_.size(); }

private:
    void ApplyPastKept(const char* in, char* out, size_t size, size_t offset);
    void GrowTo(size_t size);

    size_t limit_;
    std::vector<uint8_t> bytes_;
    RC4Stream next_;  // the state after bytes_
};

// A keyed state as the network manager holds it: never changed in place, replaced whole.
using SharedRC4Box = std::shared_ptr<const RC4Box>;

}  // namespace Com::Vossa::Framework::Net
