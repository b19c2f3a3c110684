/*
 * Converts doubles and decimal text to fixed-width integers and floats, and integers back to
 * decimal text. The integer converters and the parsers write their output only on success, so the
 * caller's variable is untouched after false. Every range test comes before its cast, because
 * casting a double that the target type cannot hold is undefined behaviour in C++.
 */
#include "platform/lua/protobuf/Scalars.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace luapb {

namespace {

// 2^31, 2^32, 2^63 and 2^64 are exact doubles, so the range tests below are exact.
constexpr double kTwo31 = 2147483648.0;
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

bool IsIntegral(double v) { return std::isfinite(v) && std::trunc(v) == v; }

template <typename T>
bool ParseWhole(std::string_view text, T* out) {
    if (text.empty()) return false;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Stopping short counts as failure, so "12x" is refused although from_chars reads 12 from it.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

}  // namespace

bool ToInt32(double v, int32_t* out) {
    // The upper bound is exclusive: 2147483647 passes and 2147483648 does not, while -2147483648
    // is still accepted.
    if (!IsIntegral(v) || v < -kTwo31 || v >= kTwo31) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool ToUInt32(double v, uint32_t* out) {
    if (!IsIntegral(v) || v < 0 || v >= kTwo32) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool ToInt64(double v, int64_t* out) {
    if (!IsIntegral(v) || v < -kTwo63 || v >= kTwo63) return false;
    *out = static_cast<int64_t>(v);
    return true;
}

bool ToUInt64(double v, uint64_t* out) {
    // -0.0 passes, since it is not below 0, and becomes 0.
    if (!IsIntegral(v) || v < 0 || v >= kTwo64) return false;
    *out = static_cast<uint64_t>(v);
    return true;
}

bool ParseInt64(std::string_view text, int64_t* out) { return ParseWhole(text, out); }

bool ParseUInt64(std::string_view text, uint64_t* out) {
    // from_chars takes no sign for unsigned types, so "-1" fails as it should.
    return ParseWhole(text, out);
}

size_t FormatInt64(int64_t v, char* buf) {
    // The longest text is 20 characters, as for -9223372036854775808, so the buffer cannot run
    // out. No terminator is written.
    auto [end, ec] = std::to_chars(buf, buf + kDecimalBuffer, v);
    (void)ec;
    return static_cast<size_t>(end - buf);
}

size_t FormatUInt64(uint64_t v, char* buf) {
    auto [end, ec] = std::to_chars(buf, buf + kDecimalBuffer, v);
    (void)ec;
    return static_cast<size_t>(end - buf);
}

float ToFloat(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax || v < -kMax) {
        // Doubles between FLT_MAX and the rounding midpoint still round to FLT_MAX.
        constexpr double kHalfUlp = 0x1p103;  // half the spacing of floats at FLT_MAX
        if (std::isfinite(v) && std::fabs(v) < kMax + kHalfUlp)
            return v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
        return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    // NaN fails both comparisons above and arrives here, where it stays NaN.
    return static_cast<float>(v);
}

}  // namespace luapb
