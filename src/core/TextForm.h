#pragma once
// The text form of values as the framework prints and stores them: integers in decimal, numbers
// in their shortest round-trip form (99.0 reads "99"), booleans as "True"/"False", null as "".
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Com::Vossa::Framework::Utils {

std::string NumberText(double value);

inline std::string TextOf(std::string_view s) { return std::string(s); }
inline std::string TextOf(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string TextOf(const std::string& s) { return s; }
inline std::string TextOf(std::nullptr_t) { return {}; }
inline std::string TextOf(bool b) { return b ? "True" : "False"; }
inline std::string TextOf(char c) { return std::string(1, c); }
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
std::string TextOf(T v) {
    return std::to_string(v);
}
template <class T>
    requires std::is_floating_point_v<T>
std::string TextOf(T v) {
    return NumberText(static_cast<double>(v));
}
template <class T>
    requires std::is_enum_v<T>
std::string TextOf(T v) {
    return std::to_string(static_cast<std::underlying_type_t<T>>(v));
}

}  // namespace Com::Vossa::Framework::Utils
