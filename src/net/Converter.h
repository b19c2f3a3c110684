#pragma once
// Byte-order conversions for numbers. Not seen by the scripts; ByteBuffer and callers that lay out
// their own binary records use them.
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Com::Vossa::Framework::Utils {

class Converter {
public:
    template <class T>
        requires(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8))
    static T swapByteOrder(T x) {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        U u;
        std::memcpy(&u, &x, sizeof u);
        if constexpr (sizeof(T) == 2) u = static_cast<U>((u >> 8) | (u << 8));
        else if constexpr (sizeof(T) == 4) u = __builtin_bswap32(u);
        else u = __builtin_bswap64(u);
        T out;
        std::memcpy(&out, &u, sizeof out);
        return out;
    }
    template <class T>
    static T GetBigEndian(T x) {
        if constexpr (std::endian::native == std::endian::big) return x;
        else return swapByteOrder(x);
    }
    template <class T>
    static T GetLittleEndian(T x) {
        if constexpr (std::endian::native == std::endian::little) return x;
        else return swapByteOrder(x);
    }
};

}  // namespace Com::Vossa::Framework::Utils
