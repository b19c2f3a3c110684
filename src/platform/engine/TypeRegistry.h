#pragma once
// One registry of the types that anything names by text: templates (component fields from JSON),
// GameObject::AddComponent / GetComponent by type name, and the script binding.
//
// Each class describes its script members in one static Bind, defined at the end of its own .cpp:
//
//   void GameManager::Bind(engine::TypeBuilder<GameManager>& b) {
//       b.Base<engine::Component>()                        // registered before this type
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
//
// Nothing registers by itself. Each room lists its types, bases before derived types, in its one
// RegisterTypes() (src/<room>/RegisterTypes.cpp), which runs once per process:
//
//   engine::Register<GameManager>("Com.Vossa.Framework.Manager.GameManager");
//
// and App::Setup() (src/app/Setup.h) runs every room's, bottom room first, before a program builds
// a scene or a script state. Base<B>() throws std::logic_error when B is not registered yet.
//
// The full name's prefix is the namespace table path in the scripts; a name without dots is a
// global ("Debugger"). Hidden() keeps a type out of the scripts (still found by name);
// HiddenProperty a field that scenes and templates set by name but the scripts never reach.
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
//
// The registry in four headers:
//   CallInterface.h  the arguments and results of one call (CallArgs, CallResults, VariantArgs...)
//   TypeRegistry.h   registered types and their members, lookups, TypeOf, MakeObjectRef
//   Conversions.h    how values cross (Conv<T>, FromVariant / ToVariant) and how calls are made
//   TypeBuilder.h    describing a type: TypeBuilder, Overload, Register
#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Object.h"
#include "platform/engine/Variant.h"

namespace engine {

class GameObject;
class Component;

// ---------------------------------------------------------------------------------------------
// Registered types and their members.

struct MethodInfo {
    struct Overload {
        int minArgs = 0;  // script arguments, self excluded
        int maxArgs = 0;
        std::string (*signature)() = nullptr;  // "(integer, string)", for error messages
        // For the scripts' reference: the script arguments' types, the result's type (empty for
        // none), the out-parameters' types (extra results after it), and the defaults of the
        // trailing arguments.
        std::vector<std::string> (*argTypes)() = nullptr;
        std::string (*resultType)() = nullptr;
        std::vector<std::string> (*outTypes)() = nullptr;
        std::vector<Variant> defaults;
        // Score of the arguments (higher fits better), or -1 when they do not fit.
        int (*match)(const Overload&, const CallArgs&) = nullptr;
        // self is a pointer to the owner type (null for static methods).
        void (*invoke)(const Overload&, void* self, const CallArgs&, CallResults&) = nullptr;
        std::shared_ptr<void> target;  // what match and invoke work on: the bound function, its defaults

        int Match(const CallArgs& args) const { return match(*this, args); }
        void Invoke(void* self, const CallArgs& args, CallResults& results) const { invoke(*this, self, args, results); }
    };
    std::string name;
    bool isStatic = false;
    const TypeInfo* owner = nullptr;
    std::vector<Overload> overloads;

    // The best overload for the arguments, or null.
    const Overload* Choose(const CallArgs& args) const;
    // Calls the best overload; throws std::invalid_argument naming the method when none fits.
    void Call(void* self, const CallArgs& args, CallResults& results) const {
        if (overloads.size() == 1) {
            // Nothing to choose: the conversions check each argument as they go.
            const Overload& o = overloads.front();
            if (args.Count() >= o.minArgs && args.Count() <= o.maxArgs) return o.Invoke(self, args, results);
        }
        CallChosen(self, args, results);
    }

private:
    void CallChosen(void* self, const CallArgs& args, CallResults& results) const;
};

struct PropertyInfo {
    std::string name;
    bool isStatic = false;
    const TypeInfo* owner = nullptr;
    std::string typeName;
    std::string (*docType)() = nullptr;  // the value's type for the reference ("list<string>", "GameObject")
    std::function<void(void* self, CallResults&)> get;
    std::function<void(void* self, const CallArgs& value)> set;  // null: read-only
    // False for a value that only scenes and templates set (a key or token): the scripts see no
    // such member.
    bool scriptVisible = true;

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
    void LinkBase(TypeInfo& info, const std::type_info& base, void* (*toBase)(void*));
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

}  // namespace engine
