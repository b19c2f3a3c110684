#include "net/Encrypter.h"

#include <stdexcept>
#include <utility>

namespace Com::Vossa::Framework::Net {

RC4Box Encrypter::Init(std::string_view key) {
    if (key.empty()) throw std::invalid_argument("RC4 needs a key of at least one byte");
    RC4Box s;
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    return s;
}

void RC4Stream::Apply(char* data, size_t size) {
    uint8_t i = i_, j = j_;
    for (size_t n = 0; n < size; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s_[i]);
        std::swap(s_[i], s_[j]);
        data[n] = static_cast<char>(static_cast<uint8_t>(data[n]) ^ s_[static_cast<uint8_t>(s_[i] + s_[j])]);
    }
    i_ = i;
    j_ = j;
}

void Encrypter::CryptInPlace(char* data, size_t size, const RC4Box& box) { RC4Stream(box).Apply(data, size); }

std::string Encrypter::Crypt(std::string_view value, const RC4Box& box) {
    std::string out(value);
    CryptInPlace(out.data(), out.size(), box);
    return out;
}

}  // namespace Com::Vossa::Framework::Net
