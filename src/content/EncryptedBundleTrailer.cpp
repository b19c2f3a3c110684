/*
 * Reads and writes the trailer that marks a bundle as enciphered. Read works backwards from the
 * end of the file, and Append writes the same fields forwards; neither touches the cipher text
 * itself.
 */
#include "content/EncryptedBundleTrailer.h"

#include <algorithm>
#include <stdexcept>

namespace Com::Vossa::Framework::Manager {

EncryptedBundleTrailer::Reading EncryptedBundleTrailer::Read(std::span<const std::uint8_t> file, std::string_view expectedName,
                                                             std::uint8_t nameXor) {
    Reading r;
    const std::size_t length = file.size();
    if (length < sizeof kEndMarker || !std::equal(std::begin(kEndMarker), std::end(kEndMarker), file.end() - sizeof kEndMarker))
        return r;  // Plain
    if (length < kFixedSize) {
        r.status = Status::TooShort;
        return r;
    }
    const std::size_t nameLength = file[length - kFixedSize];
    if (length - kFixedSize < nameLength) {
        r.status = Status::TooShort;
        return r;
    }
    // With 101 bytes and a 12-byte name, the length byte is at 92, the payload is 101 - 9 - 12 =
    // 80 bytes and the name fills 80 to 91.
    r.payloadLength = length - kFixedSize - nameLength;
    r.storedName.resize(nameLength);
    for (std::size_t i = 0; i < nameLength; ++i)
        r.storedName[i] = static_cast<char>(file[r.payloadLength + i] ^ nameXor);
    r.status = r.storedName == expectedName ? Status::Enciphered : Status::WrongName;
    return r;
}

void EncryptedBundleTrailer::Append(std::vector<std::uint8_t>& cipherText, std::string_view fileName, std::uint8_t nameXor) {
    // The length is stored in one byte. Checking it first leaves cipherText unchanged when this
    // throws.
    if (fileName.size() > 255) throw std::invalid_argument("an enciphered bundle's file name has at most 255 bytes");
    for (char c : fileName) cipherText.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ nameXor));
    cipherText.push_back(static_cast<std::uint8_t>(fileName.size()));
    cipherText.insert(cipherText.end(), std::begin(kEndMarker), std::end(kEndMarker));
}

}  // namespace Com::Vossa::Framework::Manager
