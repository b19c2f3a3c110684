/*
 * Turns text into AES cipher text written as Base64, and back. Both directions share Run, which
 * handles the whole input in one pass; Entrypt encodes Run's result, while Decrypt decodes first
 * and then calls Run. The overloads without a key pass on the one from the build settings.
 */
#include "core/AESHelper.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/Base64.h"

#ifndef VOSSA_AES_KEY
#error "VOSSA_AES_KEY comes from the build settings (cmake/Settings.cmake)"
#endif

namespace Com::Vossa::Framework::Utils {

const std::string AESHelper::AES_AESKEY = VOSSA_AES_KEY;
const std::string AESHelper::AES_SOORCE = "vossa!";

namespace {

using Context = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::vector<std::uint8_t> Run(bool encipher, std::string_view key, const std::uint8_t* in, size_t size) {
    // OpenSSL takes the key as a bare pointer and reads 16 bytes from it, so a shorter one must
    // stop here. Decrypt lets this invalid_argument through as well.
    if (key.size() != 16) throw std::invalid_argument("AESHelper: the key must be 16 bytes");
    Context ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encipher ? 1 : 0) != 1) {
        throw std::runtime_error("AESHelper: cannot set up the cipher");
    }
    // Padding adds 1 to 16 bytes: 5 bytes become 16, and 16 become 32. One spare block is
    // therefore enough.
    std::vector<std::uint8_t> out(size + 16);
    int n = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &last) != 1) {
        // When deciphering, Final checks the padding, so damaged input can fail there after Update
        // has succeeded.
        throw std::runtime_error("AESHelper: the cipher text does not decipher with this key");
    }
    out.resize(static_cast<size_t>(n + last));
    return out;
}

}  // namespace

std::string AESHelper::Entrypt(std::string_view data, std::string_view key) {
    const auto out = Run(true, key, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    return Base64::EncodeBytes(out);
}

std::string AESHelper::Decrypt(std::string_view data, std::string_view key) {
    std::vector<std::uint8_t> in;
    // Rethrown as runtime_error so that bad Base64 and bad cipher text reach the caller as the
    // same type.
    try {
        in = Base64::DecodeToBytes(data);
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(std::string("AESHelper: ") + e.what());
    }
    const auto out = Run(false, key, in.data(), in.size());
    return std::string(out.begin(), out.end());
}

std::string AESHelper::Entrypt(std::string_view data) { return Entrypt(data, AES_AESKEY); }
std::string AESHelper::Decrypt(std::string_view data) { return Decrypt(data, AES_AESKEY); }

}  // namespace Com::Vossa::Framework::Utils
