/*
 * Converts between script values and C++ types, and turns a C++ function into a registered
 * overload. Conv<T> scores an argument with Match, reads it with Get and writes a result with
 * Push. Param adapts that to how a parameter is declared, and Params applies it to a whole
 * parameter list: it scores a call, loads the arguments or their defaults, invokes the function
 * and pushes the results. AddOverload wraps this in plain function pointers stored in a
 * MethodInfo. FromVariant and ToVariant run the same conversions on a single Variant, which lists
 * and callbacks build on.
 */
#pragma once
// How values cross between C++ and the scripts, and how a registered function is called.
// Conv<T> has kValue = true for value types; a class without a value conversion is taken as a
// registered object type. The types handled are listed at the top of TypeRegistry.h; other value
// types specialise engine::Conv.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/Variant.h"

namespace engine {

namespace score {
// MatchEach adds these up over the arguments given, and a single kNone rejects the overload. An
// object of exactly the wanted type scores 4 and one of a derived type 3, so overloads on a base
// and on a derived class can be told apart.
inline constexpr int kNone = 0, kLoose = 1, kConvert = 2, kExact = 3, kExactType = 4;
}

[[noreturn]] void ThrowArgument(const CallArgs& args, int i, std::string_view expected);
[[noreturn]] void ThrowDestroyed(const TypeInfo* type);

template <class T, class Enable = void>
struct Conv {
    // A type that no specialisation covers lands here. kObjectType reads this flag, so
    // specialising Conv for a class turns it from an object type into a value type; the
    // specialisation must be declared before the first use of Conv for that class.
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
// 3.0 passes and 3.5 does not; infinities and NaN are ruled out first, since trunc leaves an
// infinity equal to itself.
inline bool IsIntegral(double v) { return std::isfinite(v) && std::trunc(v) == v; }
}  // namespace detail

template <class T>
struct Conv<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "integer";
    // Mirrors the floating-point Match so that overloads on int and double separate. The value 3.0
    // scores kExact here and kConvert there, while 3.5 scores kLoose here and kExact there.
    static int Match(const CallArgs& a, int i) {
        switch (a.KindAt(i)) {
            case Variant::Kind::Integer: return score::kExact;
            case Variant::Kind::Number: return detail::IsIntegral(a.NumberAt(i)) ? score::kExact : score::kLoose;
            default: return score::kNone;
        }
    }
    // Takes the value as a 64-bit integer, with any fraction cut off, then checks it against T.
    // For int8_t, 200 throws instead of wrapping to -56.
    static T Get(const CallArgs& a, int i) {
        int64_t v = a.IntegerAt(i);
        bool fits;
        if constexpr (std::is_signed_v<T>) {
            fits = v >= static_cast<int64_t>(std::numeric_limits<T>::min()) && v <= static_cast<int64_t>(std::numeric_limits<T>::max());
        } else {
            // The sign is tested first, as -1 cast to uint64_t would be huge. The comparison is
            // unsigned because the maximum of a 64-bit T does not fit in int64_t.
            fits = v >= 0 && static_cast<uint64_t>(v) <= static_cast<uint64_t>(std::numeric_limits<T>::max());
        }
        if (!fits) ThrowArgument(a, i, "an integer in range");
        return static_cast<T>(v);
    }
    static void Push(CallResults& r, T v) {
        // A 64-bit unsigned value above the int64_t maximum would turn negative as an integer, so
        // this width goes out as a double, which is exact up to 2^53.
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
        // Only types narrower than double can overflow here: for float, 1e39 becomes infinity.
        if constexpr (sizeof(T) < sizeof(double)) {
            // Out of float range saturates to infinity instead of being undefined.
            if (v > static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::infinity();
            if (v < -static_cast<double>(std::numeric_limits<T>::max())) return -std::numeric_limits<T>::infinity();
        }
        // NaN fails both comparisons above and passes through as NaN.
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
    // The range check is that of the underlying type, not of the enumerators: an enum over int
    // accepts 7 even if no enumerator has that value.
    static T Get(const CallArgs& a, int i) { return static_cast<T>(Conv<U>::Get(a, i)); }
    static void Push(CallResults& r, T v) { r.PushInteger(static_cast<int64_t>(v)); }
};

template <>
struct Conv<std::string> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "string";
    // Numbers and nil pass at the lowest score, so an overload that takes a number outscores this
    // one when given a number.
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
            // Match lets only numbers get this far, and they become their text form; other kinds
            // are turned away before Get.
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
    // The view points at text the holder keeps, so it must not be stored beyond the call. A number
    // has no text to point at, which is why it does not match here although std::string takes it.
    // Nil gives an empty view.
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
    // Copies the bytes, embedded zeros included, since the length comes from the view and not from
    // a terminator. Nil gives an empty vector.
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
    // Takes any argument at the lowest passing score, so an overload with a closer typed parameter
    // totals more.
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
        // v is this function's own Variant, so its table can be moved out. Nil gives an empty
        // table.
        return v.IsTable() ? std::move(v.AsTable()) : Table();
    }
    static void Push(CallResults& r, const Table& v) { r.Push(Variant(v)); }
};

template <class T>
struct Conv<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "list";
    // Looks only at the kind; the elements are not checked until Get. A table scores less here
    // than for a Table parameter, which takes it as it is.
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
        // Script lists count from 1, so element k lands at out[k - 1]. FromVariant throws on an
        // element that does not fit T, and the whole conversion fails with it.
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
    // Nil is a full match here, against kLoose for a plain string or list. The parameter still
    // counts as an argument: leaving it out of the call needs a registered default.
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
// True for a class with no value conversion. Such a class crosses by reference to a registered
// object, never by copy.
template <class T>
inline constexpr bool kObjectType = std::is_class_v<T> && !Conv<T>::kValue;

// Nil fits as a null pointer at kConvert. An object scores kNone when T is unregistered or when
// the object itself has no registered type; otherwise the same type gives 4, a derived one 3 and
// an unrelated one 0.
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
    const ObjectRef* ref = a.ObjectPtrAt(i);
    // Liveness is tested before As, so no pointer is taken from a destroyed object. Callers choose
    // the outcome: Ref asks for null, while raw and shared pointers ask for the exception.
    if (!ref || !ref->IsAlive()) {
        if (deadAsNull) return nullptr;
        ThrowDestroyed(ref ? ref->type : nullptr);
    }
    // As both checks the type and yields the address as T, which is what makes the static_cast
    // from void* below valid; casting a pointer to the derived object directly would be wrong
    // where the base sits at an offset.
    void* p = ref->As(TypeOf<T>());
    if (!p) ThrowArgument(a, i, TypeOf<T>() ? TypeOf<T>()->name : "a registered object");
    // Copied only on request: the shared_ptr conversion needs the holder, the others just the
    // pointer.
    if (refOut) *refOut = *ref;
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
    // The raw pointer keeps nothing alive, so a function that stores it needs Ref or shared_ptr
    // instead.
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
        // Only a reference held as Shared has an owner to share; an object held in another way
        // cannot become a shared_ptr.
        if (ref.hold != ObjectRef::Hold::Shared) ThrowNotShared(ref.type);
        // Shares ownership with the holder while pointing at p, which may be a base part of the
        // held object. The object lives as long as either does.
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

// Makes a C++ function callable with Variants. It keeps the std::function itself, so that
// FromCallable can recognise the wrapper and give the function back.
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
        // Stands in for arguments not passed; surplus ones are ignored. With parameters (int,
        // std::string), a call with just 5 gives the string as empty, whereas a call with none
        // throws because an int does not accept nil. It is static because at returns a reference
        // to it.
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
        // Nil becomes an empty std::function, so the bound function must test it before calling.
        if (a.KindAt(i) != Variant::Kind::Function) return {};
        return FromCallable(a.FunctionAt(i));
    }
    static std::function<R(A...)> FromCallable(FunctionRef callable) {
        if (!callable) return {};
        // The cast succeeds only for exactly the same signature. Unwrapping keeps a callback that
        // travels back and forth from gaining a layer on every trip.
        if (auto* native = dynamic_cast<NativeCallback<R(A...)>*>(callable.get())) return native->function();
        // The arguments go to the callable as they are, without Variants in between.
        return [callable = std::move(callable)](A... args) -> R {
            // A tuple of references to this lambda's parameters, so nothing is copied. call points
            // at it, hence neither may be kept once CallTyped returns.
            const Args values{args...};
            TypedCall call;
            call.argCount = static_cast<int>(sizeof...(A));
            call.push = &PushArgs;
            call.args = &values;
            if constexpr (std::is_void_v<R>) {
                callable->CallTyped(call);
            } else {
                // Optional for two reasons: R need not be default constructible, and an empty one
                // shows that read was not called.
                std::optional<std::decay_t<R>> result;
                call.read = &ReadResult;
                call.result = &result;
                callable->CallTyped(call);
                if (!result) {  // nothing ran (a closed state, another thread): the result reads as nil
                    const Variant nil;
                    // What nil gives depends on the type: a string result is empty and an object
                    // pointer null, but a number or bool throws because its Match rejects nil.
                    ReadResult(&result, VariantArgs(std::span<const Variant>(&nil, 1)));
                }
                return std::move(*result);
            }
        };
    }
    static void Push(CallResults& r, const std::function<R(A...)>& v) {
        if (v) r.Push(Variant(FunctionRef(std::make_shared<NativeCallback<R(A...)>>(v))));
        else r.PushNil();
    }

private:
    using Args = std::tuple<const std::decay_t<A>&...>;
    static void PushArgs(const void* args, CallResults& to) {
        // The cast is sound because FromCallable sets push and args together from the same
        // specialisation. PushEach then writes the arguments left to right, as the comma fold
        // orders them.
        PushEach(*static_cast<const Args*>(args), to, std::index_sequence_for<A...>{});
    }
    template <size_t... I>
    static void PushEach(const Args& args, CallResults& to, std::index_sequence<I...>) {
        (Conv<std::decay_t<A>>::Push(to, std::get<I>(args)), ...);
    }
    // As FromVariant: a result that does not fit throws.
    static void ReadResult(void* out, const CallArgs& from) {
        using D = std::decay_t<R>;
        if (Conv<D>::Match(from, 0) == score::kNone) ThrowArgument(from, 0, Conv<D>::kName);
        static_cast<std::optional<D>*>(out)->emplace(Conv<D>::Get(from, 0));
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

// Reads one Variant as if it were the sole argument of a call, with the same checks. A T that
// points into its argument, such as std::string_view, is valid only while value lives.
template <class T>
T FromVariant(const Variant& value) {
    VariantArgs args(std::span<const Variant>(&value, 1));
    if (Conv<T>::Match(args, 0) == score::kNone) ThrowArgument(args, 0, Conv<T>::kName);
    return Conv<T>::Get(args, 0);
}

template <class T>
Variant ToVariant(const T& value) {
    // Conv writes to a CallResults, so this collects the one value it pushes.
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
            // MatchObject accepts nil for the sake of pointers, but a reference cannot be null, so
            // nil is refused here.
            return a.KindAt(i) == Variant::Kind::Nil ? score::kNone : detail::MatchObject<U>(a, i);
        } else {
            return Conv<U>::Match(a, i);
        }
    }
    static Store Get(const CallArgs& a, int i) {
        if constexpr (kObjectRef) {
            U* p = detail::GetObject<U>(a, i, false);
            // Match has normally turned nil away already; this still catches it for a default,
            // since LoadDefault calls Get without matching.
            if (!p) ThrowArgument(a, i, TypeOf<U>() ? TypeOf<U>()->name : "an object");
            return p;
        } else {
            return Conv<U>::Get(a, i);
        }
    }
    // Hands the stored value over as P wants it. An object reference is dereferenced, and an out
    // parameter gets the store itself, so that PushOut can read back what the function wrote. A
    // const reference binds to the store without a copy. A by-value parameter is moved from, which
    // is fine because only out stores are read after the call.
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
    // Object conversions offer Name(), as a registered name is known only at run time; the others
    // have the constant kName.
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

// Type names for the scripts' reference, finer than the kinds that error messages give.
template <class U>
struct DocType {
    static std::string Name() { return Param<U>::Name(); }
};
template <class P>
std::string DocName() {
    using U = std::remove_cvref_t<P>;
    // A void result has no type to document and yields an empty name.
    if constexpr (std::is_void_v<U>) {
        return {};
    } else if constexpr (kObjectType<U>) {
        return ObjectName<U>();
    } else {
        return DocType<U>::Name();
    }
}
template <class T>
struct DocType<std::vector<T>> {
    // Nests through DocName: std::vector<std::vector<int>> reads list<list<integer>>.
    static std::string Name() { return std::is_same_v<T, std::uint8_t> ? std::string("bytes") : "list<" + DocName<T>() + ">"; }
};
template <class T>
struct DocType<std::optional<T>> {
    static std::string Name() { return DocName<T>() + " or nil"; }
};
template <class R, class... A>
struct DocType<std::function<R(A...)>> {
    // Built recursively from the parameter names: std::function<bool(int, std::string)> gives
    // function(integer, string) -> bool, and a void result drops the arrow.
    static std::string Name() {
        std::string s = "function(";
        bool first = true;
        ((s += first ? "" : ", ", s += DocName<A>(), first = false), ...);
        s += ")";
        if constexpr (!std::is_void_v<R>) s += " -> " + DocName<R>();
        return s;
    }
};

// Treats a parameter list as the script sees it. Out parameters take no script argument, so
// positions in P and argument indexes differ, and ScriptIndex maps one to the other.
template <class... P>
struct Params {
    static constexpr size_t N = sizeof...(P);
    // The extra false keeps the array from having length zero for a function without parameters.
    static constexpr std::array<bool, N + 1> outs{Param<P>::kOut..., false};
    static constexpr int InCount() {
        int n = 0;
        for (size_t i = 0; i < N; ++i) n += outs[i] ? 0 : 1;
        return n;
    }
    // The script argument index of each in-parameter.
    static constexpr std::array<int, N + 1> ScriptIndex() {
        // For (int, std::string&, float) this gives 0, -1, 1: the string is filled by the
        // function, and the float is the script's second argument. The last entry is padding.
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
    static std::vector<std::string> ArgTypes() {
        std::vector<std::string> out;
        ((Param<P>::kOut ? void() : out.push_back(DocName<P>())), ...);
        return out;
    }
    static std::vector<std::string> OutTypes() {
        std::vector<std::string> out;
        ((Param<P>::kOut ? out.push_back(DocName<P>()) : void()), ...);
        return out;
    }
    // Returns the sum of the scores, or -1 when the count or an argument does not fit. Zero is a
    // valid total: it is what a call without arguments scores.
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
        // Skips out parameters (j is -1) and arguments left to their defaults (j is n or more), so
        // neither adds to the total. For these the fold below passes a plain 1 instead of asking
        // Match about an argument that is not there.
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
            // An out parameter starts value-initialised, so the function sees 0 or an empty string
            // and never a value from the script.
            return typename Pi::Store{};
        } else {
            if (j < a.Count()) {
                // Checked here, so that a single overload needs no separate matching pass.
                if (Pi::Match(a, j) == score::kNone) ThrowArgument(a, j, Pi::Name());
                return Pi::Get(a, j);
            }
            return LoadDefault<Pi, j>(defaults);
        }
    }
    // Out of line: the rare case, which keeps the common one small enough to inline.
    template <class Pi, int j>
    [[gnu::noinline]] static typename Pi::Store LoadDefault(const std::vector<Variant>& defaults) {
        // Defaults belong to the last in-parameters, so the index counts from the first that has
        // one. With 3 in-parameters and 2 defaults, j = 1 gives 1 - (3 - 2) = 0 and j = 2 gives 1.
        // It holds only for j at or past minArgs; a smaller j has no default.
        size_t k = static_cast<size_t>(j - (InCount() - static_cast<int>(defaults.size())));
        // The view is local, but its text and object slots point into defaults, which lives in the
        // overload's Bound, so a string_view taken from it outlasts this function.
        VariantArgs d(std::span<const Variant>(&defaults[k], 1));
        return Pi::Get(d, 0);
    }

    // The optional self argument goes ahead of the converted ones: std::invoke then accepts a
    // member function pointer with its object or a lambda that takes the object first.
    template <class F, class... Self>
    static void Invoke(F& f, const CallArgs& a, CallResults& r, const std::vector<Variant>& defaults, Self&&... self) {
        InvokeWith(f, a, r, defaults, std::index_sequence_for<P...>{}, std::forward<Self>(self)...);
    }
    template <class F, size_t... I, class... Self>
    static void InvokeWith(F& f, const CallArgs& a, CallResults& r, const std::vector<Variant>& defaults, std::index_sequence<I...>, Self&&... self) {
        // Braces make the loads run left to right, so the first bad argument is the one reported.
        // They finish before the function is called, so a failed conversion leaves it uncalled.
        // The tuple also keeps the converted values alive while the function uses references to
        // them.
        std::tuple<typename Param<P>::Store...> stores{Load<I>(a, defaults)...};
        using R = std::invoke_result_t<F&, Self..., P...>;
        if constexpr (std::is_void_v<R>) {
            std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
        } else if constexpr (std::is_lvalue_reference_v<R> && kObjectType<std::remove_cvref_t<R>>) {
            // A returned reference to a registered object is pushed as a pointer to that same
            // object, without copying it.
            R result = std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
            Conv<std::remove_cvref_t<R>*>::Push(r, &result);
        } else {
            // decltype(auto) keeps a returned reference a reference, so a const std::string& is
            // pushed without a copy in between. An object type returned by value does not compile,
            // since the primary Conv has no Push.
            decltype(auto) result = std::invoke(f, std::forward<Self>(self)..., Param<P>::Pass(std::get<I>(stores))...);
            Conv<std::remove_cvref_t<R>>::Push(r, result);
        }
        (PushOut<I>(r, std::get<I>(stores)), ...);
    }
    template <size_t I, class S>
    static void PushOut(CallResults& r, S& s) {
        // Runs after the result is pushed, in parameter order: bool f(int, int&) gives the script
        // the bool and then the integer.
        if constexpr (outs[I]) Conv<std::remove_cvref_t<std::tuple_element_t<I, std::tuple<P...>>>>::Push(r, s);
    }
};

// Carries a parameter pack as a type, so that a function taking one can deduce P again.
template <class... P>
struct TypeList {};

// Signature of a function pointer, member function pointer or lambda.
template <class F>
struct Fn : Fn<decltype(&F::operator())> {
    static constexpr bool kMember = false;
};
// The const form holds the definition, and the non-const and noexcept forms inherit it, because
// the qualifiers make no difference to the script's view.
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
    // The general case is a lambda or plain function. It has no Class or Args, so kMember must be
    // tested before those are used.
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

// What an overload calls: the bound function and the defaults of its trailing arguments.
template <class F>
struct Bound {
    F f;
    std::vector<Variant> defaults;
};

// One thunk per bound signature: plain functions over the overload's target, the arguments read
// from their slots and the results pushed as they come.
template <class T, bool kWithSelf, class F, class... P>
void AddOverload(MethodInfo& m, F f, std::vector<Variant> defaults, TypeList<P...>) {
    using Ps = Params<P...>;
    constexpr int in = Ps::InCount();
    // Caught while registering, since a negative minArgs would otherwise let calls through that no
    // default can fill.
    if (static_cast<int>(defaults.size()) > in) throw std::logic_error("more defaults than arguments for " + m.name);
    MethodInfo::Overload o;
    o.maxArgs = in;
    // With 3 in-parameters and 1 default, calls with 2 or 3 arguments are accepted.
    o.minArgs = in - static_cast<int>(defaults.size());
    o.signature = &Ps::Signature;  // late: parameter types may register after this one
    o.argTypes = &Ps::ArgTypes;
    o.outTypes = &Ps::OutTypes;
    if constexpr (kWithSelf) {
        o.resultType = &DocName<std::invoke_result_t<F&, T*, P...>>;
    } else {
        o.resultType = &DocName<std::invoke_result_t<F&, P...>>;
    }
    // Copied here and moved into Bound below, so the order of the two matters: after the move the
    // vector no longer holds the defaults.
    o.defaults = defaults;
    // The lambdas capture nothing, so they can be stored as plain function pointers; what they
    // need comes in through self.
    o.match = [](const MethodInfo::Overload& self, const CallArgs& a) { return Ps::Match(a, self.minArgs); };
    // The target is held without its type, yet the shared_ptr remembers how to destroy the Bound.
    // Copies of the overload share one function object, including any state it keeps.
    o.target = std::make_shared<Bound<F>>(Bound<F>{std::move(f), std::move(defaults)});
    o.invoke = [](const MethodInfo::Overload& self, void* object, const CallArgs& a, CallResults& r) {
        // The cast back is valid because target and invoke are set together for the same F.
        auto& bound = *static_cast<Bound<F>*>(self.target.get());
        if constexpr (kWithSelf) {
            // object must already point at a T, as ReceiveByRegistry ensures by converting to the
            // method's owner first; a void* cannot be adjusted here.
            Ps::Invoke(bound.f, a, r, bound.defaults, static_cast<T*>(object));
        } else {
            Ps::Invoke(bound.f, a, r, bound.defaults);
        }
    };
    m.overloads.push_back(std::move(o));
}

// The self parameter of an instance-method lambda (T&, const T&, T*) is dropped from the script's view.
template <class T, class First, class... Rest>
struct SelfLambda {
    // A base of T is also accepted, so a lambda written for Component can be bound on a type
    // derived from it.
    static_assert(std::is_same_v<std::remove_cvref_t<std::remove_pointer_t<First>>, T> ||
                      std::is_base_of_v<std::remove_cvref_t<std::remove_pointer_t<First>>, T>,
                  "an instance-method lambda takes the object (T& or T*) first");
    using Args = TypeList<Rest...>;
    // Tells whether the lambda wants the object's address or a reference to it.
    static constexpr bool kPointer = std::is_pointer_v<First>;
};
// Left undefined, so anything but a TypeList fails to compile.
template <class T, class L>
struct SelfOf;
// Splits the first parameter off: for TypeList<Camera&, int>, Args becomes TypeList<int>. A lambda
// without parameters has no First and does not compile.
template <class T, class... P>
struct SelfOf<T, TypeList<P...>> : SelfLambda<T, P...> {};

}  // namespace detail

}  // namespace engine
