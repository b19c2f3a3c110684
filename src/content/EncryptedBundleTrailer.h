#pragma once
// The enciphered form of a bundle file (L is the file length, N the stored name's length):
//
//   [0, L-N-9)     the plain bundle file enciphered with Blowfish CBC (mylib), zero-padded to 8 bytes
//   [L-N-9, L-9)   the bundle's file name (the file name part of its lower-case bundle path), UTF-8,
//                  each byte XORed with the build's name constant
//   L-9            N, 0 to 255
//   [L-8, L)       end marker FE 35 23 75 30 4A 74 5E
//
// Script bundles ("lua/...") use the script key, the other enciphered families the general key.
// Reading checks every bound before it looks at a byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Com::Vossa::Framework::Manager {

class EncryptedBundleTrailer {
public:
    static constexpr std::uint8_t kEndMarker[8] = {0xFE, 0x35, 0x23, 0x75, 0x30, 0x4A, 0x74, 0x5E};
    static constexpr std::size_t kFixedSize = 9;  // the name length byte and the end marker

    enum class Status {
        Plain,       // no end marker: an ordinary bundle file
        Enciphered,  // payload() is the cipher text, the stored name matched
        WrongName,   // a trailer whose stored name is not the expected one
        TooShort,    // an end marker, but the file cannot hold the name it announces
    };

    struct Reading {
        Status status = Status::Plain;
        std::string storedName;          // Enciphered and WrongName
        std::size_t payloadLength = 0;   // Enciphered and WrongName: L - N - 9
    };

    // expectedName is compared exactly (case-sensitive) with the stored name.
    static Reading Read(std::span<const std::uint8_t> file, std::string_view expectedName, std::uint8_t nameXor);

    // The trailer for a file name (at most 255 bytes; longer throws std::invalid_argument),
    // appended to the cipher text.
    static void Append(std::vector<std::uint8_t>& cipherText, std::string_view fileName, std::uint8_t nameXor);
};

}  // namespace Com::Vossa::Framework::Manager
