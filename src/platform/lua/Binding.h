#pragma once
// Internals of the binding shared by State, the value conversions and the object userdata.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/State.h"

namespace lua::binding {

// The userdata of a registered object. Told from other userdata by its size and tag, without a
// metatable lookup; the tag is drawn at random per process, so no other library's bytes carry it
// by chance. Finalizing clears it.
struct ObjectBox {
    uint64_t tag = 0;
    engine::ObjectRef ref;
};
extern const uint64_t kObjectTag;

// The box at index when it is one of ours (and not finalized), else null. A light userdata has
// no size (0), so the size test tells it apart too.
inline ObjectBox* ToObjectBox(lua_State* L, int index) {
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, index));
    if (!box || lua_objlen(L, index) != sizeof(ObjectBox)) return nullptr;
    return box->tag == kObjectTag ? box : nullptr;
}
// Pushes the object's userdata (the cached one when the scripts still hold it); nil when dead.
void PushObject(State& state, lua_State* L, const engine::ObjectRef& ref);

// Pushes a callable: the Lua function itself for a function of this state, else a C closure.
void PushFunction(State& state, lua_State* L, const engine::FunctionRef& fn);
// The function at index as a callable (a native closure gives back what it wraps).
engine::FunctionRef ToFunction(State& state, lua_State* L, int index);

void Push(State& state, lua_State* L, const engine::Variant& value);
engine::Variant ToVariant(State& state, lua_State* L, int index);

// Creates the registry tables the binding uses.
void Init(State& state);
void InitFunctions(State& state, lua_State* L);
void RegisterType(State& state, const engine::TypeInfo& type);
void RegisterEnum(State& state, std::string_view ns, const engine::EnumInfo& e);

// Pushes the table at a dotted namespace path, creating the missing tables.
void PushNamespace(lua_State* L, std::string_view ns);

// Room for n more values on the stack, or std::runtime_error.
inline void Reserve(lua_State* L, int n) {
    if (!lua_checkstack(L, n)) throw std::runtime_error("Lua stack overflow");
}

// Arguments on the Lua stack from `base` (1-based) on, each read once into its slot. The slots
// point into the stack's strings and userdata, which stay there for the call.
class LuaArgs final : public engine::CallArgs, private engine::CallArgs::Source {
public:
    // Another library's userdata, light userdata and coroutines: as arguments, objects of no
    // registered type (they fit no object parameter); as results, nil, as ToVariant reads them.
    enum class Foreign : uint8_t { AsObject, AsNil };
    LuaArgs(State& state, lua_State* L, int base, int count, Foreign foreign = Foreign::AsObject);

private:
    engine::FunctionRef Function(int i) const override;
    engine::Variant Value(int i) const override;
    State& state_;
    lua_State* L_;
    int base_;
    engine::SlotBuffer buffer_;
};

// Inline: it runs on every registered call.
inline LuaArgs::LuaArgs(State& state, lua_State* L, int base, int count, Foreign foreign)
    : CallArgs(nullptr, 0, *this), state_(state), L_(L), base_(base) {
    engine::CallArgs::Slot* slots = buffer_.Take(count);
    for (int i = 0; i < count; ++i) {
        int index = base + i;
        engine::CallArgs::Slot& s = slots[i];
        switch (lua_type(L, index)) {
            case LUA_TBOOLEAN:
                s.kind = engine::Variant::Kind::Bool;
                s.boolean = lua_toboolean(L, index) != 0;
                break;
            case LUA_TNUMBER:
                s.kind = engine::Variant::Kind::Number;
                s.number = lua_tonumber(L, index);
                break;
            case LUA_TSTRING:
                s.kind = engine::Variant::Kind::String;
                s.text = lua_tolstring(L, index, &s.size);
                break;
            case LUA_TTABLE: s.kind = engine::Variant::Kind::Table; break;
            case LUA_TFUNCTION: s.kind = engine::Variant::Kind::Function; break;
            case LUA_TUSERDATA:
                if (ObjectBox* box = ToObjectBox(L, index)) {
                    s.kind = engine::Variant::Kind::Object;
                    s.object = &box->ref;
                    break;
                }
                [[fallthrough]];
            case LUA_TLIGHTUSERDATA:
            case LUA_TTHREAD:
                s.kind = foreign == Foreign::AsNil ? engine::Variant::Kind::Nil : engine::Variant::Kind::Object;
                s.object = nullptr;
                break;
            default: s.kind = engine::Variant::Kind::Nil; break;
        }
    }
    Reset(slots, count);
}

// Results pushed straight onto the Lua stack.
class LuaResults final : public engine::CallResults {
public:
    // `room`: free stack slots the caller made sure of (a C function starts with LUA_MINSTACK).
    LuaResults(State& state, lua_State* L, int room = 0) : state_(state), L_(L), room_(room) {}
    void Push(engine::Variant value) override;
    void PushNil() override;
    void PushBool(bool v) override;
    void PushNumber(double v) override;
    void PushInteger(int64_t v) override;
    void PushString(std::string_view v) override;
    void PushObject(engine::ObjectRef v) override;
    int count() const { return count_; }

private:
    // Each push leaves one value (pushes that need more room for their work reserve it
    // themselves), so the stack is grown a few values at a time.
    void Reserve() {
        if (room_ == 0) {
            binding::Reserve(L_, kRoom);
            room_ = kRoom;
        }
        --room_;
        ++count_;
    }
    static constexpr int kRoom = 8;
    State& state_;
    lua_State* L_;
    int count_ = 0;
    int room_;
};

// Free stack slots a registered function's results may take without a check: part of the
// LUA_MINSTACK that Lua guarantees a C function on entry.
inline constexpr int kEntryRoom = 8;

// Marks C++ running inside a Lua call: records the calling coroutine (callbacks run on it) and
// keeps the state from being closed under the call.
struct CallScope {
    CallScope(State& s, lua_State* L) : state(s), previous(s.SetActive(L)) { s.EnterCall(); }
    ~CallScope() {
        state.LeaveCall();
        state.SetActive(previous);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    State& state;
    lua_State* previous;
};

// Puts the stack back as it was, also when C++ code leaves by an exception.
struct StackGuard {
    explicit StackGuard(lua_State* l) : L(l), top(lua_gettop(l)) {}
    ~StackGuard() { lua_settop(L, top); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    lua_State* L;
    int top;
};

}  // namespace lua::binding
