// The derivation and cipher that mylib.h describes, over OpenSSL's libcrypto.
#define OPENSSL_SUPPRESS_DEPRECATED  // the BF_* block calls; Blowfish lives in the legacy EVP provider
#include "mylib.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstring>

#ifndef MYLIB_BLOWFISH_IV
#error "MYLIB_BLOWFISH_IV (16 hexadecimal digits) comes from the build settings"
#endif

namespace {

constexpr size_t kMaxKeyBytes = 56;

constexpr int HexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

constexpr std::array<unsigned char, 8> ParseIv(const char (&hex)[17]) {
    std::array<unsigned char, 8> iv{};
    for (size_t i = 0; i < 8; ++i) iv[i] = static_cast<unsigned char>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
    return iv;
}

constexpr bool IsHex16(const char (&hex)[17]) {
    for (size_t i = 0; i < 16; ++i) {
        if (HexValue(hex[i]) < 0) return false;
    }
    return true;
}

static_assert(IsHex16(MYLIB_BLOWFISH_IV), "MYLIB_BLOWFISH_IV must be 16 hexadecimal digits");
constexpr std::array<unsigned char, 8> kIv = ParseIv(MYLIB_BLOWFISH_IV);

void LittleEndian32(uint32_t v, unsigned char out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool SetKey(BF_KEY* schedule, const uint8_t* key, uint32_t keyLen) {
    if (keyLen == 0) return false;
    if (keyLen <= kMaxKeyBytes) {
        BF_set_key(schedule, static_cast<int>(keyLen), key);
        return true;
    }
    std::array<unsigned char, kMaxKeyBytes> folded{};
    for (uint32_t i = 0; i < keyLen; ++i) folded[i % kMaxKeyBytes] ^= key[i];
    BF_set_key(schedule, static_cast<int>(folded.size()), folded.data());
    OPENSSL_cleanse(folded.data(), folded.size());
    return true;
}

void Blowfish(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t n, int32_t mode, int enc) {
    if (n == 0) return;
    BF_KEY schedule;
    if (!SetKey(&schedule, key, keyLen) || mode < 0 || mode > 2) {
        std::memset(out, 0, n);
        return;
    }
    std::array<unsigned char, 8> iv = kIv;
    const uint32_t whole = n - n % 8;
    switch (mode) {
        case 0:
            for (uint32_t i = 0; i < whole; i += 8) BF_ecb_encrypt(in + i, out + i, &schedule, enc);
            break;
        case 1:
            BF_cbc_encrypt(in, out, static_cast<long>(whole), &schedule, iv.data(), enc);
            break;
        case 2: {
            int num = 0;
            BF_cfb64_encrypt(in, out, static_cast<long>(n), &schedule, iv.data(), &num, enc);
            break;
        }
    }
    if (mode != 2) std::memset(out + whole, 0, n - whole);
    OPENSSL_cleanse(&schedule, sizeof schedule);
}

}  // namespace

extern "C" {

void _GetDllVersion(const uint8_t* p1, uint32_t len1, const uint8_t* p2, uint32_t len2, uint8_t* out) {
    const size_t outLen = static_cast<size_t>(len2) + 2 * static_cast<size_t>(len1);
    unsigned char l1[4], l2[4];
    LittleEndian32(len1, l1);
    LittleEndian32(len2, l2);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_shake256(), nullptr) == 1 && EVP_DigestUpdate(ctx, l1, 4) == 1 &&
              (len1 == 0 || EVP_DigestUpdate(ctx, p1, len1) == 1) && EVP_DigestUpdate(ctx, l2, 4) == 1 &&
              (len2 == 0 || EVP_DigestUpdate(ctx, p2, len2) == 1) &&
              (outLen == 0 || EVP_DigestFinalXOF(ctx, out, outLen) == 1);
    EVP_MD_CTX_free(ctx);
    if (!ok && outLen > 0) std::memset(out, 0, outLen);
}

void _BlowfishEncrypt(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t n, int32_t mode) {
    Blowfish(key, keyLen, in, out, n, mode, BF_ENCRYPT);
}

void _BlowfishDecrypt(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t n, int32_t mode) {
    Blowfish(key, keyLen, in, out, n, mode, BF_DECRYPT);
}

int32_t _MyTest(int32_t i) { return static_cast<int32_t>(static_cast<uint32_t>(i) + 1u); }

}  // extern "C"
