#pragma once
// lua::State: one Lua state with the engine's type registry bound into it. The script host is
// built on it: state creation, module opening, type registration, calls by dotted name, values
// by dotted path, the per-frame release of references dropped on other threads.
//
// Binding rules:
// - Registered types live in their namespace tables (Com.Vossa.Framework.Manager.GameManager);
//   types without a namespace are globals. A class table holds the methods (static and instance,
//   called as Class.Method(obj, ...) or obj:Method(...)), nested enums as integer tables,
//   constants, and the static properties.
// - Objects are full userdata. The same object always gives the same userdata while the scripts
//   hold it (a weak-valued cache keyed by identity). Using a destroyed engine object (a property,
//   a method call) raises a script error; only a method's lookup on an object whose type has no
//   instance properties does not, as such a type finds its methods in a plain table (which the
//   JIT compiles). Handing a dead object to a Ref<T> parameter gives a null handle; C++ handing
//   one to the scripts gives nil.
// - Every registered function runs through one trampoline: C++ exceptions become script errors
//   after the C++ frames have unwound, and no Lua error ever jumps over a C++ destructor.
// - Script functions turned into C++ callables (engine::FunctionRef, typed std::function
//   callbacks) carry the state's generation. Called after the state is closed they do nothing
//   and log a warning. Dropped on another thread, their reference waits for ReleasePending.
// - Lua numbers arrive as Variant numbers (double). Userdata of other libraries and coroutines
//   arrive as nil. Tables are copied; a cycle or nesting deeper than 64 levels is an error.
//
// Main thread only (the thread that created the state), except for dropping callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/Variant.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace lua {

using engine::FunctionRef;
using engine::ScriptError;
using engine::Variant;

struct Options {
    bool openLibraries = true;  // the standard libraries (luaL_openlibs)
    bool openLpeg = true;       // LPeg, as require "lpeg" and the global lpeg
    bool registerTypes = true;  // every script-visible type of the global registry
};

struct StateLink;

class State {
public:
    explicit State(Options options = {});
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    lua_State* L() const { return L_; }
    // Unique per state in the process, counting from 1.
    uint64_t generation() const { return generation_; }
    bool closed() const { return L_ == nullptr; }
    // The State that owns L (or one of its coroutines); null for a foreign state.
    static State* From(lua_State* L);

    // Opening, for a host that orders it itself (Options with everything off).
    void OpenLibraries();
    void OpenLpeg();
    // package.preload[name] = open, so that require(name) opens the module.
    void Preload(const char* name, lua_CFunction open);
    void RegisterTypes(const engine::TypeRegistry& registry = engine::TypeRegistry::Global());
    void RegisterType(const engine::TypeInfo& type);

    // Calls the function at a dotted global path ("GameManager.Start") in protected mode with the
    // values in order; all its results. nullopt (and nothing logged) when no function is there.
    // A failing call throws ScriptError.
    std::optional<std::vector<Variant>> CallFunction(std::string_view dottedName, std::span<const Variant> args = {});
    // The function at a dotted path as a callable handle, or null.
    FunctionRef GetFunction(std::string_view dottedName);
    // Values through nested tables from the globals; nil when a step is missing. SetValue with
    // nil clears; it throws ScriptError when a step before the last is not a table.
    Variant GetValue(std::string_view dottedPath);
    void SetValue(std::string_view dottedPath, const Variant& value);

    // Compiles and runs a chunk; its results. Failures (syntax or runtime) throw ScriptError.
    std::vector<Variant> DoString(std::string_view code, const std::string& chunkName = "=(string)");
    std::vector<Variant> DoBuffer(std::string_view bytes, const std::string& chunkName);

    // The message handler of every protected call the state makes (adds the traceback); the
    // default is debug.traceback. A script function such as the scripts' own "traceback".
    void SetMessageHandler(const FunctionRef& handler);
    // Hears every ScriptError the state raises, before it is thrown (crash reporting).
    void SetErrorHook(std::function<void(const ScriptError&)> hook) { errorHook_ = std::move(hook); }

    // The per-frame pump's part: releases references that other threads dropped.
    void ReleasePending();
    size_t PendingReleases() const;
    void CollectGarbage();

    // Closes the Lua state; callbacks made by it become logged no-ops. Idempotent. Refused with
    // std::logic_error from inside one of the state's own calls (the state is still running).
    void Close();

    // Stack access for the host's own C functions (wrap them with lua::Guarded).
    void Push(const Variant& value);
    Variant ToVariant(int index);
    static void Push(lua_State* L, const Variant& value);
    static Variant ToVariant(lua_State* L, int index);

    // Internal: the binding's own files reach the state through these.
    struct Refs {
        int cache = -2;        // identity -> userdata, weak values
        int metatables = -2;   // TypeInfo* -> instance metatable
        int methods = -2;      // MethodInfo* -> closure
        int handler = -2;      // message handler
        int eq = -2;           // the one shared __eq function
        int functionMeta = -2; // metatable of native function boxes
        int callPath = -2, getPath = -2, setPath = -2;  // protected path helpers
    };
    const Refs& refs() const { return refs_; }
    Refs& refs() { return refs_; }
    const std::shared_ptr<StateLink>& link() const { return link_; }
    // The coroutine currently running a trampoline, or the main thread.
    lua_State* active() const { return active_; }
    lua_State* SetActive(lua_State* L) {
        lua_State* old = active_;
        active_ = L;
        return old;
    }
    void EnterCall() { ++callDepth_; }
    void LeaveCall() { --callDepth_; }
    ScriptError MakeError(lua_State* L, int index);
    ScriptError MakeError(std::string message);

private:
    // Pushes the value at a dotted path (nil when missing); throws ScriptError when a metamethod
    // run on the way fails.
    void PushPath(lua_State* L, std::string_view dottedPath);

    lua_State* L_ = nullptr;
    lua_State* active_ = nullptr;
    uint64_t generation_ = 0;
    int callDepth_ = 0;  // C++ frames running inside Lua calls of this state
    Refs refs_;
    std::shared_ptr<StateLink> link_;
    std::function<void(const ScriptError&)> errorHook_;
};

namespace detail {
int RunGuarded(lua_State* L, lua_CFunction body, bool& failed);
int RaiseError(lua_State* L);
}  // namespace detail

// Wraps a C function body that may throw C++ exceptions: the exception becomes a Lua error raised
// after the body's frames are gone. The body must not raise Lua errors itself.
template <lua_CFunction Body>
int Guarded(lua_State* L) {
    bool failed = false;
    int n = detail::RunGuarded(L, Body, failed);
    if (failed) return detail::RaiseError(L);
    return n;
}

}  // namespace lua
