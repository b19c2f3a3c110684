#pragma once
// One registry of the types that anything names by text: templates (component fields from JSON),
// GameObject::AddComponent / GetComponent by type name, and the script binding.
//
// Each class registers itself once, beside the class, in its own .cpp (libraries are linked whole,
// so the static registrar is kept):
//
//   void GameManager::Bind(engine::TypeBuilder<GameManager>& b) {
//       b.Base<engine::Component>()
//        .AsComponent()                                    // AddComponent by name
//        .Method("Init", &GameManager::Init)
//        .Method("DelayCall", &GameManager::DelayCall)
//        .Method("Find", engine::Overload<int(int) const>(&GameManager::Find))     // overloads:
//        .Method("Find", engine::Overload<int(std::string) const>(&GameManager::Find))  // register each
//        .Method("Load", &GameManager::Load, {engine::Variant(false)})   // defaults of trailing args
//        .Property("localDebug", &GameManager::localDebug)  // field, read-write
//        .ReadOnly("localIncrement", &GameManager::localIncrement)
//        .Property("SysTime", &GameManager::GetSysTime, &GameManager::SetSysTime)
//        .StaticMethod("Instance", &GameManager::Instance)
//        .Enum<GameManager::LanguageType>("LanguageType", {{"None", GameManager::LanguageType::None}, ...});
//   }
//   VOSSA_REGISTER_TYPE(GameManager, "Com.Vossa.Framework.Manager.GameManager");
//
// The full name's prefix is the namespace table path in the scripts; a name without dots is a
// global ("Debugger"). Hidden() keeps a type out of the scripts (still found by name).
//
// Argument and result types handled by the generated conversions: bool, integers, float, double,
// enums (as integers), std::string, std::string_view (valid for the call), std::vector<uint8_t>
// (a byte string), Variant, Table, std::vector<T>, std::optional<T>, registered classes as T*, T&,
// Ref<T>, std::shared_ptr<T>, and callbacks as std::function<R(A...)> (a script function is
// accepted where one is expected; nil gives an empty function). A non-const lvalue reference to a
// value type (int&, std::string&) is an out-parameter: it takes no script argument and its final
// value follows the return value as an extra result. Other value types: specialise engine::Conv.
//
// Overloads are chosen by argument count and kinds (exact kinds beat conversions; a tie goes to the
// first registered). A derived type's member hides a base member of the same name.
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Variant.h"

namespace engine {

class GameObject;
class Component;

// ---------------------------------------------------------------------------------------------
// The arguments and results of one call, as the binding (Lua stack) or C++ (Variants) sees them.

class CallArgs {
public:
    virtual ~CallArgs() = default;
    virtual int Count() const = 0;
    virtual Variant::Kind KindAt(int i) const = 0;             // Nil past the end
    virtual const TypeInfo* ObjectTypeAt(int i) const = 0;    // for Object arguments
    virtual bool BoolAt(int i) const = 0;
    virtual double NumberAt(int i) const = 0;
    virtual int64_t IntegerAt(int i) const = 0;                // truncates; out of range throws
    virtual std::string_view StringAt(int i) const = 0;        // String arguments, valid for the call
    virtual ObjectRef ObjectAt(int i) const = 0;
    virtual FunctionRef FunctionAt(int i) const = 0;
    virtual Variant VariantAt(int i) const = 0;
};

class CallResults {
public:
    virtual ~CallResults() = default;
    virtual void Push(Variant value) = 0;
    virtual void PushNil() { Push(Variant()); }
    virtual void PushBool(bool v) { Push(Variant(v)); }
    virtual void PushNumber(double v) { Push(Variant(v)); }
    virtual void PushInteger(int64_t v) { Push(Variant(v)); }
    virtual void PushString(std::string_view v) { Push(Variant(v)); }
    virtual void PushObject(ObjectRef v) { Push(Variant(std::move(v))); }
};

class VariantArgs final : public CallArgs {
public:
    explicit VariantArgs(std::span<const Variant> values) : values_(values) {}
    int Count() const override { return static_cast<int>(values_.size()); }
    Variant::Kind KindAt(int i) const override { return i < Count() ? values_[i].kind() : Variant::Kind::Nil; }
    const TypeInfo* ObjectTypeAt(int i) const override;
    bool BoolAt(int i) const override { return values_[i].AsBool(); }
    double NumberAt(int i) const override { return values_[i].ToNumber(); }
    int64_t IntegerAt(int i) const override { return values_[i].ToInteger(); }
    std::string_view StringAt(int i) const override { return values_[i].AsString(); }
    ObjectRef ObjectAt(int i) const override { return values_[i].AsObject(); }
    FunctionRef FunctionAt(int i) const override;
    Variant VariantAt(int i) const override { return values_[i]; }

private:
    std::span<const Variant> values_;
};

class VariantResults final : public CallResults {
public:
    void Push(Variant value) override { values.push_back(std::move(value)); }
    std::vector<Variant> values;
};

// Keeps the first value pushed, without allocating a vector.
class SingleResult final : public CallResults {
public:
    void Push(Variant v) override {
        if (!set) value = std::move(v);
        set = true;
    }
    Variant value;
    bool set = false;
};

// ---------------------------------------------------------------------------------------------
// Registered types and their members.

struct MethodInfo {
    struct Overload {
        int minArgs = 0;  // script arguments, self excluded
        int maxArgs = 0;
        std::string (*signature)() = nullptr;  // "(integer, string)", for error messages
        // Score of the arguments (higher fits better), or -1 when they do not fit.
        std::function<int(const CallArgs&)> match;
        // self is a pointer to the owner type (null for static methods).
        std::function<void(void* self, const CallArgs&, CallResults&)> invoke;
    };
    std::string name;
    bool isStatic = false;
    const TypeInfo* owner = nullptr;
    std::vector<Overload> overloads;

    // The best overload for the arguments, or null.
    const Overload* Choose(const CallArgs& args) const;
    // Calls the best overload; throws std::invalid_argument naming the method when none fits.
    void Call(void* self, const CallArgs& args, CallResults& results) const;
};

struct PropertyInfo {
    std::string name;
    bool isStatic = false;
    const TypeInfo* owner = nullptr;
    std::string typeName;
    std::function<void(void* self, CallResults&)> get;
    std::function<void(void* self, const CallArgs& value)> set;  // null: read-only

    bool readOnly() const { return !set; }
    Variant Get(void* self) const;
    void Set(void* self, const Variant& value) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};

struct TypeInfo {
    std::string name;      // "GameManager"
    std::string ns;        // "Com.Vossa.Framework.Manager", empty for globals
    std::string fullName;  // "Com.Vossa.Framework.Manager.GameManager"
    std::type_index cppType = typeid(void);
    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // converts a pointer to this type into one to `base`
    bool scriptVisible = true;
    bool isEngineObject = false;
    // Component types: adds a new component of this type to the object.
    std::function<Component*(GameObject&)> addComponent;
    // Engine object types: whether an object is of this type (or derived from it), and the object
    // as this type (null when it is not one).
    bool (*isInstance)(const Object&) = nullptr;
    void* (*fromObject)(Object&) = nullptr;

    std::vector<std::unique_ptr<MethodInfo>> methods;
    std::vector<std::unique_ptr<PropertyInfo>> properties;
    std::vector<EnumInfo> enums;
    std::vector<std::pair<std::string, Variant>> constants;

    bool IsA(const TypeInfo* other) const;
    // Own members first, then the bases'.
    const MethodInfo* FindMethod(std::string_view name) const;
    const PropertyInfo* FindProperty(std::string_view name) const;
    const EnumInfo* FindEnum(std::string_view name) const;

    std::type_index pendingBase = typeid(void);  // base named before it was registered
};

namespace detail {
template <class T>
struct TypeSlot {
    static inline std::atomic<const TypeInfo*> value{nullptr};
};
}  // namespace detail

template <class T>
class TypeBuilder;

class TypeRegistry {
public:
    static TypeRegistry& Global();

    // Starts the registration of T under its full name; throws std::logic_error when T or the
    // name is registered already.
    template <class T>
    TypeBuilder<T> Add(std::string_view fullName);

    const TypeInfo* FindByFullName(std::string_view fullName) const;
    // The first type registered with that short name.
    const TypeInfo* FindByName(std::string_view name) const;
    // Full name first, then short name.
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // The registered type of an engine object's own class.
    const TypeInfo* TypeOfObject(const Object& object) const { return Find(typeid(object)); }
    // The most derived registered type the object is an instance of, also when its own class is
    // not registered; null when none is.
    const TypeInfo* NearestTypeOf(const Object& object) const;
    // In registration order.
    std::vector<const TypeInfo*> Types() const;

    // A namespace-level enum ("Com.Vossa.Framework.HotUpdateCode"): a table of integers.
    void AddEnum(std::string_view fullName, std::vector<std::pair<std::string, int64_t>> values);
    std::vector<std::pair<std::string, EnumInfo>> Enums() const;  // (namespace, enum)

    // Property access on an object by name, through its base types; used by templates.
    // Throw std::invalid_argument for an unknown or read-only property, a dead object or a value
    // that does not convert.
    static void SetProperty(const ObjectRef& object, std::string_view name, const Variant& value);
    static Variant GetProperty(const ObjectRef& object, std::string_view name);

private:
    TypeInfo& AddInfo(std::string_view fullName, std::type_index type);
    void LinkBase(TypeInfo& info, std::type_index base, void* (*toBase)(void*));
    template <class T>
    friend class TypeBuilder;

    mutable std::shared_mutex mutex_;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::unordered_map<std::string, TypeInfo*> byFullName_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::vector<std::pair<std::string, EnumInfo>> enums_;
    mutable std::unordered_map<std::type_index, const TypeInfo*> nearest_;  // by the object's class
};

// The registered type of T (null when T is not registered).
template <class T>
const TypeInfo* TypeOf() {
    const TypeInfo* t = detail::TypeSlot<std::remove_cv_t<T>>::value.load(std::memory_order_acquire);
    return t ? t : TypeRegistry::Global().Find(typeid(std::remove_cv_t<T>));
}

// ---------------------------------------------------------------------------------------------
// Object references from C++ pointers. Polymorphic objects take their most derived registered type.

[[noreturn]] void ThrowUnregistered(const char* typeName);

template <class T>
ObjectRef MakeObjectRef(T* object) {
    using U = std::remove_cv_t<T>;
    ObjectRef ref;
    if (!object) return ref;
    U* p = const_cast<U*>(object);
    if constexpr (std::is_polymorphic_v<U>) {
        const TypeInfo* exact = TypeOf<U>();
        if (exact && exact->cppType == typeid(*p)) {
            // The common case, without the registry's lock.
            ref.type = exact;
            ref.ptr = dynamic_cast<void*>(p);
        } else if (const TypeInfo* t = TypeRegistry::Global().Find(typeid(*p))) {
            ref.type = t;
            ref.ptr = dynamic_cast<void*>(p);
        } else if constexpr (std::is_base_of_v<Object, U>) {
            // An engine object of a class without registration: as its nearest registered base.
            if (const TypeInfo* near = TypeRegistry::Global().NearestTypeOf(*p)) {
                ref.type = near;
                ref.ptr = near->fromObject(*p);
            }
        }
    }
    if (!ref.type) {
        ref.type = TypeOf<U>();
        ref.ptr = p;
    }
    if (!ref.type) ThrowUnregistered(typeid(U).name());
    if constexpr (std::is_base_of_v<Object, U>) {
        ref.hold = ObjectRef::Hold::Engine;
        ref.holder = static_cast<const Object*>(p)->life();
    } else if constexpr (requires { p->weak_from_this(); }) {
        if (auto owner = p->weak_from_this().lock()) {
            ref.hold = ObjectRef::Hold::Shared;
            ref.holder = std::move(owner);
        }
    }
    return ref;
}

template <class T>
ObjectRef MakeObjectRef(const std::shared_ptr<T>& object) {
    ObjectRef ref = MakeObjectRef(object.get());
    if (ref.ptr && ref.hold != ObjectRef::Hold::Engine) {
        ref.hold = ObjectRef::Hold::Shared;
        ref.holder = std::const_pointer_cast<std::remove_cv_t<T>>(object);
    }
    return ref;
}

template <class T>
ObjectRef MakeObjectRef(const Ref<T>& object) {
    return MakeObjectRef(object.get());
}

// ---------------------------------------------------------------------------------------------
// Conversions. Conv<T> has kValue = true for value types; a class without a value conversion is
// taken as a registered object type.

namespace score {
inline constexpr int kNone = 0, kLoose = 1, kConvert = 2, kExact = 3, kExactType = 4;
}

[[noreturn]] void ThrowArgument(const CallArgs& args, int i, std::string_view expected);
[[noreturn]] void ThrowDestroyed(const TypeInfo* type);

template <class T, class Enable = void>
struct Conv {
    static constexpr bool kValue = false;
};

template <class T>
T FromVariant(const Variant& value);
template <class T>
Variant ToVariant(const T& value);

template <>
struct Conv<bool> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "bool";
    static int Match(const CallArgs& a, int i) { return a.KindAt(i) == Variant::Kind::Bool ? score::kExact : score::kNone; }
    static bool Get(const CallArgs& a, int i) { return a.BoolAt(i); }
    static void Push(CallResults& r, bool v) { r.PushBool(v); }
};

namespace detail {
inline bool IsIntegral(double v) { return std::isfinite(v) && std::trunc(v) == v; }
}  // namespace detail

template <class T>
struct Conv<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "integer";
    static int Match(const CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case Variant::Kind::Integer: return score::kExact;
            case Variant::Kind::Number: return detail::IsIntegral(a.NumberAt(i)) ? score::kExact : score::kLoose;
            default: return score::kNone;
        }
    }
    static T Get(const CallArgs& a, int i) {
        int64_t v = a.IntegerAt(i);
        bool fits;
        if constexpr (std::is_signed_v<T>) {
            fits = v >= static_cast<int64_t>(std::numeric_limits<T>::min()) && v <= static_cast<int64_t>(std::numeric_limits<T>::max());
        } else {
            fits = v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max());
        }
        if (!fits) ThrowArgument(a, i, "an integer in range");
        return static_cast<T>(v);
    }
    static void Push(CallResults& r, T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            r.PushNumber(static_cast<double>(v));
        } else {
            r.PushInteger(static_cast<int64_t>(v));
        }
    }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "number";
    static int Match(const CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case Variant::Kind::Integer: return score::kConvert;
            case Variant::Kind::Number: return detail::IsIntegral(a.NumberAt(i)) ? score::kConvert : score::kExact;
            default: return score::kNone;
        }
    }
    static T Get(const CallArgs& a, int i) {
        double v = a.NumberAt(i);
        if constexpr (sizeof(T) < sizeof(double)) {
            // Out of float range saturates to infinity instead of being undefined.
            if (v > static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::infinity();
            if (v < -static_cast<double>(std::numeric_limits<T>::max())) return -std::numeric_limits<T>::infinity();
        }
        return static_cast<T>(v);
    }
    static void Push(CallResults& r, T v) { r.PushNumber(static_cast<double>(v)); }
};

template <class T>
struct Conv<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "enum";
    using U = std::underlying_type_t<T>;
    static int Match(const CallArgs& a, int i) { return Conv<U>::Match(a, i); }
    static T Get(const CallArgs& a, int i) { return static_cast<T>(Conv<U>::Get(a, i)); }
    static void Push(CallResults& r, T v) { r.PushInteger(static_cast<int64_t>(v)); }
};

template <>
struct Conv<std::string> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "string";
    static int Match(const CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case Variant::Kind::String: return score::kExact;
            case Variant::Kind::Integer:
            case Variant::Kind::Number:  // as Lua turns numbers into strings
            case Variant::Kind::Nil: return score::kLoose;
            default: return score::kNone;
        }
    }
    static std::string Get(const CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case Variant::Kind::String: return std::string(a.StringAt(i));
            case Variant::Kind::Nil: return std::string();
            default: return a.VariantAt(i).ToText();
        }
    }
    static void Push(CallResults& r, const std::string& v) { r.PushString(v); }
};

template <>
struct Conv<std::string_view> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "string";
    static int Match(const CallArgs& a, int i) {
        auto k = a.KindAt(i);
        return k == Variant::Kind::String ? score::kExact : k == Variant::Kind::Nil ? score::kLoose : score::kNone;
    }
    static std::string_view Get(const CallArgs& a, int i) {
        return a.KindAt(i) == Variant::Kind::String ? a.StringAt(i) : std::string_view();
    }
    static void Push(CallResults& r, std::string_view v) { r.PushString(v); }
};

// Byte arrays cross as binary-safe strings.
template <>
struct Conv<std::vector<uint8_t>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "bytes";
    static int Match(const CallArgs& a, int i) { return Conv<std::string_view>::Match(a, i); }
    static std::vector<uint8_t> Get(const CallArgs& a, int i) {
        std::string_view s = Conv<std::string_view>::Get(a, i);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
    static void Push(CallResults& r, const std::vector<uint8_t>& v) {
        r.PushString(std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
};

template <>
struct Conv<Variant> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "any";
    static int Match(const CallArgs&, int) { return score::kLoose; }
    static Variant Get(const CallArgs& a, int i) { return a.VariantAt(i); }
    static void Push(CallResults& r, const Variant& v) { r.Push(v); }
};

template <>
struct Conv<Table> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "table";
    static int Match(const CallArgs& a, int i) {
        auto k = a.KindAt(i);
        return k == Variant::Kind::Table ? score::kExact : k == Variant::Kind::Nil ? score::kLoose : score::kNone;
    }
    static Table Get(const CallArgs& a, int i) {
        Variant v = a.VariantAt(i);
        return v.IsTable() ? std::move(v.AsTable()) : Table();
    }
    static void Push(CallResults& r, const Table& v) { r.Push(Variant(v)); }
};

template <class T>
struct Conv<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "list";
    static int Match(const CallArgs& a, int i) {
        auto k = a.KindAt(i);
        return k == Variant::Kind::Table ? score::kConvert : k == Variant::Kind::Nil ? score::kLoose : score::kNone;
    }
    static std::vector<T> Get(const CallArgs& a, int i) {
        std::vector<T> out;
        Variant v = a.VariantAt(i);
        if (!v.IsTable()) return out;
        const Table& t = v.AsTable();
        size_t n = t.ArrayLength();
        out.reserve(n);
        for (size_t k = 1; k <= n; ++k) out.push_back(FromVariant<T>(t.Get(Variant(k))));
        return out;
    }
    static void Push(CallResults& r, const std::vector<T>& v) {
        std::vector<Variant> values;
        values.reserve(v.size());
        for (const T& e : v) values.push_back(ToVariant<T>(e));
        r.Push(Variant(Table::List(std::move(values))));
    }
};

template <class T>
struct Conv<std::optional<T>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = Conv<T>::kName;
    static int Match(const CallArgs& a, int i) {
        return a.KindAt(i) == Variant::Kind::Nil ? score::kExact : Conv<T>::Match(a, i);
    }
    static std::optional<T> Get(const CallArgs& a, int i) {
        if (a.KindAt(i) == Variant::Kind::Nil) return std::nullopt;
        return Conv<T>::Get(a, i);
    }
    static void Push(CallResults& r, const std::optional<T>& v) {
        if (v) Conv<T>::Push(r, *v);
        else r.PushNil();
    }
};

namespace detail {
template <class T>
inline constexpr bool kObjectType = std::is_class_v<T> && !Conv<T>::kValue;

template <class T>
int MatchObject(const CallArgs& a, int i) {
    switch (a.KindAt(i)) {
        case Variant::Kind::Nil: return score::kConvert;
        case Variant::Kind::Object: {
            const TypeInfo* want = TypeOf<T>();
            const TypeInfo* have = a.ObjectTypeAt(i);
            if (!want || !have) return score::kNone;
            if (have == want) return score::kExactType;
            return have->IsA(want) ? score::kExact : score::kNone;
        }
        default: return score::kNone;
    }
}

template <class T>
std::string ObjectName() {
    const TypeInfo* t = TypeOf<T>();
    return t ? t->name : std::string("object");
}

// The object as T, or null for nil; a destroyed object throws unless `deadAsNull`.
template <class T>
T* GetObject(const CallArgs& a, int i, bool deadAsNull, ObjectRef* refOut = nullptr) {
    if (a.KindAt(i) == Variant::Kind::Nil) return nullptr;
    ObjectRef ref = a.ObjectAt(i);
    if (!ref.IsAlive()) {
        if (deadAsNull) return nullptr;
        ThrowDestroyed(ref.type);
    }
    void* p = ref.As(TypeOf<T>());
    if (!p) ThrowArgument(a, i, TypeOf<T>() ? TypeOf<T>()->name : "a registered object");
    if (refOut) *refOut = std::move(ref);
    return static_cast<T*>(p);
}
}  // namespace detail

template <class T>
struct Conv<T*, std::enable_if_t<detail::kObjectType<std::remove_cv_t<T>>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "object";
    using U = std::remove_cv_t<T>;
    static std::string Name() { return detail::ObjectName<U>(); }
    static int Match(const CallArgs& a, int i) { return detail::MatchObject<U>(a, i); }
    static T* Get(const CallArgs& a, int i) { return detail::GetObject<U>(a, i, false); }
    static void Push(CallResults& r, T* v) {
        if (v) r.PushObject(MakeObjectRef(v));
        else r.PushNil();
    }
};

// A destroyed object arrives as a handle that tests false, as the engine's null test expects.
template <class T>
struct Conv<Ref<T>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "object";
    static std::string Name() { return detail::ObjectName<T>(); }
    static int Match(const CallArgs& a, int i) { return detail::MatchObject<T>(a, i); }
    static Ref<T> Get(const CallArgs& a, int i) { return Ref<T>(detail::GetObject<T>(a, i, true)); }
    static void Push(CallResults& r, const Ref<T>& v) {
        if (v) r.PushObject(MakeObjectRef(v.get()));
        else r.PushNil();
    }
};

[[noreturn]] void ThrowNotShared(const TypeInfo* type);

template <class T>
struct Conv<std::shared_ptr<T>, std::enable_if_t<detail::kObjectType<std::remove_cv_t<T>>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "object";
    using U = std::remove_cv_t<T>;
    static std::string Name() { return detail::ObjectName<U>(); }
    static int Match(const CallArgs& a, int i) { return detail::MatchObject<U>(a, i); }
    static std::shared_ptr<T> Get(const CallArgs& a, int i) {
        ObjectRef ref;
        U* p = detail::GetObject<U>(a, i, false, &ref);
        if (!p) return nullptr;
        if (ref.hold != ObjectRef::Hold::Shared) ThrowNotShared(ref.type);
        return std::shared_ptr<T>(ref.holder, p);
    }
    static void Push(CallResults& r, const std::shared_ptr<T>& v) {
        if (v) r.PushObject(MakeObjectRef(v));
        else r.PushNil();
    }
};

// Callbacks. A C++ function handed to the scripts becomes a Lua function; handed back where the
// same signature is expected, the original std::function is returned unwrapped.
template <class Sig>
class NativeCallback;

template <class R, class... A>
class NativeCallback<R(A...)> final : public Callable {
public:
    explicit NativeCallback(std::function<R(A...)> fn) : fn_(std::move(fn)) {}
    const std::function<R(A...)>& function() const { return fn_; }
    std::vector<Variant> Call(std::span<const Variant> args) override {
        return CallWith(args, std::index_sequence_for<A...>{});
    }

private:
    template <size_t... I>
    std::vector<Variant> CallWith(std::span<const Variant> args, std::index_sequence<I...>) {
        static const Variant nil;
        auto at = [&](size_t i) -> const Variant& { return i < args.size() ? args[i] : nil; };
        if constexpr (std::is_void_v<R>) {
            fn_(FromVariant<std::decay_t<A>>(at(I))...);
            return {};
        } else {
            std::vector<Variant> out;
            out.push_back(ToVariant<std::decay_t<R>>(fn_(FromVariant<std::decay_t<A>>(at(I))...)));
            return out;
        }
    }
    std::function<R(A...)> fn_;
};

template <class R, class... A>
struct Conv<std::function<R(A...)>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "function";
    static int Match(const CallArgs& a, int i) {
        auto k = a.KindAt(i);
        return k == Variant::Kind::Function ? score::kExact : k == Variant::Kind::Nil ? score::kConvert : score::kNone;
    }
    static std::function<R(A...)> Get(const CallArgs& a, int i) {
        if (a.KindAt(i) != Variant::Kind::Function) return {};
        return FromCallable(a.FunctionAt(i));
    }
    static std::function<R(A...)> FromCallable(FunctionRef callable) {
        if (!callable) return {};
        if (auto* native = dynamic_cast<NativeCallback<R(A...)>*>(callable.get())) return native->function();
        return [callable = std::move(callable)](A... args) -> R {
            std::array<Variant, sizeof...(A)> values{ToVariant<std::decay_t<A>>(args)...};
            std::vector<Variant> results = callable->Call(values);
            if constexpr (!std::is_void_v<R>) {
                return FromVariant<std::decay_t<R>>(results.empty() ? Variant() : results.front());
            }
        };
    }
    static void Push(CallResults& r, const std::function<R(A...)>& v) {
        if (v) r.Push(Variant(FunctionRef(std::make_shared<NativeCallback<R(A...)>>(v))));
        else r.PushNil();
    }
};

template <>
struct Conv<FunctionRef> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "function";
    static int Match(const CallArgs& a, int i) { return Conv<std::function<void()>>::Match(a, i); }
    static FunctionRef Get(const CallArgs& a, int i) {
        return a.KindAt(i) == Variant::Kind::Function ? a.FunctionAt(i) : nullptr;
    }
    static void Push(CallResults& r, const FunctionRef& v) {
        if (v) r.Push(Variant(v));
        else r.PushNil();
    }
};

template <class T>
T FromVariant(const Variant& value) {
    VariantArgs args(std::span<const Variant>(&value, 1));
    if (Conv<T>::Match(args, 0) == score::kNone) ThrowArgument(args, 0, Conv<T>::kName);
    return Conv<T>::Get(args, 0);
}

template <class T>
Variant ToVariant(const T& value) {
    SingleResult result;
    Conv<T>::Push(result, value);
    return std::move(result.value);
}

// ---------------------------------------------------------------------------------------------
// Parameters: how each C++ parameter takes its script argument.

template <class P>
struct Param {
    using U = std::remove_cvref_t<P>;
    // int&, std::string&: filled by the function, returned as an extra result.
    static constexpr bool kOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>> && Conv<U>::kValue;
    // T& of a registered class: a non-null object.
    static constexpr bool kObjectRef = std::is_reference_v<P> && detail::kObjectType<U>;
    using Store = std::conditional_t<kObjectRef, U*, U>;

    static int Match(const CallArgs& a, int i) {
        if constexpr (kObjectRef) {
            return a.KindAt(i) == Variant::Kind::Nil ? score::kNone : detail::MatchObject<U>(a, i);
        } else {
            return Conv<U>::Match(a, i);
        }
    }
    static Store Get(const CallArgs& a, int i) {
        if constexpr (kObjectRef) {
            U* p = detail::GetObject<U>(a, i, false);
            if (!p) ThrowArgument(a, i, TypeOf<U>() ? TypeOf<U>()->name : "an object");
            return p;
        } else {
            return Conv<U>::Get(a, i);
        }
    }
    static decltype(auto) Pass(Store& s) {
        if constexpr (kObjectRef) {
            return static_cast<P>(*s);
        } else if constexpr (kOut) {
            return static_cast<P>(s);
        } else if constexpr (std::is_reference_v<P>) {
            return static_cast<const U&>(s);
        } else {
            return static_cast<U&&>(s);
        }
    }
    static std::string Name() {
        if constexpr (kObjectRef) {
            return detail::ObjectName<U>();
        } else if constexpr (requires { Conv<U>::Name(); }) {
            return Conv<U>::Name();
        } else {
            return Conv<U>::kName;
        }
    }
};

namespace detail {

template <class... P>
struct Params {
    static constexpr size_t N = sizeof...(P);
    static constexpr std::array<bool, N + 1> outs{Param<P>::kOut..., false};
    static constexpr int InCount() {
        int n = 0;
        for (size_t i = 0; i < N; ++i) n += outs[i] ? 0 : 1;
        return n;
    }
    // The script argument index of each in-parameter.
    static constexpr std::array<int, N + 1> ScriptIndex() {
        std::array<int, N + 1> idx{};
        int n = 0;
        for (size_t i = 0; i < N; ++i) {
            idx[i] = outs[i] ? -1 : n;
            n += outs[i] ? 0 : 1;
        }
        return idx;
    }
    static std::string Signature() {
        std::string s = "(";
        bool first = true;
        ((Param<P>::kOut ? void() : (s += first ? "" : ", ", s += Param<P>::Name(), first = false, void())), ...);
        return s + ")";
    }
    static int Match(const CallArgs& a, int minArgs) {
        int n = a.Count();
        if (n < minArgs || n > InCount()) return -1;
        return MatchEach(a, n, std::index_sequence_for<P...>{});
    }
    template <size_t... I>
    static int MatchEach(const CallArgs& a, int n, std::index_sequence<I...>) {
        [[maybe_unused]] constexpr auto idx = ScriptIndex();
        int total = 0;
        bool ok = true;
        [[maybe_unused]] auto one = [&](int j, int s) {
            if (j < 0 || j >= n || !ok) return;
            if (s == score::kNone) ok = false;
            total += s;
        };
        (one(idx[I], idx[I] >= 0 && idx[I] < n ? Param<P>::Match(a, idx[I]) : 1), ...);
        return ok ? total : -1;
    }

    template <size_t I>
    static typename Param<std::tuple_element_t<I, std::tuple<P...>>>::Store Load(const CallArgs& a, const std::vector<Variant>& defaults) {
        using Pi = Param<std::tuple_element_t<I, std::tuple<P...>>>;
        constexpr int j = ScriptIndex()[I];
        if constexpr (j < 0) {
            return typename Pi::Store{};
        } else {
            if (j < a.Count()) {
                // Checked here, so that a single overload needs no separate matching pass.
                if (Pi::Match(a, j) == score::kNone) ThrowArgument(a, j, Pi::Name());
                return Pi::Get(a, j);
            }
            size_t k = static_cast<size_t>(j - (InCount() - static_cast<int>(defaults.size())));
            VariantArgs d(std::span<const Variant>(&defaults[k], 1));
            return Pi::Get(d, 0);
        }
    }

    template <class F, class... Self>
    static void Invoke(F& f, const CallArgs& a, CallResults& r, const std::vector<Variant>& defaults, Self&&... self) {
        InvokeWith(f, a, r, defaults, std::index_sequence_for<P...>{}, std::forward<Self>(self)...);
    }
    template <class F, size_t... I, class... Self>
    static void InvokeWith(F& f, const CallArgs& a, CallResults& r, const std::vector<Variant>& defaults, std::index_sequence<I...>, Self&&... self) {
        std::tuple<typename Param<P>::Store...> stores{Load<I>(a, defaults)...};
        using R = std::invoke_result_t<F&, Self..., P...>;
        if constexpr (std::is_void_v<R>) {
            std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
        } else if constexpr (std::is_lvalue_reference_v<R> && kObjectType<std::remove_cvref_t<R>>) {
            R result = std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
            Conv<std::remove_cvref_t<R>*>::Push(r, &result);
        } else {
            decltype(auto) result = std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
            Conv<std::remove_cvref_t<R>>::Push(r, result);
        }
        (PushOut<I>(r, std::get<I>(stores)), ...);
    }
    template <size_t I, class S>
    static void PushOut(CallResults& r, S& s) {
        if constexpr (outs[I]) Conv<std::remove_cvref_t<std::tuple_element_t<I, std::tuple<P...>>>>::Push(r, s);
    }
};

template <class... P>
struct TypeList {};

// Signature of a function pointer, member function pointer or lambda.
template <class F>
struct Fn : Fn<decltype(&F::operator())> {
    static constexpr bool kMember = false;
};
template <class L, class R, class... P>
struct Fn<R (L::*)(P...) const> {
    using Ret = R;
    using Args = TypeList<P...>;
    static constexpr bool kMember = false;
};
template <class L, class R, class... P>
struct Fn<R (L::*)(P...)> : Fn<R (L::*)(P...) const> {};
template <class L, class R, class... P>
struct Fn<R (L::*)(P...) const noexcept> : Fn<R (L::*)(P...) const> {};
template <class L, class R, class... P>
struct Fn<R (L::*)(P...) noexcept> : Fn<R (L::*)(P...) const> {};
template <class R, class... P>
struct Fn<R (*)(P...)> {
    using Ret = R;
    using Args = TypeList<P...>;
    static constexpr bool kMember = false;
};
template <class R, class... P>
struct Fn<R (*)(P...) noexcept> : Fn<R (*)(P...)> {};

// Member function pointers, told apart from lambdas.
template <class F>
struct MemberFn {
    static constexpr bool kMember = false;
};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...)> {
    static constexpr bool kMember = true;
    using Class = C;
    using Args = TypeList<P...>;
};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const> : MemberFn<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) noexcept> : MemberFn<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const noexcept> : MemberFn<R (C::*)(P...)> {};

template <class T, bool kWithSelf, class F, class... P>
void AddOverload(MethodInfo& m, F f, std::vector<Variant> defaults, TypeList<P...>) {
    using Ps = Params<P...>;
    constexpr int in = Ps::InCount();
    if (static_cast<int>(defaults.size()) > in) throw std::logic_error("more defaults than arguments for " + m.name);
    MethodInfo::Overload o;
    o.maxArgs = in;
    o.minArgs = in - static_cast<int>(defaults.size());
    o.signature = &Ps::Signature;  // late: parameter types may register after this one
    int minArgs = o.minArgs;
    o.match = [minArgs](const CallArgs& a) { return Ps::Match(a, minArgs); };
    if constexpr (kWithSelf) {
        o.invoke = [f, defaults = std::move(defaults)](void* self, const CallArgs& a, CallResults& r) mutable {
            Ps::Invoke(f, a, r, defaults, static_cast<T*>(self));
        };
    } else {
        o.invoke = [f, defaults = std::move(defaults)](void*, const CallArgs& a, CallResults& r) mutable {
            Ps::Invoke(f, a, r, defaults);
        };
    }
    m.overloads.push_back(std::move(o));
}

// The self parameter of an instance-method lambda (T&, const T&, T*) is dropped from the script's view.
template <class T, class First, class... Rest>
struct SelfLambda {
    static_assert(std::is_same_v<std::remove_cvref_t<std::remove_pointer_t<First>>, T> ||
                      std::is_base_of_v<std::remove_cvref_t<std::remove_pointer_t<First>>, T>,
                  "an instance-method lambda takes the object (T& or T*) first");
    using Args = TypeList<Rest...>;
    static constexpr bool kPointer = std::is_pointer_v<First>;
};
template <class T, class L>
struct SelfOf;
template <class T, class... P>
struct SelfOf<T, TypeList<P...>> : SelfLambda<T, P...> {};

}  // namespace detail

// Picks one of a set of overloaded functions: engine::Overload<int(int) const>(&X::Find).
template <class Sig, class C>
constexpr auto Overload(Sig C::*f) {
    return f;
}
template <class Sig>
constexpr Sig* Overload(Sig* f) {
    return f;
}

// ---------------------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base class");
        TypeRegistry::Global().LinkBase(info_, typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }
    // Kept out of the scripts; still found by name for templates and components.
    TypeBuilder& Hidden() {
        info_.scriptVisible = false;
        return *this;
    }
    TypeBuilder& Factory(std::function<Component*(GameObject&)> addComponent) {
        info_.addComponent = std::move(addComponent);
        return *this;
    }
    // Components: adds through GameObject::AddComponent<T>() (GameObject.h must be included where
    // this is called).
    template <class G = GameObject>
    TypeBuilder& AsComponent() {
        info_.addComponent = [](G& go) -> Component* { return &*go.template AddComponent<T>(); };
        return *this;
    }

    // An instance method: a member function pointer, or a lambda taking T& (or T*) first.
    template <class F>
    TypeBuilder& Method(std::string name, F f, std::vector<Variant> defaults = {}) {
        MethodInfo& m = MethodSlot(std::move(name), false);
        if constexpr (detail::MemberFn<F>::kMember) {
            static_assert(std::is_base_of_v<typename detail::MemberFn<F>::Class, T>, "member of another class");
            detail::AddOverload<T, true>(m, f, std::move(defaults), typename detail::MemberFn<F>::Args{});
        } else {
            using S = detail::SelfOf<T, typename detail::Fn<F>::Args>;
            detail::AddOverload<T, true>(m, WrapSelf<F, S::kPointer>(f), std::move(defaults), typename S::Args{});
        }
        return *this;
    }
    // A static method: a function pointer or a lambda.
    template <class F>
    TypeBuilder& StaticMethod(std::string name, F f, std::vector<Variant> defaults = {}) {
        static_assert(!detail::MemberFn<F>::kMember, "StaticMethod takes a function, not a member function");
        MethodInfo& m = MethodSlot(std::move(name), true);
        detail::AddOverload<T, false>(m, f, std::move(defaults), typename detail::Fn<F>::Args{});
        return *this;
    }

    // A data member, read-write.
    template <class M, class C>
        requires(!std::is_function_v<M>)
    TypeBuilder& Property(std::string name, M C::*field) {
        static_assert(std::is_base_of_v<C, T>, "member of another class");
        return AddProperty<M>(std::move(name), false, [field](void* self, CallResults& r) { Conv<M>::Push(r, static_cast<T*>(self)->*field); },
                              [field](void* self, const CallArgs& a) { static_cast<T*>(self)->*field = CheckedGet<M>(a); });
    }
    // A getter and a setter: member functions or lambdas (T& first).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<T&>()))>;
        return AddProperty<V>(std::move(name), false, MakeGet<V>(getter), MakeSet(setter));
    }
    // Read-only: a data member, a getter member function or a lambda.
    template <class G>
    TypeBuilder& ReadOnly(std::string name, G getter) {
        using V = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<T&>()))>;
        return AddProperty<V>(std::move(name), false, MakeGet<V>(getter), nullptr);
    }

    // Static: a variable, or a getter and setter function.
    template <class V>
        requires(!std::is_function_v<V>)
    TypeBuilder& StaticProperty(std::string name, V* variable) {
        return AddProperty<V>(std::move(name), true, [variable](void*, CallResults& r) { Conv<V>::Push(r, *variable); },
                              [variable](void*, const CallArgs& a) { *variable = CheckedGet<V>(a); });
    }
    template <class G, class S>
    TypeBuilder& StaticProperty(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G>>;
        using A = std::remove_cvref_t<typename FirstArg<typename detail::Fn<S>::Args>::type>;
        return AddProperty<V>(std::move(name), true, [getter](void*, CallResults& r) { Conv<V>::Push(r, getter()); },
                              [setter](void*, const CallArgs& a) { setter(CheckedGet<A>(a)); });
    }
    template <class G>
    TypeBuilder& StaticReadOnly(std::string name, G getter) {
        if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
            using V = std::remove_cv_t<std::remove_pointer_t<G>>;
            return AddProperty<V>(std::move(name), true, [getter](void*, CallResults& r) { Conv<V>::Push(r, *getter); }, nullptr);
        } else {
            using V = std::remove_cvref_t<std::invoke_result_t<G>>;
            return AddProperty<V>(std::move(name), true, [getter](void*, CallResults& r) { Conv<V>::Push(r, getter()); }, nullptr);
        }
    }

    // A nested enum: Type.Name.Value == integer.
    template <class E>
        requires std::is_enum_v<E>
    TypeBuilder& Enum(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
        EnumInfo e{std::move(name), {}};
        for (auto& [k, v] : values) e.values.emplace_back(k, static_cast<int64_t>(v));
        info_.enums.push_back(std::move(e));
        return *this;
    }
    TypeBuilder& Enum(std::string name, std::initializer_list<std::pair<const char*, int64_t>> values) {
        EnumInfo e{std::move(name), {}};
        for (auto& [k, v] : values) e.values.emplace_back(k, v);
        info_.enums.push_back(std::move(e));
        return *this;
    }
    TypeBuilder& Constant(std::string name, Variant value) {
        info_.constants.emplace_back(std::move(name), std::move(value));
        return *this;
    }

private:
    template <class L>
    struct FirstArg;
    template <class A0, class... Rest>
    struct FirstArg<detail::TypeList<A0, Rest...>> {
        using type = A0;
    };

    template <class F, bool kPointer>
    static auto WrapSelf(F f) {
        return [f](T* self, auto&&... args) -> decltype(auto) {
            if constexpr (kPointer) {
                return f(self, std::forward<decltype(args)>(args)...);
            } else {
                return f(*self, std::forward<decltype(args)>(args)...);
            }
        };
    }

    template <class V>
    static V CheckedGet(const CallArgs& a) {
        if (Conv<V>::Match(a, 0) == score::kNone) ThrowArgument(a, 0, Conv<V>::kName);
        return Conv<V>::Get(a, 0);
    }
    template <class V, class G>
    static std::function<void(void*, CallResults&)> MakeGet(G getter) {
        return [getter](void* self, CallResults& r) {
            decltype(auto) v = std::invoke(getter, *static_cast<T*>(self));
            Conv<V>::Push(r, v);
        };
    }
    template <class S>
    static std::function<void(void*, const CallArgs&)> MakeSet(S setter) {
        if constexpr (detail::MemberFn<S>::kMember) {
            using A = std::remove_cvref_t<typename FirstArg<typename detail::MemberFn<S>::Args>::type>;
            return [setter](void* self, const CallArgs& a) { std::invoke(setter, *static_cast<T*>(self), CheckedGet<A>(a)); };
        } else {
            using L = typename detail::Fn<S>::Args;
            using A = std::remove_cvref_t<typename FirstArg<typename Rest<L>::type>::type>;
            return [setter](void* self, const CallArgs& a) { setter(*static_cast<T*>(self), CheckedGet<A>(a)); };
        }
    }
    template <class L>
    struct Rest;
    template <class A0, class... R>
    struct Rest<detail::TypeList<A0, R...>> {
        using type = detail::TypeList<R...>;
    };

    template <class V>
    TypeBuilder& AddProperty(std::string name, bool isStatic, std::function<void(void*, CallResults&)> get,
                             std::function<void(void*, const CallArgs&)> set) {
        auto p = std::make_unique<PropertyInfo>();
        p->name = std::move(name);
        p->isStatic = isStatic;
        p->owner = &info_;
        p->typeName = Conv<V>::kName;
        p->get = std::move(get);
        p->set = std::move(set);
        info_.properties.push_back(std::move(p));
        return *this;
    }

    MethodInfo& MethodSlot(std::string name, bool isStatic) {
        for (auto& m : info_.methods) {
            if (m->name == name) {
                if (m->isStatic != isStatic) throw std::logic_error(info_.fullName + "." + name + ": static and instance overloads mixed");
                return *m;
            }
        }
        auto m = std::make_unique<MethodInfo>();
        m->name = std::move(name);
        m->isStatic = isStatic;
        m->owner = &info_;
        info_.methods.push_back(std::move(m));
        return *info_.methods.back();
    }

    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Add(std::string_view fullName) {
    TypeInfo& info = AddInfo(fullName, typeid(T));
    if constexpr (std::is_base_of_v<Object, T>) {
        info.isEngineObject = true;
        info.isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        info.fromObject = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    }
    detail::TypeSlot<T>::value.store(&info, std::memory_order_release);
    return TypeBuilder<T>(info);
}

// Registers T at static initialisation: TypeRegistrar<T> r("Full.Name", &T::Bind);
template <class T>
struct TypeRegistrar {
    TypeRegistrar(std::string_view fullName, void (*bind)(TypeBuilder<T>&)) {
        TypeBuilder<T> b = TypeRegistry::Global().Add<T>(fullName);
        if (bind) bind(b);
    }
};

#define VOSSA_TYPE_CONCAT2(a, b) a##b
#define VOSSA_TYPE_CONCAT(a, b) VOSSA_TYPE_CONCAT2(a, b)
// In the class's .cpp: registers T through its static void Bind(engine::TypeBuilder<T>&).
#define VOSSA_REGISTER_TYPE(T, fullName) \
    static const ::engine::TypeRegistrar<T> VOSSA_TYPE_CONCAT(vossaTypeRegistrar_, __COUNTER__){fullName, &T::Bind}

}  // namespace engine
