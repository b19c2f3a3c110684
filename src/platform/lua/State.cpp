/*
 * Owns a Lua state and carries every call from C++ into it: named calls, reads and writes by
 * dotted path, chunks and type registration. Paths are first resolved with raw reads that cannot
 * run script code; when a metamethod might matter, the work moves into a C function run under
 * lua_pcall. Failures become ScriptError through MakeError, while RunGuarded turns C++ exceptions
 * into Lua error messages in the other direction. The StateLink made in the constructor is shared
 * with script functions, and Close cuts it before the Lua state is freed.
 */
#include "platform/lua/State.h"

#include <atomic>
#include <stdexcept>

#include "platform/engine/Conversions.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/Binding.h"
#include "platform/lua/ScriptFunction.h"

namespace lua {

using binding::Reserve;
using binding::StackGuard;

namespace {

// Starts at 1, so a state's number differs from the 0 that an unset StateLink carries.
std::atomic<uint64_t> nextGeneration{1};
// Its address is the key and its value is unused; no other object in the process can have the same
// address while it exists.
char kStateKey;  // registry field: the State of a lua_State



// The functions below run inside lua_pcall/lua_cpcall and may raise Lua errors: they hold no C++
// objects with destructors.

// Pushes the value at a dotted path from the globals; false (nothing pushed) when a step before
// the last is neither a table nor an object.
bool PushPath(lua_State* L, const char* path, size_t len) {
    // Keeps one value on the stack, the container reached so far. For "a.b" the globals are
    // replaced by a, then a by b. lua_gettable honours __index, so a step may run script code and
    // raise.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < len && path[end] != '.') ++end;
        int t = lua_type(L, -1);
        if (t != LUA_TTABLE && t != LUA_TUSERDATA) {
            lua_pop(L, 1);
            return false;
        }
        lua_pushlstring(L, path + start, end - start);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (end >= len) return true;
        start = end + 1;
    }
}

// Resolves a dotted path with raw reads, which cannot raise. 1: the value (or nil) is pushed.
// 0: nothing pushed, since a step needs a metamethod (__index) and so a protected call.
// The end of the path segment starting at `from` (names are short: a plain scan beats memchr).
size_t SegmentEnd(std::string_view path, size_t from) {
    while (from < path.size() && path[from] != '.') ++from;
    return from;
}

int PushPathRaw(lua_State* L, std::string_view path) {
    size_t end = SegmentEnd(path, 0);
    lua_pushlstring(L, path.data(), end);
    lua_rawget(L, LUA_GLOBALSINDEX);
    // A raw nil is final only without a metatable. The nil and the metatable are both popped, so
    // the caller finds the stack as it was and can start again with the protected route.
    if (lua_isnil(L, -1) && lua_getmetatable(L, LUA_GLOBALSINDEX)) {
        lua_pop(L, 2);  // a metatable on the globals might supply it
        return 0;
    }
    while (end < path.size()) {
        size_t start = end + 1;
        end = SegmentEnd(path, start);
        int t = lua_type(L, -1);
        if (t != LUA_TTABLE) {
            // A userdata step can only be read through its __index, which a raw read would bypass.
            if (t == LUA_TUSERDATA) {
                lua_pop(L, 1);
                return 0;
            }
            lua_pop(L, 1);
            lua_pushnil(L);  // nothing can be indexed here
            return 1;
        }
        lua_pushlstring(L, path.data() + start, end - start);
        lua_rawget(L, -2);
        if (lua_isnil(L, -1) && lua_getmetatable(L, -2)) {
            // Three values go: the container, the nil and the metatable.
            lua_pop(L, 3);  // a metatable might supply it
            return 0;
        }
        lua_replace(L, -2);
    }
    return 1;
}

// (flag, path, args...) -> results of path(args...); *flag = false when no function is there.
int CallPath(lua_State* L) {
    // Points at a local of CallFunction, which stays alive because the protected call returns
    // before that function does. A flag keeps "no such function" apart from an error raised by the
    // function.
    bool* found = static_cast<bool*>(lua_touserdata(L, 1));
    size_t len = 0;
    const char* path = lua_tolstring(L, 2, &len);
    int nargs = lua_gettop(L) - 2;
    if (!PushPath(L, path, len) || !lua_isfunction(L, -1)) {
        *found = false;
        return 0;
    }
    // Moves the function below its arguments: flag, path, x, y, f becomes flag, path, f, x, y.
    // After the call the results start at index 3, hence the 2 subtracted from the top.
    lua_insert(L, 3);
    lua_call(L, nargs, LUA_MULTRET);
    return lua_gettop(L) - 2;
}

// (path) -> value or nil
int GetPath(lua_State* L) {
    size_t len = 0;
    const char* path = lua_tolstring(L, 1, &len);
    if (!PushPath(L, path, len)) lua_pushnil(L);
    return 1;
}

// (path, value): sets the last step in the table the steps before it lead to.
int SetPath(lua_State* L) {
    // For "a.b.c" last ends at 4: the first 3 characters, "a.b", lead to the table and "c" is the
    // key. Without a dot last is 0 and the globals are the table. Missing tables on the way are an
    // error, not created.
    size_t len = 0;
    const char* path = lua_tolstring(L, 1, &len);
    size_t last = len;
    while (last > 0 && path[last - 1] != '.') --last;
    if (last == 0) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    } else if (!PushPath(L, path, last - 1) || !lua_istable(L, -1)) {
        lua_pushlstring(L, path, last - 1);
        return luaL_error(L, "cannot set %s: %s is not a table", path, lua_tostring(L, -1));
    }
    lua_pushlstring(L, path + last, len - last);
    lua_pushvalue(L, 2);
    // Not a raw write, so __newindex runs; this is how a path can set a static property through a
    // class table.
    lua_settable(L, -3);
    return 0;
}

// Adds the traceback to textual errors, through debug.traceback when the scripts have it.
int DefaultHandler(lua_State* L) {
    // Error values such as tables pass through unchanged; numbers count as strings here.
    if (!lua_isstring(L, 1)) return 1;
    lua_getfield(L, LUA_GLOBALSINDEX, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    // Level 1 would be this handler, so the traceback starts one level above it.
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int OpenLibs(lua_State* L) {
    luaL_openlibs(L);
    return 0;
}

int OpenLpegModule(lua_State* L) {
    lua_pushcfunction(L, luaopen_lpeg);
    lua_pushliteral(L, "lpeg");
    lua_call(L, 1, 1);
    // require "lpeg" and the global, whichever the module itself set
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    // Without the standard libraries this table may not exist yet, so it is made here rather than
    // relying on the order of opening.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, "_LOADED");
    }
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "lpeg");
    lua_pop(L, 1);
    lua_setglobal(L, "lpeg");
    return 0;
}

struct PreloadArgs {
    const char* name;
    lua_CFunction open;
};

// Only stores the opener under package.preload; require calls it when a script first asks for the
// module. The package library must be open before this.
int PreloadModule(lua_State* L) {
    const auto* args = static_cast<const PreloadArgs*>(lua_touserdata(L, 1));
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return luaL_error(L, "the package library is not open");
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) return luaL_error(L, "package.preload is missing");
    lua_pushcfunction(L, args->open);
    lua_setfield(L, -2, args->name);
    return 0;
}

}  // namespace

namespace detail {

// The message is pushed while the exception is alive; the caller raises it once this frame and
// the exception are gone.
int RunGuarded(lua_State* L, lua_CFunction body, bool& failed) {
    try {
        return body(L);
    } catch (const std::exception& e) {
        failed = true;
        // Level 1 is the function that called into C++, so a script's file and line come before
        // the message when Lua knows them. The two strings are then joined into the one value to
        // raise.
        luaL_where(L, 1);
        lua_pushstring(L, e.what());
    } catch (...) {
        failed = true;
        luaL_where(L, 1);
        lua_pushliteral(L, "unknown C++ exception");
    }
    lua_concat(L, 2);
    return 0;
}

int RaiseError(lua_State* L) { return lua_error(L); }

}  // namespace detail

State::State(Options options) {
    L_ = luaL_newstate();
    if (!L_) throw std::runtime_error("cannot create a Lua state");
    active_ = L_;
    generation_ = nextGeneration.fetch_add(1);
    link_ = std::make_shared<StateLink>();
    link_->state = this;
    link_->generation = generation_;
    link_->owner = ThisThreadMark();
    // Init comes before type registration because it creates the registry tables that registration
    // fills. A throwing constructor gets no destructor call, so the handler must close the Lua
    // state itself.
    try {
        lua_pushlightuserdata(L_, &kStateKey);
        lua_pushlightuserdata(L_, this);
        lua_rawset(L_, LUA_REGISTRYINDEX);
        binding::Init(*this);
        lua_pushcfunction(L_, DefaultHandler);
        refs_.handler = luaL_ref(L_, LUA_REGISTRYINDEX);
        // Made once: a new closure per call would be garbage, and defeats the JIT's traces.
        lua_pushcfunction(L_, CallPath);
        refs_.callPath = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_pushcfunction(L_, GetPath);
        refs_.getPath = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_pushcfunction(L_, SetPath);
        refs_.setPath = luaL_ref(L_, LUA_REGISTRYINDEX);
        if (options.openLibraries) OpenLibraries();
        if (options.openLpeg) OpenLpeg();
        if (options.registerTypes) RegisterTypes();
    } catch (...) {
        Close();
        throw;
    }
}

State::~State() { Close(); }

State* State::From(lua_State* L) {
    // Coroutines share the registry of their main state, so any of them leads to the same State. A
    // Lua state without the entry gives null.
    if (!L || !lua_checkstack(L, 2)) return nullptr;
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

void State::OpenLibraries() {
    // luaL_openlibs can raise, and a Lua error outside a protected call ends the process;
    // lua_cpcall turns it into a status.
    if (lua_cpcall(L_, OpenLibs, nullptr) != 0) throw MakeError(L_, -1);
}

void State::OpenLpeg() {
    if (lua_cpcall(L_, OpenLpegModule, nullptr) != 0) throw MakeError(L_, -1);
}

void State::Preload(const char* name, lua_CFunction open) {
    PreloadArgs args{name, open};
    if (lua_cpcall(L_, PreloadModule, &args) != 0) throw MakeError(L_, -1);
}

void State::RegisterTypes(const engine::TypeRegistry& registry) {
    StackGuard guard(L_);
    // Bases need not come before derived types, since binding::RegisterType walks the base chain
    // itself.
    for (const engine::TypeInfo* type : registry.Types()) binding::RegisterType(*this, *type);
    for (const auto& [ns, e] : registry.Enums()) binding::RegisterEnum(*this, ns, e);
}

void State::RegisterType(const engine::TypeInfo& type) {
    StackGuard guard(L_);
    binding::RegisterType(*this, type);
}

// An empty optional means the path holds no function, which includes a table with __call; an empty
// vector means the function ran and returned nothing.
std::optional<std::vector<Variant>> State::CallFunction(std::string_view dottedName, std::span<const Variant> args) {
    lua_State* L = active_;
    StackGuard guard(L);
    Reserve(L, static_cast<int>(args.size()) + 6);
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.handler);
    // On the raw route the handler is at base + 1 and the function at base + 2. On the other,
    // CallPath takes the function's place, so both leave their results from base + 2 on.
    if (PushPathRaw(L, dottedName)) {
        if (!lua_isfunction(L, -1)) return std::nullopt;
        for (const Variant& v : args) binding::Push(*this, L, v);
        if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, base + 1) != 0) throw MakeError(L, -1);
    } else {
        // Resolution may run metamethods: resolve and call inside one protected call.
        lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.callPath);
        bool found = true;
        lua_pushlightuserdata(L, &found);
        lua_pushlstring(L, dottedName.data(), dottedName.size());
        for (const Variant& v : args) binding::Push(*this, L, v);
        if (lua_pcall(L, static_cast<int>(args.size()) + 2, LUA_MULTRET, base + 1) != 0) throw MakeError(L, -1);
        if (!found) return std::nullopt;
    }
    std::vector<Variant> results;
    int top = lua_gettop(L);
    results.reserve(static_cast<size_t>(top - base - 1));
    for (int i = base + 2; i <= top; ++i) results.push_back(binding::ToVariant(*this, L, i));
    return results;
}

// Leaves exactly one value on success. A throw leaves the handler and the message behind, which
// the StackGuard in GetFunction and GetValue removes.
void State::PushPath(lua_State* L, std::string_view dottedPath) {
    if (PushPathRaw(L, dottedPath)) return;
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.getPath);
    lua_pushlstring(L, dottedPath.data(), dottedPath.size());
    if (lua_pcall(L, 1, 1, base + 1) != 0) throw MakeError(L, -1);
    lua_remove(L, base + 1);
}

FunctionRef State::GetFunction(std::string_view dottedName) {
    lua_State* L = active_;
    StackGuard guard(L);
    Reserve(L, 5);
    PushPath(L, dottedName);
    return binding::ToFunction(*this, L, -1);
}

Variant State::GetValue(std::string_view dottedPath) {
    lua_State* L = active_;
    StackGuard guard(L);
    Reserve(L, 5);
    PushPath(L, dottedPath);
    return binding::ToVariant(*this, L, -1);
}

void State::SetValue(std::string_view dottedPath, const Variant& value) {
    lua_State* L = active_;
    StackGuard guard(L);
    Reserve(L, 5);
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.setPath);
    lua_pushlstring(L, dottedPath.data(), dottedPath.size());
    binding::Push(*this, L, value);
    if (lua_pcall(L, 2, 0, base + 1) != 0) throw MakeError(L, -1);
}

std::vector<Variant> State::DoString(std::string_view code, const std::string& chunkName) { return DoBuffer(code, chunkName); }

std::vector<Variant> State::DoBuffer(std::string_view bytes, const std::string& chunkName) {
    lua_State* L = active_;
    StackGuard guard(L);
    Reserve(L, 4);
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, refs_.handler);
    // Loading only compiles, so a syntax error reaches MakeError without passing the message
    // handler and has no traceback.
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0) throw MakeError(L, -1);
    if (lua_pcall(L, 0, LUA_MULTRET, base + 1) != 0) throw MakeError(L, -1);
    std::vector<Variant> results;
    int top = lua_gettop(L);
    for (int i = base + 2; i <= top; ++i) results.push_back(binding::ToVariant(*this, L, i));
    return results;
}

void State::SetMessageHandler(const FunctionRef& handler) {
    StackGuard guard(L_);
    Reserve(L_, 2);
    if (handler) binding::PushFunction(*this, L_, handler);
    else lua_pushcfunction(L_, DefaultHandler);
    // The new handler is stored before the old one is released, so a throw while pushing it leaves
    // the old one in place. A call already running keeps the handler on its own stack.
    int ref = luaL_ref(L_, LUA_REGISTRYINDEX);
    luaL_unref(L_, LUA_REGISTRYINDEX, refs_.handler);
    refs_.handler = ref;
}

void State::ReleasePending() {
    if (!L_) return;
    std::vector<int> refs;
    {
        std::lock_guard lock(link_->mutex);
        // Takes the whole list in one step, so other threads dropping functions wait only for the
        // swap and not for the unrefs.
        refs.swap(link_->pending);
    }
    for (int ref : refs) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

size_t State::PendingReleases() const {
    std::lock_guard lock(link_->mutex);
    return link_->pending.size();
}

void State::CollectGarbage() {
    if (L_) lua_gc(L_, LUA_GCCOLLECT, 0);
}

void State::Close() {
    if (!L_) return;
    if (callDepth_ > 0) throw std::logic_error("a script state cannot be closed from inside one of its own calls");
    {
        // The lock must end before lua_close: finalizers may destroy script functions, whose
        // destructor takes this same non-recursive mutex. Pending references can be forgotten, as
        // the registry goes with the state.
        std::lock_guard lock(link_->mutex);
        link_->state = nullptr;
        link_->pending.clear();
    }
    lua_State* L = L_;
    // Cleared before lua_close, so a repeated Close, ReleasePending or CollectGarbage returns at
    // once.
    L_ = nullptr;
    active_ = nullptr;
    // Finalizers run here and may drop C++ objects holding script functions; those now see a
    // closed state and leave the registry alone.
    lua_close(L);
}

void State::Push(const Variant& value) { binding::Push(*this, active_, value); }
Variant State::ToVariant(int index) { return binding::ToVariant(*this, active_, index); }

void State::Push(lua_State* L, const Variant& value) {
    State* state = From(L);
    if (!state) throw std::logic_error("not a state of the binding");
    binding::Push(*state, L, value);
}

Variant State::ToVariant(lua_State* L, int index) {
    State* state = From(L);
    if (!state) throw std::logic_error("not a state of the binding");
    return binding::ToVariant(*state, L, index);
}

ScriptError State::MakeError(lua_State* L, int index) {
    std::string text;
    int t = lua_type(L, index);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        size_t n = 0;
        const char* s = lua_tolstring(L, index, &n);
        // Copied, since the Lua string may be collected once the caller's StackGuard has popped
        // it.
        text.assign(s, n);
    }
    if (text.empty()) text = "Unknown Lua Error";
    return MakeError(std::move(text));
}

ScriptError State::MakeError(std::string message) {
    ScriptError error(message);
    // Runs when the error is built, before it is thrown, so the hook also sees errors that a
    // caller later catches.
    if (errorHook_) errorHook_(error);
    return error;
}

}  // namespace lua
