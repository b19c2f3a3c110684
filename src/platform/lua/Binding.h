#pragma once
// Internals of the binding shared by State, the value conversions and the object userdata.
#include <stdexcept>
#include <string_view>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/State.h"

namespace lua::binding {

// The userdata of a registered object.
struct ObjectBox {
    engine::ObjectRef ref;
    bool finalized = false;
};

// The box at index when it is one of ours, else null.
ObjectBox* ToObjectBox(lua_State* L, int index);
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

// Arguments on the Lua stack from `base` (1-based) on.
class LuaArgs final : public engine::CallArgs {
public:
    LuaArgs(State& state, lua_State* L, int base, int count) : state_(state), L_(L), base_(base), count_(count) {}
    int Count() const override { return count_; }
    engine::Variant::Kind KindAt(int i) const override;
    const engine::TypeInfo* ObjectTypeAt(int i) const override;
    bool BoolAt(int i) const override;
    double NumberAt(int i) const override;
    int64_t IntegerAt(int i) const override;
    std::string_view StringAt(int i) const override;
    engine::ObjectRef ObjectAt(int i) const override;
    engine::FunctionRef FunctionAt(int i) const override;
    engine::Variant VariantAt(int i) const override;

private:
    State& state_;
    lua_State* L_;
    int base_;
    int count_;
};

// Results pushed straight onto the Lua stack.
class LuaResults final : public engine::CallResults {
public:
    LuaResults(State& state, lua_State* L) : state_(state), L_(L) {}
    void Push(engine::Variant value) override;
    void PushNil() override;
    void PushBool(bool v) override;
    void PushNumber(double v) override;
    void PushInteger(int64_t v) override;
    void PushString(std::string_view v) override;
    void PushObject(engine::ObjectRef v) override;
    int count() const { return count_; }

private:
    void Reserve();
    State& state_;
    lua_State* L_;
    int count_ = 0;
};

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

// Room for n more values on the stack, or std::runtime_error.
inline void Reserve(lua_State* L, int n) {
    if (!lua_checkstack(L, n)) throw std::runtime_error("Lua stack overflow");
}

// Puts the stack back as it was, also when C++ code leaves by an exception.
struct StackGuard {
    explicit StackGuard(lua_State* l) : L(l), top(lua_gettop(l)) {}
    ~StackGuard() { lua_settop(L, top); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    lua_State* L;
    int top;
};

// Checked number -> int64 (truncates toward zero; NaN or out of range throws).
int64_t ToInteger(double v);

}  // namespace lua::binding
