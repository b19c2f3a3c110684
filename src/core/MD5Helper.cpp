#include "core/MD5Helper.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace Com::Vossa::Framework::Utils {

namespace {

struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// One digest in progress; throws on any refusal of the library.
class Md5 {
public:
    Md5() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is not available");
    }
    void Update(const void* data, size_t size) {
        if (size > 0 && EVP_DigestUpdate(ctx_.get(), data, size) != 1) throw std::runtime_error("MD5 update failed");
    }
    std::string HexDigest() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(ctx_.get(), digest.data(), &len) != 1) throw std::runtime_error("MD5 final failed");
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        out.reserve(2 * len);
        for (unsigned int i = 0; i < len; ++i) {
            out.push_back(kHex[digest[i] >> 4]);
            out.push_back(kHex[digest[i] & 15]);
        }
        return out;
    }

private:
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx_;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string MD5Helper::GetMd5Hash(std::span<const std::uint8_t> bytes) {
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.HexDigest();
}

std::string MD5Helper::GetMd5Hash(std::string_view text) {
    Md5 md5;
    md5.Update(text.data(), text.size());
    return md5.HexDigest();
}

std::string MD5Helper::GetMd5Hash(std::istream& stream) {
    if (!stream) throw std::runtime_error("MD5: the stream is not readable");
    Md5 md5;
    std::array<char, 64 * 1024> buffer;
    while (stream) {
        stream.read(buffer.data(), buffer.size());
        md5.Update(buffer.data(), static_cast<size_t>(stream.gcount()));
    }
    if (stream.bad()) throw std::runtime_error("MD5: the stream could not be read");
    return md5.HexDigest();
}

bool MD5Helper::VerifyMd5Hash(std::string_view text, std::string_view hash) { return EqualsIgnoreCase(GetMd5Hash(text), hash); }

bool MD5Helper::VerifyMd5Hash(std::span<const std::uint8_t> bytes, std::string_view hash) {
    return EqualsIgnoreCase(GetMd5Hash(bytes), hash);
}

}  // namespace Com::Vossa::Framework::Utils
