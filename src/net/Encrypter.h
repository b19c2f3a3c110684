#pragma once
// RC4 as the game server speaks it: standard RC4 with no keystream dropped. Every frame body is
// ciphered from a fresh copy of the keyed state, so the keystream restarts for each frame, in both
// directions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// One keystream from a fresh copy of a state, applied across several pieces of one body.
class RC4Stream {
public:
    explicit RC4Stream(const RC4Box& box) : s_(box) {}
    void Apply(char* data, size_t size);

private:
    RC4Box s_;
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

// The state the receive path reads across threads: never changed in place, replaced whole.
using SharedRC4Box = std::shared_ptr<const RC4Box>;

}  // namespace Com::Vossa::Framework::Net
