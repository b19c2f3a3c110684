#pragma once
// XYZ3DRotator: the XXTEA block cipher (Corrected Block TEA) for the scripts' own data. Rotate
// encrypts, Reversal decrypts. The key is fitted to 16 bytes (zero-padded or cut); the encrypted
// form carries the data's length in its last 32-bit word, so Reversal answers none when that word
// does not fit the data (most often: a wrong key).
#include <optional>
#include <string>
#include <string_view>

#include "net/NetEvent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Utils {

class XYZ3DRotator {
public:
    static std::string Encrypt(std::string_view data, std::string_view key);
    static std::optional<std::string> Decrypt(std::string_view data, std::string_view key);

    // The scripts' names; texts arrive as their UTF-8 bytes.
    static Net::LuaBytes Rotate(std::string_view data, std::string_view key);
    static std::optional<Net::LuaBytes> Reversal(std::string_view data, std::string_view key);

    static void Bind(engine::TypeBuilder<XYZ3DRotator>& b);
};

}  // namespace Com::Vossa::Framework::Utils
