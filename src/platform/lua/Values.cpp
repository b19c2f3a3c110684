// Lua values <-> engine::Variant, the call argument and result views over the Lua stack, and
// native functions as Lua closures.
#include <cmath>
#include <new>
#include <stdexcept>

#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/Binding.h"
#include "platform/lua/ScriptFunction.h"

namespace lua::binding {

using engine::Variant;

namespace {

// Counts tables open at once, in both directions: with 64 already open, the next one throws, so 64
// nested levels convert and a 65th fails. It also bounds the C++ recursion of ToTable and PushAt.
constexpr int kMaxDepth = 64;


// A C++ callable offered to the scripts: the upvalue of a C closure.
struct FunctionBox {
    engine::FunctionRef fn;
};

// Upvalue 1 is the FunctionBox, upvalue 2 the State that PushFunction bound. Arguments are copied
// into Variants before the callable runs, and an exception from any step reaches the script as an
// error through Guarded.
int NativeCallBody(lua_State* L) {
    auto* box = static_cast<FunctionBox*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* state = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(2)));
    // FunctionGc leaves the box in place with an empty handle, so a closure that outlives its
    // box's finalizer ends here instead of calling through null.
    if (!box || !box->fn) throw std::runtime_error("native function released");
    int n = lua_gettop(L);
    std::vector<Variant> args;
    args.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) args.push_back(ToVariant(*state, L, i));
    std::vector<Variant> results;
    {
        CallScope scope(*state, L);
        engine::FunctionRef fn = box->fn;  // the call may drop the closure
        results = fn->Call(args);
    }
    Reserve(L, static_cast<int>(results.size()) + 2);
    for (const Variant& v : results) Push(*state, L, v);
    return static_cast<int>(results.size());
}

// The address of this function also serves as a tag: ToFunction compares against it to recognise
// closures that PushFunction made.
int NativeCall(lua_State* L) { return Guarded<NativeCallBody>(L); }

Variant ToTable(State& state, lua_State* L, int index, std::vector<const void*>& path);

// index must be absolute or a pseudo-index, since ToTable pushes values while it still reads
// through it. path holds the identities of the tables open above this value and is shared by the
// whole recursion.
Variant ToVariantAt(State& state, lua_State* L, int index, std::vector<const void*>& path) {
    switch (lua_type(L, index)) {
        case LUA_TBOOLEAN: return Variant(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: return Variant(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, index, &n);
            return Variant(std::string(s, n));
        }
        case LUA_TUSERDATA:
            if (ObjectBox* box = ToObjectBox(L, index)) return Variant(box->ref);
            return Variant();
        case LUA_TFUNCTION: return Variant(ToFunction(state, L, index));
        case LUA_TTABLE: return ToTable(state, L, index, path);
        default: return Variant();  // nil, light userdata, coroutines
    }
}

// Reads raw, so __index and other metamethods take no part. Both the cycle and the depth check
// come before the table is entered, and each open table stays on path until its last entry is
// converted.
Variant ToTable(State& state, lua_State* L, int index, std::vector<const void*>& path) {
    const void* id = lua_topointer(L, index);
    for (const void* p : path) {
        if (p == id) throw std::runtime_error("a table that contains itself cannot be converted");
    }
    if (path.size() >= kMaxDepth) throw std::runtime_error("table nesting is too deep to convert");
    Reserve(L, 4);
    path.push_back(id);
    // The list part first, in order, then the other keys in Lua's order.
    std::vector<Variant> list;
    // With holes the length may be any border. If {1, 2, nil, 4} reports 4, the loop stops at i =
    // 3 and sets n to 2, so the list gets two values and key 4 is picked up by the second pass.
    size_t n = lua_objlen(L, index);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, static_cast<int>(i));
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            n = i - 1;
            break;
        }
        list.push_back(ToVariantAt(state, L, lua_gettop(L), path));
        lua_pop(L, 1);
    }
    engine::Table t = engine::Table::List(std::move(list));
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TNUMBER) {
            double k = lua_tonumber(L, -2);
            // Skips what the list part already took. With n = 2, keys 1 and 2 are skipped, while
            // 0, 1.5 and 4 are kept as ordinary entries.
            if (k >= 1 && k <= static_cast<double>(n) && std::trunc(k) == k) {
                lua_pop(L, 1);
                continue;
            }
        }
        // Convert a copy of the key: converting in place could change it under lua_next.
        lua_pushvalue(L, -2);
        Variant key = ToVariantAt(state, L, lua_gettop(L), path);
        lua_pop(L, 1);
        Variant value = ToVariantAt(state, L, lua_gettop(L), path);
        lua_pop(L, 1);
        // A key with no Variant form, such as a coroutine or light userdata, has become nil, and
        // its entry is dropped without an error.
        if (!key.IsNil()) t.AddUnique(std::move(key), std::move(value));
    }
    // Only tables still open count as a cycle, so a table referenced twice side by side is
    // converted twice, into two separate copies.
    path.pop_back();
    return Variant(std::move(t));
}

// Leaves exactly one value on the stack. A table needs three slots at its own level: itself, the
// key, and the value being built above them.
void PushAt(State& state, lua_State* L, const Variant& v, int depth) {
    Reserve(L, 3);
    switch (v.kind()) {
        case Variant::Kind::Nil: lua_pushnil(L); return;
        case Variant::Kind::Bool: lua_pushboolean(L, v.AsBool() ? 1 : 0); return;
        case Variant::Kind::Integer:
        // Integers travel as doubles, so they are exact only up to 2^53: 2^53 + 1 arrives as 2^53.
        case Variant::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(v.ToNumber())); return;
        case Variant::Kind::String: lua_pushlstring(L, v.AsString().data(), v.AsString().size()); return;
        case Variant::Kind::Object: PushObject(state, L, v.AsObject()); return;
        case Variant::Kind::Function: PushFunction(state, L, v.AsFunction()); return;
        case Variant::Kind::Table: {
            if (depth >= kMaxDepth) throw std::runtime_error("table nesting is too deep to convert");
            const engine::Table& t = v.AsTable();
            size_t n = t.ArrayLength();
            // Presizes both parts: five entries with an array length of 3 give 3 array and 2 hash
            // slots.
            lua_createtable(L, static_cast<int>(n), static_cast<int>(t.size() - n));
            for (const auto& [key, value] : t.entries()) {
                // lua_rawset would raise a Lua error on such a key, jumping over the C++ frames
                // here, so it is refused with an exception first.
                if (key.IsNil() || (key.kind() == Variant::Kind::Number && std::isnan(key.ToNumber()))) {
                    throw std::invalid_argument("a table key is nil or NaN");
                }
                PushAt(state, L, key, depth + 1);
                PushAt(state, L, value, depth + 1);
                lua_rawset(L, -3);
            }
            return;
        }
    }
}

int FunctionGc(lua_State* L) {
    // Reset rather than destroy: a script could call __gc itself through debug functions.
    if (auto* box = static_cast<FunctionBox*>(lua_touserdata(L, 1))) box->fn.reset();
    return 0;
}

}  // namespace

void Push(State& state, lua_State* L, const Variant& value) { PushAt(state, L, value, 0); }

Variant ToVariant(State& state, lua_State* L, int index) {
    // Turns a stack-relative index into an absolute one: with 5 values on the stack, -1 becomes 5.
    // Pseudo-indices, at or below LUA_REGISTRYINDEX, stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    std::vector<const void*> path;
    return ToVariantAt(state, L, index, path);
}

void PushFunction(State& state, lua_State* L, const engine::FunctionRef& fn) {
    Reserve(L, 4);
    if (!fn) {
        lua_pushnil(L);
        return;
    }
    // A function that came from this same state goes back as the original Lua function, so it
    // keeps its identity and gains no wrapper on a round trip.
    if (auto* sf = dynamic_cast<ScriptFunction*>(fn.get()); sf && sf->BelongsTo(state)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, sf->ref());
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().functionMeta);
    void* mem = lua_newuserdata(L, sizeof(FunctionBox));
    // The handle is constructed before the metatable is attached, so __gc cannot meet raw memory.
    new (mem) FunctionBox{fn};
    lua_pushvalue(L, -2);
    lua_setmetatable(L, -2);
    lua_remove(L, -2);
    lua_pushlightuserdata(L, &state);
    lua_pushcclosure(L, NativeCall, 2);
}

// The reverse of PushFunction: a native closure gives back the FunctionRef it holds, and any other
// function is pinned in the registry and wrapped. A native closure whose box is already empty is
// wrapped too, and calling it raises the error from NativeCallBody.
engine::FunctionRef ToFunction(State& state, lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) return nullptr;
    if (lua_tocfunction(L, index) == NativeCall) {
        if (lua_getupvalue(L, index, 1)) {
            auto* box = static_cast<FunctionBox*>(lua_touserdata(L, -1));
            lua_pop(L, 1);
            if (box && box->fn) return box->fn;
        }
    }
    Reserve(L, 2);
    lua_pushvalue(L, index);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return std::make_shared<ScriptFunction>(state.link(), ref);
}

// Must run before the first PushFunction: until then functionMeta is -2, whose registry slot is
// nil, and boxes would get no __gc to release their callables.
void InitFunctions(State& state, lua_State* L) {
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, FunctionGc);
    lua_setfield(L, -2, "__gc");
    state.refs().functionMeta = luaL_ref(L, LUA_REGISTRYINDEX);
}

// ---------------------------------------------------------------------------------------------

engine::FunctionRef LuaArgs::Function(int i) const { return ToFunction(state_, L_, base_ + i); }

Variant LuaArgs::Value(int i) const { return ToVariant(state_, L_, base_ + i); }

void LuaResults::Push(Variant value) {
    Reserve();
    // The qualifier is needed, because inside this class the member Push hides the free function.
    binding::Push(state_, L_, value);
}
void LuaResults::PushNil() {
    Reserve();
    lua_pushnil(L_);
}
void LuaResults::PushBool(bool v) {
    Reserve();
    lua_pushboolean(L_, v ? 1 : 0);
}
void LuaResults::PushNumber(double v) {
    Reserve();
    lua_pushnumber(L_, v);
}
void LuaResults::PushInteger(int64_t v) {
    Reserve();
    lua_pushnumber(L_, static_cast<lua_Number>(v));
}
void LuaResults::PushString(std::string_view v) {
    Reserve();
    lua_pushlstring(L_, v.data(), v.size());
}
void LuaResults::PushObject(engine::ObjectRef v) {
    Reserve();
    binding::PushObject(state_, L_, v);
}

}  // namespace lua::binding
