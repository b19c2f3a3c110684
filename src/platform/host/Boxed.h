#pragma once
// Values as they cross into the host activity: every argument is boxed (int32, bool, text, int64)
// and every call names the result type it expects, as a call into the Java side does.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// The result type a caller asks for. Void is a call whose result is not read.
enum class ResultType { Void, String, Int32, Int64, Bool };
std::string_view ResultTypeName(ResultType type);  // "void", "string", "int", "long", "bool"

// A failing host call (the Java exception that reaches the caller).
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Boxed {
public:
    enum class Kind { Int, Bool, String, Long };

    Boxed(int32_t v) : value_(v) {}
    Boxed(bool v) : value_(v) {}
    Boxed(std::string v) : value_(std::move(v)) {}
    Boxed(std::string_view v) : value_(std::string(v)) {}
    Boxed(const char* v) : value_(std::string(v ? v : "")) {}
    static Boxed Long(int64_t v) {
        Boxed b(0);
        b.value_ = v;
        return b;
    }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // These throw HostError when the kind differs.
    int32_t AsInt() const;
    bool AsBool() const;
    const std::string& AsString() const;
    int64_t AsLong() const;

    // "7", "true", "\"text\"", "7L": for test messages, never for logs.
    std::string ToText() const;
    static std::string_view KindName(Kind kind);  // "int", "bool", "string", "long"

    friend bool operator==(const Boxed&, const Boxed&) = default;

private:
    std::variant<int32_t, bool, std::string, int64_t> value_;
};

}  // namespace host
