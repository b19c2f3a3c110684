// Registered objects as userdata, their metatables, the class tables in the namespace tables,
// and the trampoline every registered function runs through.
#include <cstdio>
#include <new>
#include <random>
#include <stdexcept>

#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/Binding.h"

namespace lua::binding {

using engine::MethodInfo;
using engine::PropertyInfo;
using engine::TypeInfo;

namespace {


State& StateOf(lua_State* L) { return *static_cast<State*>(lua_touserdata(L, lua_upvalueindex(2))); }

// Root first, so that a derived member replaces a base member of the same name.
std::vector<const TypeInfo*> Chain(const TypeInfo& type) {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &type; t; t = t->base) chain.insert(chain.begin(), t);
    return chain;
}

std::string MemberName(const TypeInfo* type, std::string_view member) {
    return (type ? type->name : std::string("?")) + "." + std::string(member);
}

// The live object at index 1 as `owner`, or a script error.
void* Self(lua_State* L, const TypeInfo* owner, std::string_view member) {
    ObjectBox* box = ToObjectBox(L, 1);
    if (!box) {
        throw std::invalid_argument(MemberName(owner, member) + " needs a " + owner->name + " object (call it with ':')");
    }
    const engine::ObjectRef& ref = box->ref;
    if (!ref.IsAlive()) engine::ThrowDestroyed(ref.type);
    void* self = ref.type == owner ? ref.ptr : ref.As(owner);
    if (!self) throw std::invalid_argument(MemberName(owner, member) + " needs a " + owner->name + ", got a " + ref.type->name);
    return self;
}

// The one upvalue of a method's closure.
struct MethodSlot {
    const MethodInfo* method;
    State* state;
};

// Adds the member's name to a conversion failure; script errors from nested calls pass as they are.
template <class F>
void Named(const TypeInfo* owner, std::string_view member, F&& f) {
    try {
        f();
    } catch (const engine::ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(MemberName(owner, member) + ": " + e.what());
    }
}

int MethodCallBody(lua_State* L) {
    const auto* slot = static_cast<const MethodSlot*>(lua_touserdata(L, lua_upvalueindex(1)));
    const MethodInfo* m = slot->method;
    State& state = *slot->state;
    int top = lua_gettop(L);
    void* self = nullptr;
    int base = 1;
    if (!m->isStatic) {
        self = Self(L, m->owner, m->name);
        base = 2;
    }
    LuaArgs args(state, L, base, top - base + 1);
    LuaResults results(state, L, kEntryRoom);
    CallScope scope(state, L);
    Named(m->owner, m->name, [&] { m->Call(self, args, results); });
    return results.count();
}

// The one trampoline of every registered method.
int MethodCall(lua_State* L) { return Guarded<MethodCallBody>(L); }

// Instance metatable of a type with properties: __index(object, key). Upvalue 1: members (name ->
// closure or property). A type without them has the members table itself as __index.
int InstanceIndexBody(lua_State* L) {
    ObjectBox* box = ToObjectBox(L, 1);
    if (!box) throw std::invalid_argument("not an object");
    if (!box->ref.IsAlive()) engine::ThrowDestroyed(box->ref.type);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;  // a method, or nil
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    void* self = box->ref.As(p->owner);
    State& state = StateOf(L);
    LuaResults results(state, L, kEntryRoom - 2);
    CallScope scope(state, L);
    Named(p->owner, p->name, [&] { p->get(self, results); });
    return results.count();
}
int InstanceIndex(lua_State* L) { return Guarded<InstanceIndexBody>(L); }

// __newindex(object, key, value). Upvalue 1: members.
int InstanceNewIndexBody(lua_State* L) {
    ObjectBox* box = ToObjectBox(L, 1);
    if (!box) throw std::invalid_argument("not an object");
    if (!box->ref.IsAlive()) engine::ThrowDestroyed(box->ref.type);
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    size_t n = 0;
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &n) : "?";
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) {
        throw std::invalid_argument(box->ref.type->name + " has no property '" + std::string(key, n) + "' to set");
    }
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    if (!p->set) throw std::invalid_argument(MemberName(p->owner, p->name) + " is read-only");
    void* self = box->ref.As(p->owner);
    State& state = StateOf(L);
    LuaArgs value(state, L, 3, 1);
    CallScope scope(state, L);
    Named(p->owner, p->name, [&] { p->set(self, value); });
    return 0;
}
int InstanceNewIndex(lua_State* L) { return Guarded<InstanceNewIndexBody>(L); }

// Class table metatable: static properties. Upvalue 1: statics (name -> property).
int StaticIndexBody(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) return 1;
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    State& state = StateOf(L);
    LuaResults results(state, L, kEntryRoom - 2);
    CallScope scope(state, L);
    Named(p->owner, p->name, [&] { p->get(nullptr, results); });
    return results.count();
}
int StaticIndex(lua_State* L) { return Guarded<StaticIndexBody>(L); }

int StaticNewIndexBody(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) {
        size_t n = 0;
        const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &n) : "?";
        const auto* type = static_cast<const TypeInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
        throw std::invalid_argument((type ? type->name : std::string("class")) + " has no static property '" + std::string(key, n) + "' to set");
    }
    const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
    if (!p->set) throw std::invalid_argument(MemberName(p->owner, p->name) + " is read-only");
    State& state = StateOf(L);
    LuaArgs value(state, L, 3, 1);
    CallScope scope(state, L);
    Named(p->owner, p->name, [&] { p->set(nullptr, value); });
    return 0;
}
int StaticNewIndex(lua_State* L) { return Guarded<StaticNewIndexBody>(L); }

int EqBody(lua_State* L) {
    ObjectBox* a = ToObjectBox(L, 1);
    ObjectBox* b = ToObjectBox(L, 2);
    lua_pushboolean(L, a && b && a->ref == b->ref);
    return 1;
}
int Eq(lua_State* L) { return Guarded<EqBody>(L); }

int ToStringBody(lua_State* L) {
    ObjectBox* box = ToObjectBox(L, 1);
    std::string text;
    if (!box) {
        text = "object";
    } else if (!box->ref.IsAlive()) {
        text = "null (" + box->ref.type->name + ", destroyed)";
    } else if (box->ref.hold == engine::ObjectRef::Hold::Engine) {
        const auto* life = static_cast<const engine::ObjectLife*>(box->ref.holder.get());
        text = life->object->name() + " (" + box->ref.type->name + ")";
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", box->ref.ptr);
        text = box->ref.type->fullName + ": " + buf;
    }
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
int ToString(lua_State* L) { return Guarded<ToStringBody>(L); }

int GcBody(lua_State* L) {
    // Reset rather than destroy, so that a second call (a script can reach __gc) is harmless.
    if (ObjectBox* box = ToObjectBox(L, 1)) {
        box->tag = 0;
        box->ref = engine::ObjectRef();
    }
    return 0;
}
int Gc(lua_State* L) { return Guarded<GcBody>(L); }

// Pushes the one closure of a method in this state.
void PushMethod(State& state, lua_State* L, const MethodInfo& m) {
    Reserve(L, 4);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().methods);
    lua_pushlightuserdata(L, const_cast<MethodInfo*>(&m));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, const_cast<MethodInfo*>(&m));
        new (lua_newuserdata(L, sizeof(MethodSlot))) MethodSlot{&m, &state};
        lua_pushcclosure(L, MethodCall, 1);
        lua_pushvalue(L, -1);
        lua_insert(L, -4);  // keep one copy under the table
        lua_rawset(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_remove(L, -2);
}

// t[name] = fn with upvalues (table at tableIndex, state, type).
void SetClosure(State& state, lua_State* L, const char* name, lua_CFunction fn, int tableIndex, const TypeInfo& type) {
    lua_pushvalue(L, tableIndex);
    lua_pushlightuserdata(L, &state);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_pushcclosure(L, fn, 3);
    lua_setfield(L, -2, name);
}

// Whether a members table holds a property (a light userdata) after the derived types' members
// replaced the bases'.
bool HoldsProperty(lua_State* L, int members) {
    lua_pushnil(L);
    while (lua_next(L, members)) {
        bool property = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
        lua_pop(L, 1);
        if (property) {
            lua_pop(L, 1);
            return true;
        }
    }
    return false;
}

// Leaves the new metatable of `type` on the stack.
void BuildMetatable(State& state, lua_State* L, const TypeInfo& type) {
    Reserve(L, 8);
    lua_createtable(L, 0, 8);
    lua_newtable(L);  // members
    int members = lua_gettop(L);
    for (const TypeInfo* t : Chain(type)) {
        if (!t->scriptVisible) continue;  // hidden types add nothing the scripts can reach
        for (const auto& p : t->properties) {
            if (p->isStatic || !p->scriptVisible) continue;
            lua_pushlstring(L, p->name.data(), p->name.size());
            lua_pushlightuserdata(L, p.get());
            lua_rawset(L, members);
        }
        for (const auto& m : t->methods) {
            if (m->isStatic) continue;
            lua_pushlstring(L, m->name.data(), m->name.size());
            PushMethod(state, L, *m);
            lua_rawset(L, members);
        }
    }
    lua_pushvalue(L, members);
    if (HoldsProperty(L, members)) {
        lua_pushlightuserdata(L, &state);
        lua_pushcclosure(L, InstanceIndex, 2);
    }
    // Without properties, methods are found by a plain table lookup, which the JIT compiles; a
    // method on a destroyed object still raises when it is called (its self check).
    lua_setfield(L, -3, "__index");
    lua_pushlightuserdata(L, &state);
    lua_pushcclosure(L, InstanceNewIndex, 2);  // takes the members table as its first upvalue
    lua_setfield(L, -2, "__newindex");
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().eq);  // one shared value, as Lua 5.1 requires
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, ToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, Gc);
    lua_setfield(L, -2, "__gc");
}

void PushMetatable(State& state, lua_State* L, const TypeInfo& type) {
    Reserve(L, 4);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().metatables);
    lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        BuildMetatable(state, L, type);
        lua_pushlightuserdata(L, const_cast<TypeInfo*>(&type));
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

void PushEnumTable(lua_State* L, const engine::EnumInfo& e) {
    Reserve(L, 4);
    lua_createtable(L, 0, static_cast<int>(e.values.size()));
    for (const auto& [name, value] : e.values) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnumber(L, static_cast<lua_Number>(value));
        lua_rawset(L, -3);
    }
}

}  // namespace

namespace {
uint64_t DrawTag() {
    std::random_device random;
    uint64_t tag = (static_cast<uint64_t>(random()) << 32) ^ random();
    return tag ? tag : 1;  // 0 marks a finalized box
}
}  // namespace

const uint64_t kObjectTag = DrawTag();

void PushObject(State& state, lua_State* L, const engine::ObjectRef& ref) {
    Reserve(L, 6);
    if (!ref.type || !ref.IsAlive()) {
        lua_pushnil(L);
        return;
    }
    void* id = const_cast<void*>(ref.Identity());
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().cache);
    lua_pushlightuserdata(L, id);
    lua_rawget(L, -2);
    // The cached userdata stands for this object only if it is the same life (an address can be
    // reused by a new object) and at least as derived.
    if (ObjectBox* cached = ToObjectBox(L, -1); cached && cached->ref == ref && cached->ref.type->IsA(ref.type)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    PushMetatable(state, L, *ref.type);
    void* mem = lua_newuserdata(L, sizeof(ObjectBox));
    new (mem) ObjectBox{kObjectTag, ref};
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_remove(L, -2);  // the metatable
    lua_pushlightuserdata(L, id);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);  // the cache
}

void PushNamespace(lua_State* L, std::string_view ns) {
    Reserve(L, 4);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (!ns.empty() && start <= ns.size()) {
        size_t dot = ns.find('.', start);
        std::string_view part = ns.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (!lua_istable(L, -1)) {
            lua_pop(L, 2);
            throw std::logic_error("namespace " + std::string(ns) + ": '" + std::string(part) + "' is not a table");
        }
        lua_remove(L, -2);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void Init(State& state) {
    lua_State* L = state.L();
    Reserve(L, 4);
    lua_newtable(L);  // identity cache with weak values
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    state.refs().cache = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    state.refs().metatables = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    state.refs().methods = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushcfunction(L, Eq);
    state.refs().eq = luaL_ref(L, LUA_REGISTRYINDEX);
    InitFunctions(state, L);
}

void RegisterType(State& state, const TypeInfo& type) {
    if (!type.scriptVisible) return;
    lua_State* L = state.L();
    PushNamespace(L, type.ns);
    Reserve(L, 8);
    int ns = lua_gettop(L);
    lua_newtable(L);  // the class table
    int cls = lua_gettop(L);
    lua_newtable(L);  // statics
    int statics = lua_gettop(L);
    for (const TypeInfo* t : Chain(type)) {
        if (!t->scriptVisible) continue;
        for (const auto& m : t->methods) {
            lua_pushlstring(L, m->name.data(), m->name.size());
            PushMethod(state, L, *m);
            lua_rawset(L, cls);
        }
        for (const auto& p : t->properties) {
            if (!p->isStatic || !p->scriptVisible) continue;
            lua_pushlstring(L, p->name.data(), p->name.size());
            lua_pushlightuserdata(L, p.get());
            lua_rawset(L, statics);
        }
        for (const auto& e : t->enums) {
            lua_pushlstring(L, e.name.data(), e.name.size());
            PushEnumTable(L, e);
            lua_rawset(L, cls);
        }
        for (const auto& [name, value] : t->constants) {
            lua_pushlstring(L, name.data(), name.size());
            Push(state, L, value);
            lua_rawset(L, cls);
        }
    }
    lua_createtable(L, 0, 2);  // the class table's metatable
    SetClosure(state, L, "__index", StaticIndex, statics, type);
    SetClosure(state, L, "__newindex", StaticNewIndex, statics, type);
    lua_setmetatable(L, cls);
    lua_pushlstring(L, type.name.data(), type.name.size());
    lua_pushvalue(L, cls);
    lua_rawset(L, ns);
    lua_settop(L, ns - 1);
}

void RegisterEnum(State& state, std::string_view ns, const engine::EnumInfo& e) {
    lua_State* L = state.L();
    PushNamespace(L, ns);
    lua_pushlstring(L, e.name.data(), e.name.size());
    PushEnumTable(L, e);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace lua::binding
