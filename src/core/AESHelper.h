#pragma once
// Enciphers short texts with AES-128 (ECB, PKCS#7 padding) for developers testing a flow. The key
// is a setting of the build (VOSSA_AES_KEY, 16 characters).
#include <string>
#include <string_view>

namespace Com::Vossa::Framework::Utils {

class AESHelper {
public:
    static const std::string AES_AESKEY;
    static const std::string AES_SOORCE;

    // Base64 of the cipher text of data's UTF-8 bytes.
    static std::string Entrypt(std::string_view data);
    // The reverse; throws std::runtime_error for text that is not Base64, a wrong key or damage.
    static std::string Decrypt(std::string_view data);

    // The same with another 16-byte key.
    static std::string Entrypt(std::string_view data, std::string_view key);
    static std::string Decrypt(std::string_view data, std::string_view key);
};

}  // namespace Com::Vossa::Framework::Utils
