/*
 * Holds the values that pass between C++, scripts and JSON, and the tables and object references
 * they can contain. A Variant is read through accessors that throw on the wrong kind, while
 * copying one that holds a table copies the whole tree below it. Table keeps its entries in one
 * vector in insertion order, and lookup, append and the choice between JSON array and object all
 * rest on how the keys 1, 2, 3... sit in it. FromJson and ToJson recurse over the same kinds, so
 * nesting depth is call depth.
 */
#include "platform/engine/Variant.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/engine/TypeRegistry.h"

namespace engine {

namespace {

// Adapts a std::function to Callable. The function and whatever it captured live until the last
// FunctionRef goes. An empty std::function is accepted here and throws std::bad_function_call only
// when called.
class NativeFunction final : public Callable {
public:
    explicit NativeFunction(std::function<std::vector<Variant>(std::span<const Variant>)> fn) : fn_(std::move(fn)) {}
    std::vector<Variant> Call(std::span<const Variant> args) override { return fn_(args); }

private:
    std::function<std::vector<Variant>(std::span<const Variant>)> fn_;
};

// Gives messages such as "expected table, got nil". Being [[noreturn]], it lets the accessors
// below end without a return statement.
[[noreturn]] void WrongKind(Variant::Kind have, std::string_view want) {
    throw std::invalid_argument(std::string("expected ") + std::string(want) + ", got " + std::string(Variant::KindName(have)));
}

// Lua's own number format, so a number reads the same whichever side prints it.
std::string NumberText(double v) {
    // NaN and infinity are spelled out because printf's text for them differs between C libraries.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // The longest result has a sign, 14 digits, a point and an exponent like e+308, 21 characters
    // in all, so 32 is enough.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

}  // namespace

FunctionRef MakeNativeFunction(std::function<std::vector<Variant>(std::span<const Variant>)> fn) {
    return std::make_shared<NativeFunction>(std::move(fn));
}

bool ObjectRef::IsAlive() const {
    if (!ptr) return false;
    switch (hold) {
        // For engine objects the holder is the life record, not the object, so it can outlast the
        // object and its flag must be read.
        case Hold::Engine: return holder && static_cast<const ObjectLife*>(holder.get())->alive;
        // Here the holder shares ownership of the object itself, so holding one is proof of life.
        case Hold::Shared: return holder != nullptr;
        // Nothing tracks these objects; whoever made the reference must keep the object alive
        // while it is used.
        case Hold::Unowned: return true;
    }
    return false;
}

// Walks from the registered type up to the wanted base. The pointer is converted at every step
// because a base subobject may sit at another address than the derived object. A dead object or an
// unrelated type gives null.
void* ObjectRef::As(const TypeInfo* want) const {
    if (!want || !IsAlive()) return nullptr;
    void* p = ptr;
    for (const TypeInfo* t = type; t; t = t->base) {
        if (t == want) return p;
        if (!t->toBase) return nullptr;
        p = t->toBase(p);
    }
    return nullptr;
}

// A reference to nothing becomes nil, so a variant of kind Object made here has a non-null
// pointer.
Variant::Variant(ObjectRef v) {
    if (v.ptr) value_ = std::move(v);
}
Variant::Variant(FunctionRef v) {
    if (v) value_ = std::move(v);
}
Variant::Variant(Table v) : value_(TableBox{std::make_unique<Table>(std::move(v))}) {}

Variant::Variant(const Variant& other) { *this = other; }

Variant& Variant::operator=(const Variant& other) {
    if (this == &other) return *this;
    if (const auto* box = std::get_if<TableBox>(&other.value_)) {
        // Tables have value semantics: changing the copy leaves the source alone. The new table is
        // complete before the old value is dropped, so a failed allocation leaves this variant
        // unchanged.
        value_ = TableBox{std::make_unique<Table>(*box->table)};
    } else {
        std::visit(
            [this](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // Tables were handled above, but the lambda is still instantiated for every
                // alternative, and this test keeps the box's assignment out of it.
                if constexpr (!std::is_same_v<V, TableBox>) value_ = v;
            },
            other.value_);
    }
    return *this;
}

Variant::~Variant() = default;

// Lua's rule: only nil and false are false, so 0 and the empty string are true.
bool Variant::Truthy() const {
    if (IsNil()) return false;
    if (const bool* b = std::get_if<bool>(&value_)) return *b;
    return true;
}

bool Variant::AsBool() const {
    if (const bool* b = std::get_if<bool>(&value_)) return *b;
    WrongKind(kind(), "bool");
}

// Throws std::out_of_range, while a wrong kind throws std::invalid_argument; a caller that handles
// both must catch both.
void ThrowOutOfIntegerRange(double v) { throw std::out_of_range("number " + NumberText(v) + " is out of integer range"); }

int64_t Variant::ToInteger() const {
    if (const int64_t* i = std::get_if<int64_t>(&value_)) return *i;
    if (const double* d = std::get_if<double>(&value_)) return NumberToInteger(*d);
    WrongKind(kind(), "number");
}

double Variant::ToNumber() const {
    if (const double* d = std::get_if<double>(&value_)) return *d;
    // Integers beyond 2^53 may round: 9007199254740993 becomes 9007199254740992.
    if (const int64_t* i = std::get_if<int64_t>(&value_)) return static_cast<double>(*i);
    WrongKind(kind(), "number");
}

const std::string& Variant::AsString() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    WrongKind(kind(), "string");
}

const ObjectRef& Variant::AsObject() const {
    if (const auto* o = std::get_if<ObjectRef>(&value_)) return *o;
    WrongKind(kind(), "object");
}

const FunctionRef& Variant::AsFunction() const {
    if (const auto* f = std::get_if<FunctionRef>(&value_)) return *f;
    WrongKind(kind(), "function");
}

const Table& Variant::AsTable() const {
    if (const auto* t = std::get_if<TableBox>(&value_)) return *t->table;
    WrongKind(kind(), "table");
}

Table& Variant::AsTable() {
    if (auto* t = std::get_if<TableBox>(&value_)) return *t->table;
    WrongKind(kind(), "table");
}

const Table* Variant::TryTable() const {
    const auto* t = std::get_if<TableBox>(&value_);
    return t ? t->table.get() : nullptr;
}

std::string_view Variant::KindName(Kind kind) {
    switch (kind) {
        case Kind::Nil: return "nil";
        case Kind::Bool: return "bool";
        case Kind::Integer: return "integer";
        case Kind::Number: return "number";
        case Kind::String: return "string";
        case Kind::Object: return "object";
        case Kind::Function: return "function";
        case Kind::Table: return "table";
    }
    return "?";
}

// Meant for display and for JSON keys: strings come back unquoted, an object gives its type's
// short name, and tables and functions only their kind.
std::string Variant::ToText() const {
    switch (kind()) {
        case Kind::Nil: return "nil";
        case Kind::Bool: return AsBool() ? "true" : "false";
        case Kind::Integer: return std::to_string(std::get<int64_t>(value_));
        case Kind::Number: return NumberText(std::get<double>(value_));
        case Kind::String: return AsString();
        case Kind::Object: {
            const ObjectRef& o = AsObject();
            return o.type ? o.type->name : "object";
        }
        case Kind::Function: return "function";
        case Kind::Table: return "table";
    }
    return "?";
}

bool operator==(const Variant& a, const Variant& b) {
    if (a.IsNumber() && b.IsNumber()) {
        // Two integers are compared as such, since as doubles 2^53 and 2^53 + 1 would be equal.
        // Mixed kinds compare by value, so integer 1 equals number 1.0 and both find the same
        // table key.
        if (a.kind() == Variant::Kind::Integer && b.kind() == Variant::Kind::Integer) {
            return std::get<int64_t>(a.value_) == std::get<int64_t>(b.value_);
        }
        return a.ToNumber() == b.ToNumber();
    }
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Variant::Kind::Nil: return true;
        case Variant::Kind::Bool: return a.AsBool() == b.AsBool();
        case Variant::Kind::String: return a.AsString() == b.AsString();
        case Variant::Kind::Object: return a.AsObject() == b.AsObject();
        case Variant::Kind::Function: return a.AsFunction() == b.AsFunction();
        case Variant::Kind::Table: return a.AsTable() == b.AsTable();
        default: return false;
    }
}

// Nil values keep their place here, unlike in Set, so a list of 1, nil, 3 has three entries.
Table Table::List(std::vector<Variant> values) {
    Table t;
    t.entries_.reserve(values.size());
    int64_t i = 1;
    for (Variant& v : values) t.entries_.emplace_back(Variant(i++), std::move(v));
    return t;
}

size_t Table::ArrayLength() const {
    // Lists are built in order, so the common case reads the keys straight off the entries.
    size_t n = 0;
    while (n < entries_.size() && entries_[n].first.IsNumber() && entries_[n].first.ToNumber() == static_cast<double>(n + 1)) ++n;
    if (n == entries_.size()) return n;
    while (Find(Variant(static_cast<int64_t>(n + 1)))) ++n;
    return n;
}

// The result points into the entries, so a later change to the table can invalidate it.
const Variant* Table::Find(const Variant& key) const {
    if (key.IsNumber()) {
        // Fast path for list indexes.
        double d = key.ToNumber();
        if (d >= 1 && d <= static_cast<double>(entries_.size()) && std::trunc(d) == d) {
            const Entry& e = entries_[static_cast<size_t>(d) - 1];
            // Position is only a hint: after an erase or with mixed keys, entry d - 1 may hold
            // another key, and the scan below decides.
            if (e.first == key) return &e.second;
        }
    }
    for (const Entry& e : entries_) {
        if (e.first == key) return &e.second;
    }
    return nullptr;
}

Variant Table::Get(const Variant& key) const {
    const Variant* v = Find(key);
    return v ? *v : Variant();
}

// Keeps keys unique. An existing key keeps its position, and a nil value removes the entry or, for
// a new key, adds nothing.
void Table::Set(Variant key, Variant value) {
    if (key.IsNil()) throw std::invalid_argument("table key is nil");
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            if (value.IsNil()) entries_.erase(it);
            else it->second = std::move(value);
            return;
        }
    }
    if (!value.IsNil()) entries_.emplace_back(std::move(key), std::move(value));
}

// Fills the first gap: with keys 1, 2 and 4 the value goes to 3. Appending nil changes nothing.
void Table::Append(Variant value) { Set(Variant(static_cast<int64_t>(ArrayLength() + 1)), std::move(value)); }

std::vector<Variant> Table::Values() const {
    std::vector<Variant> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.second);
    return out;
}

namespace {

template <class Json>
Variant FromJsonOf(const Json& json) {
    switch (json.type()) {
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::discarded: return Variant();
        case nlohmann::json::value_t::boolean: return Variant(json.template get<bool>());
        case nlohmann::json::value_t::number_integer: return Variant(json.template get<int64_t>());
        case nlohmann::json::value_t::number_unsigned: {
            uint64_t u = json.template get<uint64_t>();
            // Values above INT64_MAX do not fit an integer and become doubles, which may round.
            if (u <= static_cast<uint64_t>(INT64_MAX)) return Variant(static_cast<int64_t>(u));
            return Variant(static_cast<double>(u));
        }
        case nlohmann::json::value_t::number_float: return Variant(json.template get<double>());
        case nlohmann::json::value_t::string: return Variant(json.template get<std::string>());
        case nlohmann::json::value_t::binary: {
            const auto& b = json.get_binary();
            return Variant::Bytes(b.data(), b.size());
        }
        case nlohmann::json::value_t::array: {
            std::vector<Variant> values;
            values.reserve(json.size());
            for (const auto& e : json) values.push_back(FromJsonOf(e));
            return Variant(Table::List(std::move(values)));
        }
        case nlohmann::json::value_t::object: {
            Table t;
            for (auto it = json.begin(); it != json.end(); ++it) {
                Variant v = FromJsonOf(it.value());
                if (!v.IsNil()) t.AddUnique(Variant(it.key()), std::move(v));  // as in Lua, nil is no entry
            }
            return Variant(std::move(t));
        }
    }
    return Variant();
}

}  // namespace

Variant FromJson(const nlohmann::json& json) { return FromJsonOf(json); }
Variant FromJson(const nlohmann::ordered_json& json) { return FromJsonOf(json); }

nlohmann::json ToJson(const Variant& value) {
    switch (value.kind()) {
        case Variant::Kind::Nil:
        case Variant::Kind::Object:
        case Variant::Kind::Function: return nullptr;
        case Variant::Kind::Bool: return value.AsBool();
        case Variant::Kind::Integer: return value.ToInteger();
        case Variant::Kind::Number: return value.ToNumber();
        case Variant::Kind::String: return value.AsString();
        case Variant::Kind::Table: {
            const Table& t = value.AsTable();
            // Only keys that are exactly 1 to n make an array, whatever their order. An empty
            // table becomes {}, so an empty JSON array does not come back as one.
            if (!t.empty() && t.ArrayLength() == t.size()) {
                nlohmann::json a = nlohmann::json::array();
                for (size_t i = 1; i <= t.size(); ++i) a.push_back(ToJson(t.Get(Variant(static_cast<int64_t>(i)))));
                return a;
            }
            nlohmann::json o = nlohmann::json::object();
            // Mixed keys are written as text: 1 = "a", x = "b" gives {"1":"a","x":"b"}. Keys with
            // the same text share one member, and the last one wins.
            for (const auto& [k, v] : t.entries()) o[k.ToText()] = ToJson(v);
            return o;
        }
    }
    return nullptr;
}

}  // namespace engine
