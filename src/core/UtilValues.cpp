// Util: value conversions, texts, time stamps and byte arrays.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <stdexcept>

#include "core/CompositeFormat.h"
#include "core/TextForm.h"
#include "core/Util.h"

namespace Com::Vossa::Framework::Utils {

namespace {

using engine::Variant;

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A decimal integer with an optional sign and surrounding white space.
int64_t ParseInt64(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw std::invalid_argument("not a decimal integer: " + std::string(text));
    return v;
}

double ParseDouble(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        throw std::invalid_argument("not a number: " + std::string(text));
    return v;
}

template <class I>
I Narrow(int64_t v) {
    if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) || v > static_cast<int64_t>(std::numeric_limits<I>::max()))
        throw std::invalid_argument("value out of range: " + std::to_string(v));
    return static_cast<I>(v);
}

// Numbers round to the nearest integer, halves to even.
template <class I>
I ToIntegral(const Variant& value) {
    switch (value.kind()) {
        case Variant::Kind::Nil: return 0;
        case Variant::Kind::Bool: return value.AsBool() ? 1 : 0;
        case Variant::Kind::Integer: return Narrow<I>(value.ToInteger());
        case Variant::Kind::Number: {
            const double r = std::nearbyint(value.ToNumber());
            // 2^63 is the first double past int64's range.
            if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0)
                throw std::invalid_argument("value out of range");
            return Narrow<I>(static_cast<int64_t>(r));
        }
        case Variant::Kind::String: return Narrow<I>(ParseInt64(value.AsString()));
        default: throw std::invalid_argument("cannot convert " + std::string(Variant::KindName(value.kind())) + " to a number");
    }
}

// The framework's text form of a script value.
std::string TextOfValue(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Nil: return {};
        case Variant::Kind::Bool: return TextOf(v.AsBool());
        case Variant::Kind::Integer: return TextOf(v.ToInteger());
        case Variant::Kind::Number: return NumberText(v.ToNumber());
        case Variant::Kind::String: return v.AsString();
        default: return v.ToText();
    }
}

std::mt19937& Generator() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

// Seconds and the millisecond part of a millisecond stamp, flooring toward the past.
std::tm LocalTm(int64_t milliseconds, int* millisecondPart) {
    int64_t seconds = milliseconds / 1000;
    int64_t rest = milliseconds % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    if (millisecondPart) *millisecondPart = static_cast<int>(rest);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) throw std::invalid_argument("time stamp out of range");
    return tm;
}

}  // namespace

// ---- values ----

int32_t Util::Int(const Variant& value) { return ToIntegral<int32_t>(value); }

int64_t Util::Long(const Variant& value) { return ToIntegral<int64_t>(value); }

float Util::Float(const Variant& value) {
    float f = 0;
    switch (value.kind()) {
        case Variant::Kind::Nil: break;
        case Variant::Kind::Bool: f = value.AsBool() ? 1.0f : 0.0f; break;
        case Variant::Kind::Integer:
        case Variant::Kind::Number: f = static_cast<float>(value.ToNumber()); break;
        case Variant::Kind::String: f = static_cast<float>(ParseDouble(value.AsString())); break;
        default: throw std::invalid_argument("cannot convert " + std::string(Variant::KindName(value.kind())) + " to a number");
    }
    if (!std::isfinite(f)) return f;
    return static_cast<float>(std::nearbyint(static_cast<double>(f) * 100.0) / 100.0);
}

int32_t Util::Random(int32_t min, int32_t max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int32_t>(min, max - 1)(Generator());
}

float Util::Random(float min, float max) {
    if (max <= min) return min;
    // Closed at both ends: the upper bound itself may come out.
    const float v = std::uniform_real_distribution<float>(min, std::nextafter(max, std::numeric_limits<float>::infinity()))(Generator());
    return std::min(v, max);
}

std::string Util::Uid(std::string_view text) {
    const size_t pos = text.rfind('_');
    return std::string(pos == std::string_view::npos ? text : text.substr(pos + 1));
}

bool Util::IsNumber(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Util::FormatString(std::string_view format, std::span<const Variant> values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const Variant& v : values) texts.push_back(TextOfValue(v));
    return CompositeFormat(format, texts);
}

std::string Util::ConcatString(std::span<const Variant> values) {
    std::string out;
    for (const Variant& v : values) out += TextOfValue(v);
    return out;
}

// ---- time ----

int64_t Util::GetTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDateTime Util::GetTime(std::string_view timeStamp) {
    int ms = 0;
    const std::tm tm = LocalTm(ParseInt64(timeStamp), &ms);
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

bool Util::IsTimeSameDay(std::string_view stamp1, std::string_view stamp2) {
    const std::tm a = LocalTm(ParseInt64(stamp1), nullptr);
    const std::tm b = LocalTm(ParseInt64(stamp2), nullptr);
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

std::string Util::getTimestamp() {
    using namespace std::chrono;
    const int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const std::tm local = LocalTm(us / 1000, nullptr);
    // 100-nanosecond ticks from 0001-01-01 to 1970-01-01.
    constexpr int64_t kEpochTicks = 621355968000000000LL;
    return std::to_string((us + static_cast<int64_t>(local.tm_gmtoff) * 1000000) * 10 + kEpochTicks);
}

// ---- byte arrays ----

bool Util::BytesStartsWith(ByteArg bytes, ByteArg toFind) {
    if (bytes.null() || toFind.null() || bytes.size() < toFind.size()) return false;
    return std::equal(toFind.span().begin(), toFind.span().end(), bytes.span().begin());
}

bool Util::BytesEndsWith(ByteArg bytes, ByteArg toFind) {
    if (bytes.null() || toFind.null() || bytes.size() < toFind.size()) return false;
    return std::equal(toFind.span().begin(), toFind.span().end(), bytes.span().end() - static_cast<std::ptrdiff_t>(toFind.size()));
}

bool Util::BytesContains(ByteArg bytes, ByteArg toFind) {
    if (bytes.null() || toFind.null() || bytes.size() < toFind.size()) return false;
    if (toFind.size() == 0) return true;
    const auto haystack = bytes.span();
    const auto needle = toFind.span();
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

std::string Util::GetBytesHexString(ByteArg bytes, int32_t count, std::string_view sep) {
    if (bytes.null() || count <= 0) return {};
    static const char* kHex = "0123456789ABCDEF";
    const size_t n = std::min(static_cast<size_t>(count), bytes.size());
    std::string out;
    out.reserve(n * (2 + sep.size()));
    for (size_t i = 0; i < n; ++i) {
        if (i) out += sep;
        const uint8_t b = bytes.span()[i];
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

}  // namespace Com::Vossa::Framework::Utils
