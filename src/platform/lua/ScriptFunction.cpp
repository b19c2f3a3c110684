/*
 * Runs a Lua function held from C++ through its registry reference, and gives that reference back
 * when the holder goes. Both call routes ask CallableState for the state first, then run on its
 * active coroutine with the message handler below the function, while a StackGuard clears the
 * stack on return or throw. The destructor shares the link's mutex and pending list with State,
 * whose ReleasePending frees the references other threads dropped.
 */
#include "platform/lua/ScriptFunction.h"

#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Conversions.h"
#include "platform/lua/Binding.h"

namespace lua {

using binding::StackGuard;

ScriptFunction::~ScriptFunction() {
    std::unique_lock lock(link_->mutex);
    State* state = link_->state;
    if (!state) return;  // the state is gone and its references with it
    if (ThisThreadMark() != link_->owner) {
        // The Lua state is not ours to touch here: the next pump releases it.
        link_->pending.push_back(ref_);
        return;
    }
    // The mutex covers the link, not the registry; from here on only the registry is touched, on
    // the thread that owns it.
    lock.unlock();
    luaL_unref(state->active(), LUA_REGISTRYINDEX, ref_);
}

bool ScriptFunction::BelongsTo(const State& state) const { return link_ == state.link() && link_->state == &state; }

// One Lua function can be held under two reference numbers, so unequal numbers still need the
// values themselves compared.
bool ScriptFunction::SameFunction(const engine::Callable& other) const {
    const auto* that = dynamic_cast<const ScriptFunction*>(&other);
    if (!that || that->link_ != link_) return false;
    if (that->ref_ == ref_) return true;
    State* state = link_->state;
    if (!state || ThisThreadMark() != link_->owner) return false;
    lua_State* L = state->active();
    StackGuard guard(L);
    if (!lua_checkstack(L, 2)) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_rawgeti(L, LUA_REGISTRYINDEX, that->ref_);
    return lua_rawequal(L, -1, -2) != 0;
}

void ScriptFunction::DropCall() const {
    if (ThisThreadMark() != link_->owner) {
        engine::Console::Write(engine::LogType::Error, "A script function was called off the script thread; the call is dropped");
    } else {
        engine::Console::Write(engine::LogType::Warning, "A script function of script state " + std::to_string(link_->generation) +
                                                             " was called after that state was destroyed; nothing was run");
    }
}

std::vector<engine::Variant> ScriptFunction::Call(std::span<const engine::Variant> args) {
    State* state = CallableState();
    if (!state) return {};
    lua_State* L = state->active();
    StackGuard guard(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 4)) throw state->MakeError("Lua stack overflow");
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->refs().handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    for (const engine::Variant& v : args) binding::Push(*state, L, v);
    if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, base + 1) != 0) throw state->MakeError(L, -1);
    std::vector<engine::Variant> results;
    // With base 5 and two results, the handler is at 6 and the results at 7 and 8: top is 8, and 8
    // - 5 - 1 reserves 2.
    int top = lua_gettop(L);
    results.reserve(static_cast<size_t>(top - base - 1));
    for (int i = base + 2; i <= top; ++i) results.push_back(binding::ToVariant(*state, L, i));
    return results;
}

// The arguments go straight onto the stack and only the result asked for is taken.
void ScriptFunction::CallTyped(const engine::TypedCall& call) {
    State* state = CallableState();
    if (!state) return;
    lua_State* L = state->active();
    StackGuard guard(L);
    // Two slots hold the handler and the function; the other kEntryRoom are promised to
    // LuaResults, which grows the stack itself from the ninth argument on.
    if (!lua_checkstack(L, 2 + binding::kEntryRoom)) throw state->MakeError("Lua stack overflow");
    int base = guard.top;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->refs().handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    binding::LuaResults args(*state, L, binding::kEntryRoom);
    call.push(call.args, args);
    // Asking for exactly one result makes Lua pad a missing one with nil and drop extras, so base
    // + 2 is filled whenever call.read runs.
    if (lua_pcall(L, args.count(), call.read ? 1 : 0, base + 1) != 0) throw state->MakeError(L, -1);
    // The slots point into the Lua stack, so the result must be read before the guard restores it.
    if (call.read) call.read(call.result, binding::LuaArgs(*state, L, base + 2, 1, binding::LuaArgs::Foreign::AsNil));
}

}  // namespace lua
