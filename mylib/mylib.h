/*
 * mylib: the app's native plugin library. C calling convention, loaded with dlopen; byte buffers
 * are pointers to their first byte. Any tool that encrypts content for the app (the bundle tool)
 * must do exactly what is written here.
 *
 * Key derivation, _GetDllVersion(p1, len1, p2, len2, out):
 *   out (len2 + 2 * len1 bytes) = SHAKE256(LE32(len1) || p1 || LE32(len2) || p2) truncated to that
 *   length, where LE32 is the length as 4 little-endian bytes. The framework passes the build's
 *   43-byte constant (CMake setting VOSSA_REQ_ALERT_ERROR) as p1 and the stored seed as p2, and
 *   uses the whole output as the Blowfish key.
 *   In Python: hashlib.shake_256(struct.pack("<I", len(p1)) + p1 + struct.pack("<I", len(p2)) + p2)
 *              .digest(len(p2) + 2 * len(p1))
 *
 * Fitting a key into Blowfish's key length (1 to 56 bytes):
 *   a key of 1 to 56 bytes is used as it is; a longer key is folded: byte i is XORed into byte
 *   i mod 56 of a 56-byte key that starts as zeros. keyLen 0 encrypts nothing: out is all zero.
 *
 * Blowfish, _BlowfishEncrypt / _BlowfishDecrypt(key, keyLen, in, out, n, mode); in may equal out:
 *   mode 0 ECB, 1 CBC, 2 CFB (64-bit feedback, as OpenSSL's BF_cfb64_*). CBC and CFB start every
 *   call from the fixed IV of the build (CMake setting MYLIB_BLOWFISH_IV, 16 hexadecimal digits,
 *   FEDCBA9876543210 unless set). Blocks are big-endian as in the original cipher description.
 *   ECB and CBC work on whole 8-byte blocks: the caller pads with zeros (the framework does); the
 *   last n mod 8 bytes of out are set to zero. CFB takes any n. An unknown mode gives n zero bytes.
 *
 * _MyTest(i) answers i + 1 (wrapping), so a caller can tell the library answered.
 */
#ifndef MYLIB_MYLIB_H
#define MYLIB_MYLIB_H

#include <stdint.h>

#if defined(__GNUC__)
#define MYLIB_EXPORT __attribute__((visibility("default")))
#else
#define MYLIB_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

MYLIB_EXPORT void _GetDllVersion(const uint8_t* p1, uint32_t len1, const uint8_t* p2, uint32_t len2, uint8_t* out);
MYLIB_EXPORT void _BlowfishEncrypt(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t n,
                                   int32_t mode);
MYLIB_EXPORT void _BlowfishDecrypt(const uint8_t* key, uint32_t keyLen, const uint8_t* in, uint8_t* out, uint32_t n,
                                   int32_t mode);
MYLIB_EXPORT int32_t _MyTest(int32_t i);

#ifdef __cplusplus
}
#endif

#endif
