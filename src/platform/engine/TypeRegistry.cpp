/*
 * Stores the registered types and finds them by C++ type, full name or short name, then uses their
 * descriptions to call methods and to get and set properties. Each TypeInfo links to its base, and
 * member lookups walk that chain from the most derived type up. A shared mutex guards the
 * registry's own tables: lookups share it, while registration and filling the nearest-type cache
 * take it exclusively. Bad registrations throw std::logic_error, and calls or values that don't
 * fit throw std::invalid_argument.
 */
#include "platform/engine/TypeRegistry.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/engine/Conversions.h"

namespace engine {

namespace {

// Describes the arguments for error messages, such as "(A, B)" for two. An object with a known
// type is shown by that type's short name, which says more than its kind.
std::string KindList(const CallArgs& args) {
    std::string s = "(";
    for (int i = 0; i < args.Count(); ++i) {
        if (i) s += ", ";
        Variant::Kind k = args.KindAt(i);
        if (k == Variant::Kind::Object && args.ObjectTypeAt(i)) {
            s += args.ObjectTypeAt(i)->name;
        } else {
            s += Variant::KindName(k);
        }
    }
    return s + ")";
}

std::string ReadableName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void ThrowUnregistered(const char* typeName) {
    throw std::logic_error(std::string("type not registered: ") + typeName);
}

// The strict comparison keeps the earliest overload on a tie: scores 2, 5, 5 choose the second.
// Negative scores are never chosen, so null means that nothing fits.
const MethodInfo::Overload* MethodInfo::Choose(const CallArgs& args) const {
    const Overload* best = nullptr;
    int bestScore = -1;
    for (const Overload& o : overloads) {
        int s = o.Match(args);
        if (s > bestScore) {
            best = &o;
            bestScore = s;
        }
    }
    return best;
}

// Builds its error from each overload's signature, joined by "or", so the caller sees what would
// have been accepted. A method without an owner is named without a type prefix.
void MethodInfo::CallChosen(void* self, const CallArgs& args, CallResults& results) const {
    // A single overload got here with the wrong count: it does not fit.
    const Overload* o = overloads.size() == 1 ? nullptr : Choose(args);
    if (!o) {
        std::string msg = "no overload of " + (owner ? owner->name + "." : std::string()) + name + " takes " + KindList(args) + "; it takes";
        for (size_t i = 0; i < overloads.size(); ++i) msg += (i ? " or " : " ") + overloads[i].signature();
        throw std::invalid_argument(msg);
    }
    o->Invoke(self, args, results);
}

Variant PropertyInfo::Get(void* self) const {
    VariantResults r;
    get(self, r);
    // Only the first value pushed is kept; a getter that pushes none yields a default Variant.
    return r.values.empty() ? Variant() : std::move(r.values.front());
}

void PropertyInfo::Set(void* self, const Variant& value) const {
    if (!set) throw std::invalid_argument("property " + (owner ? owner->name + "." : std::string()) + name + " is read-only");
    // Wraps the value as a one-argument list without copying it, so args must not outlive this
    // call.
    VariantArgs args(std::span<const Variant>(&value, 1));
    set(self, args);
}

// A type counts as its own kind, and a null argument gives false because the loop ends before
// comparing with null.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == other) return true;
    }
    return false;
}

// Own methods are tried before the base's, so a derived type's method hides one of the same name
// further up.
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& m : t->methods) {
            if (m->name == n) return m.get();
        }
    }
    return nullptr;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& p : t->properties) {
            if (p->name == n) return p.get();
        }
    }
    return nullptr;
}

const EnumInfo* TypeInfo::FindEnum(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& e : t->enums) {
            if (e.name == n) return &e;
        }
    }
    return nullptr;
}

// Built on first use, so types can be registered during static initialisation in any order of
// files.
TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

// All checks come before the first change, so a throw leaves the registry as it was.
TypeInfo& TypeRegistry::AddInfo(std::string_view fullName, std::type_index type) {
    std::unique_lock lock(mutex_);
    std::string full(fullName);
    if (full.empty() || full.front() == '.' || full.back() == '.') throw std::logic_error("bad type name '" + full + "'");
    if (byType_.count(type)) throw std::logic_error("type registered twice: " + full);
    if (byFullName_.count(full)) throw std::logic_error("type name registered twice: " + full);
    auto info = std::make_unique<TypeInfo>();
    size_t dot = full.rfind('.');
    info->fullName = full;
    // Splits at the last dot: "a.b.C" gives the name "C" in "a.b", and plain "C" has an empty
    // namespace.
    info->name = dot == std::string::npos ? full : full.substr(dot + 1);
    info->ns = dot == std::string::npos ? std::string() : full.substr(0, dot);
    info->cppType = type;
    TypeInfo& ref = *info;
    // The entry lives on the heap, so ref and the pointers in the maps stay valid when types_
    // grows.
    types_.push_back(std::move(info));
    byType_[type] = &ref;
    byFullName_[ref.fullName] = &ref;
    byName_.emplace(ref.name, &ref);  // the first of a short name stays
    // The new type may be a closer match for objects already looked up, so cached answers are
    // dropped.
    nearest_.clear();
    return ref;
}

// The base must already be in the table because a pointer to its TypeInfo is stored here. toBase
// goes with it, as it converts an object's address for that one step up.
void TypeRegistry::LinkBase(TypeInfo& info, const std::type_info& base, void* (*toBase)(void*)) {
    std::unique_lock lock(mutex_);
    auto it = byType_.find(base);
    if (it == byType_.end()) {
        throw std::logic_error(info.fullName + ": its base " + ReadableName(base) + " is not registered (register bases first)");
    }
    info.base = it->second;
    info.toBase = toBase;
}

const TypeInfo* TypeRegistry::FindByFullName(std::string_view fullName) const {
    std::shared_lock lock(mutex_);
    auto it = byFullName_.find(std::string(fullName));
    return it == byFullName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

// A full name wins over a short one: "Image" finds a type registered without a namespace even if
// "ui.Image" came earlier. The two lookups lock separately, one after the other.
const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const TypeInfo* t = FindByFullName(name);
    return t ? t : FindByName(name);
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    std::shared_lock lock(mutex_);
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Finds the closest registered type for an object whose exact class may not be registered, or null
// if none fits. The exact type and the cache are tried under the shared lock; a miss scans all
// types under the exclusive lock, which writing the cache needs. Two threads may both scan, with
// the same result unless a type was added in between.
const TypeInfo* TypeRegistry::NearestTypeOf(const Object& object) const {
    std::type_index key(typeid(object));
    {
        std::shared_lock lock(mutex_);
        if (auto it = byType_.find(key); it != byType_.end()) return it->second;
        if (auto it = nearest_.find(key); it != nearest_.end()) return it->second;
    }
    std::unique_lock lock(mutex_);
    const TypeInfo* best = nullptr;
    for (const auto& t : types_) {
        // A match replaces the current best only if it derives from it. For an unregistered
        // subclass of SpriteRenderer, Component matches first and SpriteRenderer then replaces it.
        if (t->isInstance && t->isInstance(object) && (!best || t->IsA(best))) best = t.get();
    }
    // A null result is cached too, so objects without a match are not scanned for again.
    nearest_[key] = best;
    return best;
}

// Returns a copied list in registration order, so callers can walk it without the lock and meet
// bases before the types derived from them.
std::vector<const TypeInfo*> TypeRegistry::Types() const {
    std::shared_lock lock(mutex_);
    std::vector<const TypeInfo*> out;
    out.reserve(types_.size());
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// Splits the name as AddInfo does and stores the namespace beside the enum. Equal names are not
// merged.
void TypeRegistry::AddEnum(std::string_view fullName, std::vector<std::pair<std::string, int64_t>> values) {
    std::unique_lock lock(mutex_);
    std::string full(fullName);
    size_t dot = full.rfind('.');
    EnumInfo e{dot == std::string::npos ? full : full.substr(dot + 1), std::move(values)};
    enums_.emplace_back(dot == std::string::npos ? std::string() : full.substr(0, dot), std::move(e));
}

std::vector<std::pair<std::string, EnumInfo>> TypeRegistry::Enums() const {
    std::shared_lock lock(mutex_);
    // Copied while the lock is held, so a later AddEnum can't disturb the caller's list.
    return enums_;
}

// Sets an instance property, inherited ones included. It doesn't look at scriptVisible, which is
// how hidden properties can still be set by name.
void TypeRegistry::SetProperty(const ObjectRef& object, std::string_view name, const Variant& value) {
    if (!object.type) throw std::invalid_argument("no object to set " + std::string(name) + " on");
    const PropertyInfo* p = object.type->FindProperty(name);
    if (!p || p->isStatic) throw std::invalid_argument(object.type->name + " has no property " + std::string(name));
    // An inherited property's closure expects its owner's address, not that of the object's own
    // type.
    void* self = object.As(p->owner);
    if (!self) ThrowDestroyed(object.type);
    try {
        p->Set(self, value);
    } catch (const std::invalid_argument& e) {
        // Adds the type and property to the message. Out-of-range errors become invalid_argument
        // as well, so a caller handles one type for a bad value; other exceptions pass through
        // unchanged.
        throw std::invalid_argument(object.type->name + "." + std::string(name) + ": " + e.what());
    } catch (const std::out_of_range& e) {
        throw std::invalid_argument(object.type->name + "." + std::string(name) + ": " + e.what());
    }
}

// Follows the same steps as SetProperty, but errors from the getter pass through without the type
// and property name in front.
Variant TypeRegistry::GetProperty(const ObjectRef& object, std::string_view name) {
    if (!object.type) throw std::invalid_argument("no object to get " + std::string(name) + " from");
    const PropertyInfo* p = object.type->FindProperty(name);
    if (!p || p->isStatic) throw std::invalid_argument(object.type->name + " has no property " + std::string(name));
    void* self = object.As(p->owner);
    if (!self) ThrowDestroyed(object.type);
    return p->Get(self);
}

}  // namespace engine
