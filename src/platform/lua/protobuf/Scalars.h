#pragma once
// Number conversions between Lua numbers (doubles) and protocol-buffer integer and float fields.
// A 64-bit value reaches the scripts as a number while a double holds it exactly (|v| <= 2^53) and
// as decimal text beyond that, so nothing is rounded on the way through a script.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace luapb {

// True when v is an integer in the field's range; fractions, NaN and infinities are refused.
bool ToInt32(double v, int32_t* out);
bool ToUInt32(double v, uint32_t* out);
bool ToInt64(double v, int64_t* out);
bool ToUInt64(double v, uint64_t* out);

// Whole-text decimal: an optional '-' (signed only) and digits, no blanks, no overflow.
bool ParseInt64(std::string_view text, int64_t* out);
bool ParseUInt64(std::string_view text, uint64_t* out);

inline constexpr int64_t kMaxExactDouble = int64_t{1} << 53;
inline constexpr bool FitsDouble(int64_t v) { return v >= -kMaxExactDouble && v <= kMaxExactDouble; }
inline constexpr bool FitsDouble(uint64_t v) { return v <= static_cast<uint64_t>(kMaxExactDouble); }

// Decimal text of v into buf, which holds at least kDecimalBuffer bytes; answers the length.
inline constexpr size_t kDecimalBuffer = 24;
size_t FormatInt64(int64_t v, char* buf);
size_t FormatUInt64(uint64_t v, char* buf);

// Narrows to float the way the hardware rounds: values beyond float's range become infinities
// (a plain cast of such a double is undefined behaviour).
float ToFloat(double v);

}  // namespace luapb
