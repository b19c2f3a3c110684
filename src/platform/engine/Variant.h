#pragma once
// engine::Variant: one value as it crosses between C++ and the scripts, and as templates carry
// component fields. Kinds: nil, bool, integer (int64), number (double), string (binary-safe bytes),
// object (a registered type and a pointer with identity and liveness), function (a callable handle,
// usually a script function), table (ordered key/value pairs; lists use the keys 1..n).
//
// Numbers: scripts hand back every number as Number (double); Integer exists for C++ and JSON
// values. The two compare equal when they hold the same value, and ToInteger/ToNumber read either.
//
// Objects (ObjectRef) come in three holds:
//   Engine - an engine::Object (scene object, component, asset); liveness through its ObjectLife,
//            so a destroyed object reads as dead and is never dereferenced;
//   Shared - a framework object owned by shared_ptr; the reference keeps it alive;
//   Unowned - an object that outlives every script state (process-wide singletons).
// Build them with engine::MakeObjectRef (TypeRegistry.h), which finds the registered type.
//
// Copies are deep for tables; moves are cheap for every kind.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct TypeInfo;
class Variant;
class Table;

// Raised when a script call fails; what() is the script's error text (with its traceback).
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TypedCall;

// Something the scripts or C++ can call with values. Script functions implement it in the
// binding layer; native functions wrap a std::function. Call may throw (ScriptError for a
// failing script function).
class Callable {
public:
    virtual ~Callable() = default;
    virtual std::vector<Variant> Call(std::span<const Variant> args) = 0;
    // Whether other calls the same function. Handing one script function over twice makes two
    // callables, so the binding compares what they refer to; anything else is itself only.
    virtual bool SameFunction(const Callable& other) const { return this == &other; }
    // The same with typed arguments (CallInterface.h), for the typed callbacks made from callables;
    // only the first result is read. The default goes through Call; a script function pushes the
    // arguments straight onto its stack and converts no other result.
    virtual void CallTyped(const TypedCall& call);
};
using FunctionRef = std::shared_ptr<Callable>;

// The same function on both sides (two empty ones count as the same).
inline bool SameFunction(const FunctionRef& a, const FunctionRef& b) {
    if (!a || !b) return !a && !b;
    return a->SameFunction(*b);
}

// A C++ function offered to the scripts as a Lua function.
FunctionRef MakeNativeFunction(std::function<std::vector<Variant>(std::span<const Variant>)> fn);

struct ObjectRef {
    enum class Hold : uint8_t { Unowned, Engine, Shared };

    const TypeInfo* type = nullptr;  // the registered type that `ptr` points to exactly
    void* ptr = nullptr;
    std::shared_ptr<void> holder;  // Engine: the ObjectLife; Shared: the owner; Unowned: empty
    Hold hold = Hold::Unowned;

    bool IsAlive() const;
    // The object's address as its registered type: the same object always gives the same identity.
    const void* Identity() const { return ptr; }
    // The pointer as `want` (a base of `type`, or `type` itself); null when dead or unrelated.
    void* As(const TypeInfo* want) const;
    // The same object (identity and the same life block or owner, so a reused address is different).
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
        return a.ptr == b.ptr && a.holder.get() == b.holder.get();
    }
};

class Table;

[[noreturn]] void ThrowOutOfIntegerRange(double v);
// A number as an integer: truncated toward zero; NaN or out of int64 range throws std::out_of_range.
inline int64_t NumberToInteger(double v) {
    double t = std::trunc(v);
    // 2^63 is exactly representable; anything at or beyond it does not fit (NaN fails both tests).
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) ThrowOutOfIntegerRange(v);
    return static_cast<int64_t>(t);
}

class Variant {
public:
    enum class Kind : uint8_t { Nil, Bool, Integer, Number, String, Object, Function, Table };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : value_(v) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    Variant(I v) : value_(static_cast<int64_t>(v)) {}
    Variant(double v) : value_(v) {}
    Variant(float v) : value_(static_cast<double>(v)) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(ObjectRef v);
    Variant(FunctionRef v);
    Variant(Table v);

    Variant(const Variant& other);
    Variant(Variant&&) noexcept = default;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&&) noexcept = default;
    ~Variant();

    // A byte string (any bytes, zeros included).
    static Variant Bytes(const void* data, size_t size) { return Variant(std::string(static_cast<const char*>(data), size)); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNil() const { return kind() == Kind::Nil; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsNumber() const { return kind() == Kind::Integer || kind() == Kind::Number; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsObject() const { return kind() == Kind::Object; }
    bool IsFunction() const { return kind() == Kind::Function; }
    bool IsTable() const { return kind() == Kind::Table; }

    // Lua truth: only nil and false are false.
    bool Truthy() const;
    // These throw std::invalid_argument when the kind does not fit.
    bool AsBool() const;
    int64_t ToInteger() const;  // a Number is truncated toward zero; NaN or out of range throws
    double ToNumber() const;
    const std::string& AsString() const;
    const ObjectRef& AsObject() const;
    const FunctionRef& AsFunction() const;
    const Table& AsTable() const;
    Table& AsTable();

    // Null when the kind differs.
    const std::string* TryString() const { return std::get_if<std::string>(&value_); }
    const ObjectRef* TryObject() const { return std::get_if<ObjectRef>(&value_); }
    const Table* TryTable() const;

    // A short text form for logs ("nil", "true", "12", "1.5", the string itself, "table", ...).
    std::string ToText() const;
    static std::string_view KindName(Kind kind);

    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct TableBox {
        std::unique_ptr<Table> table;
    };
    std::variant<std::monostate, bool, int64_t, double, std::string, ObjectRef, FunctionRef, TableBox> value_;
};

// Ordered key/value pairs in insertion order. Keys are compared as Variants (1 == 1.0);
// setting a key to nil removes it.
class Table {
public:
    using Entry = std::pair<Variant, Variant>;

    Table() = default;
    // A list: keys 1..n.
    static Table List(std::vector<Variant> values);

    const std::vector<Entry>& entries() const { return entries_; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // n such that the keys 1..n are all present.
    size_t ArrayLength() const;

    const Variant* Find(const Variant& key) const;
    Variant Get(const Variant& key) const;
    void Set(Variant key, Variant value);
    void Append(Variant value);
    // Adds a pair whose key the caller knows is not present (conversions from Lua tables).
    void AddUnique(Variant key, Variant value) { entries_.emplace_back(std::move(key), std::move(value)); }
    // The values in order (the list 1..n first when the table was built that way).
    std::vector<Variant> Values() const;

    friend bool operator==(const Table& a, const Table& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
};

// JSON <-> Variant for templates and records. Integers stay Integer, other numbers Number,
// arrays become lists, objects tables with string keys in the json's order (document order with
// ordered_json). ToJson writes a table whose keys are exactly 1..n as an array, any other table as
// an object; objects and functions become null.
Variant FromJson(const nlohmann::json& json);
Variant FromJson(const nlohmann::ordered_json& json);
nlohmann::json ToJson(const Variant& value);

}  // namespace engine
