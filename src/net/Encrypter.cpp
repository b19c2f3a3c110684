#include "net/Encrypter.h"

#include <algorithm>
#include <cstring>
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

void RC4Stream::Generate(uint8_t* out, size_t size) {
    uint8_t i = i_, j = j_;
    for (size_t n = 0; n < size; ++n) {
        i = static_cast<uint8_t>(i + 1);
        j = static_cast<uint8_t>(j + s_[i]);
        std::swap(s_[i], s_[j]);
        out[n] = s_[static_cast<uint8_t>(s_[i] + s_[j])];
    }
    i_ = i;
    j_ = j;
}

void RC4Stream::Apply(char* data, size_t size) {
    uint8_t chunk[256];
    for (size_t done = 0; done < size;) {
        const size_t n = std::min(size - done, sizeof chunk);
        Generate(chunk, n);
        XorKeystream(data + done, chunk, data + done, n);
        done += n;
    }
}

void RC4Stream::Discard(size_t size) {
    uint8_t chunk[256];
    for (size_t done = 0; done < size; done += sizeof chunk) Generate(chunk, std::min(size - done, sizeof chunk));
}

void RC4Keystream::GrowTo(size_t size) {
    // Doubling keeps bodies that grow a little at a time from regrowing at every frame.
    size = std::min(limit_, std::max({size, bytes_.size() * 2, size_t{256}}));
    const size_t had = bytes_.size();
    bytes_.resize(size);
    next_.Generate(bytes_.data() + had, size - had);
}

void RC4Keystream::ApplyPastKept(const char* in, char* out, size_t size, size_t offset) {
    if (bytes_.size() < limit_) GrowTo(offset + size);
    const size_t kept = offset >= bytes_.size() ? 0 : std::min(size, bytes_.size() - offset);
    XorKeystream(in, bytes_.data() + offset, out, kept);
    if (kept == size) return;
    // Past the limit: continue from the state saved at its end.
    RC4Stream tail = next_;
    tail.Discard(offset + kept - bytes_.size());
    if (in != out) std::memcpy(out + kept, in + kept, size - kept);
    tail.Apply(out + kept, size - kept);
}

void Encrypter::CryptInPlace(char* data, size_t size, const RC4Box& box) { RC4Stream(box).Apply(data, size); }

std::string Encrypter::Crypt(std::string_view value, const RC4Box& box) {
    std::string out(value);
    CryptInPlace(out.data(), out.size(), box);
    return out;
}

}  // namespace Com::Vossa::Framework::Net
