/*
 * Turns C++ members, functions and enums into the type-erased entries of a TypeInfo. Register adds
 * the type to the registry, which creates its TypeInfo, and then hands a builder to the type's
 * Bind, whose chained calls fill it in. Each property becomes a pair of closures that take the
 * object as void* and move values through Conv; methods become overloads in a slot shared by name.
 * Apart from linking a base, the builder writes without the registry's lock, so finish describing
 * a type before other threads use it.
 */
#pragma once
// Describing a registered type: its base, members, enums and constants (see TypeRegistry.h for
// how a class does it).
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/Variant.h"

namespace engine {

// Picks one of a set of overloaded functions: engine::Overload<int(int) const>(&X::Find).
template <class Sig, class C>
constexpr auto Overload(Sig C::*f) {
    return f;
}
// The same for free and static member functions, whose address is a plain function pointer.
template <class Sig>
constexpr Sig* Overload(Sig* f) {
    return f;
}

// A thin handle on a TypeInfo owned by the registry: it holds a reference and no state of its own.
// Its describing calls return the builder so that they can be chained.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    TypeInfo& info() { return info_; }

    // B must be registered already (std::logic_error naming both types otherwise).
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base class");
        // The void* must be turned back into T* before going to B*, because a base may sit at
        // another address inside T than T itself.
        TypeRegistry::Global().LinkBase(info_, typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }
    // Kept out of the scripts; still found by name for templates and components.
    TypeBuilder& Hidden() {
        info_.scriptVisible = false;
        return *this;
    }
    // Sets the same slot as AsComponent, so the later of the two calls wins.
    TypeBuilder& Factory(std::function<Component*(GameObject&)> addComponent) {
        info_.addComponent = std::move(addComponent);
        return *this;
    }
    // Components: adds through GameObject::AddComponent<T>() (GameObject.h must be included where
    // this is called).
    template <class G = GameObject>
    TypeBuilder& AsComponent() {
        // Taking GameObject as a template parameter delays the lookup of AddComponent until this
        // is instantiated, so this header gets by without the full class. The &* gives a plain
        // pointer whether AddComponent returns a pointer or a smart reference.
        info_.addComponent = [](G& go) -> Component* { return &*go.template AddComponent<T>(); };
        return *this;
    }

    // An instance method: a member function pointer, or a lambda taking T& (or T*) first.
    template <class F>
    TypeBuilder& Method(std::string name, F f, std::vector<Variant> defaults = {}) {
        MethodInfo& m = MethodSlot(std::move(name), false);
        if constexpr (detail::MemberFn<F>::kMember) {
            // A function inherited from a base of T is accepted as well, since its class need only
            // be T or a base of T.
            static_assert(std::is_base_of_v<typename detail::MemberFn<F>::Class, T>, "member of another class");
            detail::AddOverload<T, true>(m, f, std::move(defaults), typename detail::MemberFn<F>::Args{});
        } else {
            using S = detail::SelfOf<T, typename detail::Fn<F>::Args>;
            // WrapSelf gives both lambda forms the same shape, with the object as a T* in front,
            // so AddOverload need not tell them apart.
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
        // Both closures expect self to be the address of a T, even when the field belongs to a
        // base. TypeRegistry gets that address by converting the object to the property's owner.
        return AddProperty<M>(std::move(name), false, [field](void* self, CallResults& r) { Conv<M>::Push(r, static_cast<T*>(self)->*field); },
                              [field](void* self, const CallArgs& a) { static_cast<T*>(self)->*field = CheckedGet<M>(a); });
    }
    // A data member that scenes and templates set by name (TypeRegistry::SetProperty) and that the
    // scripts can neither read nor write: keys, tokens and other secrets of the build.
    template <class M, class C>
        requires(!std::is_function_v<M>)
    TypeBuilder& HiddenProperty(std::string name, M C::*field) {
        Property(std::move(name), field);
        // Property has just appended its entry, so back() is the one to hide; nothing may be added
        // in between.
        info_.properties.back()->scriptVisible = false;
        return *this;
    }
    // A getter and a setter: member functions or lambdas (T& first).
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<T&>()))>;
        // V is the getter's type without reference or const: a getter returning const std::string&
        // gives std::string. The setter's argument type is worked out separately in MakeSet, so
        // the two may differ.
        return AddProperty<V>(std::move(name), false, MakeGet<V>(getter), MakeSet(setter));
    }
    // Read-only: a data member, a getter member function or a lambda.
    template <class G>
    TypeBuilder& ReadOnly(std::string name, G getter) {
        using V = std::remove_cvref_t<decltype(std::invoke(getter, std::declval<T&>()))>;
        // The null setter is what marks the property read-only: PropertyInfo::Set throws when it
        // finds none.
        return AddProperty<V>(std::move(name), false, MakeGet<V>(getter), nullptr);
    }

    // Static: a variable, or a getter and setter function.
    template <class V>
        requires(!std::is_function_v<V>)
    TypeBuilder& StaticProperty(std::string name, V* variable) {
        // Only the address is captured, so the variable must live as long as the registered type;
        // a global or static member does.
        return AddProperty<V>(std::move(name), true, [variable](void*, CallResults& r) { Conv<V>::Push(r, *variable); },
                              [variable](void*, const CallArgs& a) { *variable = CheckedGet<V>(a); });
    }
    template <class G, class S>
    TypeBuilder& StaticProperty(std::string name, G getter, S setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G>>;
        using A = std::remove_cvref_t<typename FirstArg<typename detail::Fn<S>::Args>::type>;
        // The setter's own first parameter decides what a written value is converted to, not the
        // getter's return type.
        return AddProperty<V>(std::move(name), true, [getter](void*, CallResults& r) { Conv<V>::Push(r, getter()); },
                              [setter](void*, const CallArgs& a) { setter(CheckedGet<A>(a)); });
    }
    template <class G>
    TypeBuilder& StaticReadOnly(std::string name, G getter) {
        // Separates a pointer to a variable from a pointer to a function, as both are pointers:
        // &counter is read through the pointer, while &Count or a lambda is called. Either way the
        // value is fetched anew at each read.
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
        // Values are widened to int64_t, so enums of different underlying types are stored alike.
        for (auto& [k, v] : values) e.values.emplace_back(k, static_cast<int64_t>(v));
        info_.enums.push_back(std::move(e));
        return *this;
    }
    // For named integers that have no C++ enum behind them.
    TypeBuilder& Enum(std::string name, std::initializer_list<std::pair<const char*, int64_t>> values) {
        EnumInfo e{std::move(name), {}};
        for (auto& [k, v] : values) e.values.emplace_back(k, v);
        info_.enums.push_back(std::move(e));
        return *this;
    }
    // The value is fixed at registration, unlike StaticReadOnly, which reads it at each access.
    TypeBuilder& Constant(std::string name, Variant value) {
        info_.constants.emplace_back(std::move(name), std::move(value));
        return *this;
    }

private:
    // Left undefined for an empty list, so a setter without a parameter fails to compile.
    template <class L>
    struct FirstArg;
    template <class A0, class... Rest>
    struct FirstArg<detail::TypeList<A0, Rest...>> {
        using type = A0;
    };

    template <class F, bool kPointer>
    static auto WrapSelf(F f) {
        // decltype(auto) and forward keep references as they are, so a lambda that returns a
        // reference is not turned into one that returns a copy.
        return [f](T* self, auto&&... args) -> decltype(auto) {
            if constexpr (kPointer) {
                return f(self, std::forward<decltype(args)>(args)...);
            } else {
                return f(*self, std::forward<decltype(args)>(args)...);
            }
        };
    }

    // Reads the value being assigned, which is argument 0 because the object travels separately as
    // self. Match comes first so that a wrong kind of value is reported with the expected type's
    // name before Get runs.
    template <class V>
    static V CheckedGet(const CallArgs& a) {
        if (Conv<V>::Match(a, 0) == score::kNone) ThrowArgument(a, 0, Conv<V>::kName);
        return Conv<V>::Get(a, 0);
    }
    template <class V, class G>
    static std::function<void(void*, CallResults&)> MakeGet(G getter) {
        return [getter](void* self, CallResults& r) {
            // decltype(auto) keeps a returned reference as a reference, so nothing is copied
            // before Push.
            decltype(auto) v = std::invoke(getter, *static_cast<T*>(self));
            Conv<V>::Push(r, v);
        };
    }
    // Member setters list just the value, while lambdas list the object first, so Rest drops that
    // one. For a lambda taking (SpriteRenderer&, Sprite*), Rest leaves Sprite* and FirstArg picks
    // it.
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
    // The list without its first type; undefined for an empty list, so a setter lambda without
    // parameters doesn't compile.
    template <class L>
    struct Rest;
    template <class A0, class... R>
    struct Rest<detail::TypeList<A0, R...>> {
        using type = detail::TypeList<R...>;
    };

    // V serves only for the type's name and documentation; the closures already know how to
    // convert. A second property of the same name is added too, but FindProperty returns the
    // first.
    template <class V>
    TypeBuilder& AddProperty(std::string name, bool isStatic, std::function<void(void*, CallResults&)> get,
                             std::function<void(void*, const CallArgs&)> set) {
        auto p = std::make_unique<PropertyInfo>();
        p->name = std::move(name);
        p->isStatic = isStatic;
        // The closures cast self to this type, so callers must convert the object to the owner
        // first.
        p->owner = &info_;
        p->typeName = Conv<V>::kName;
        p->docType = &detail::DocName<V>;
        p->get = std::move(get);
        p->set = std::move(set);
        info_.properties.push_back(std::move(p));
        return *this;
    }

    // Finds the slot that overloads of one name share, or makes it. Only this type's own methods
    // are searched, so a name also used by a base gets a new slot here, which FindMethod meets
    // first and which hides the base's overloads.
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
        // Slots are held by pointer, so the returned reference stays valid as the list grows.
        info_.methods.push_back(std::move(m));
        return *info_.methods.back();
    }

    TypeInfo& info_;
};

// Creates the entry and fills in what can be derived from T alone; AddInfo throws if the C++ type
// or the full name is already taken.
template <class T>
TypeBuilder<T> TypeRegistry::Add(std::string_view fullName) {
    TypeInfo& info = AddInfo(fullName, typeid(T));
    // Only types derived from Object can be recognised from an Object reference. Those without
    // isInstance are passed over by NearestTypeOf.
    if constexpr (std::is_base_of_v<Object, T>) {
        info.isEngineObject = true;
        info.isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
        // dynamic_cast gives the address of the T part, or null when the object is not a T.
        info.fromObject = [](Object& o) -> void* { return dynamic_cast<T*>(&o); };
    }
    // The release store lets a thread that loads the pointer with acquire see the fields written
    // above.
    detail::TypeSlot<T>::value.store(&info, std::memory_order_release);
    return TypeBuilder<T>(info);
}

// Registers T under its full name and describes it through T's static Bind, or through `bind` for a
// type without a Bind of its own (engine::TypeInfo). Bases first: Base<B>() throws when B is not
// registered yet.
template <class T>
void Register(std::string_view fullName, void (*bind)(TypeBuilder<T>&) = &T::Bind) {
    // The type is entered before bind runs, so if bind throws, it stays registered with what was
    // described so far and a second Register for it throws.
    TypeBuilder<T> b = TypeRegistry::Global().Add<T>(fullName);
    bind(b);
}

}  // namespace engine
