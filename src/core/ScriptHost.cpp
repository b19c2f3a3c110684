#include "core/ScriptHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/Const.h"
#include "core/ContentAccess.h"
#include "core/Debugger.h"
#include "core/Platform.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/lua/LuaApi.h"
#include "platform/lua/ScriptFunction.h"
#include "platform/lua/State.h"
#include "platform/lua/protobuf/Protobuf.h"

namespace Com::Vossa::Framework::Manager {

using engine::FunctionRef;
using engine::Variant;
using Utils::Const;

// Names what the framework is running while it runs, for the crash report's source line.
// Works on the host's life block, which outlives a host that the running script destroyed: the
// state's error hook holds it, and a running state closes only after its script returned.
class SourceScope {
public:
    SourceScope(const ScriptHost& host, std::string_view source) : life_(host.life_.get()), previous_(life_->source) {
        life_->source = source;
    }
    ~SourceScope() { life_->source = previous_; }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;
    bool hostAlive() const { return life_->alive; }

private:
    ScriptHost::Life* life_;
    std::string_view previous_;
};

namespace {

constexpr std::string_view kUnknownError = "Unknown Lua Error";

// Looked up after "sys/Init.lua"; "traceback" becomes the message handler of every protected call.
constexpr std::string_view kBootFunctions[] = {
    "Vector3.Get", "Vector2.Get", "Vector4.Get", "Quaternion.Get", "Color.Get", "Ray.Get", "Bounds.Get",
    "Vector3.New", "Vector2.New", "Vector4.New", "Quaternion.New", "Raycast.New", "Color.New", "Ray.New",
    "Touch.New",   "Bounds.New",  "traceback",
};
constexpr std::string_view kFrameFunctions[] = {"Update", "LateUpdate", "FixedUpdate", "OnLevelWasLoaded"};

// Hosts alive in the process (main thread), to find the one a script function belongs to.
std::vector<ScriptHost*>& LiveHosts() {
    static std::vector<ScriptHost*> hosts;
    return hosts;
}

// The loader's upvalue: the host's life block, which lives as long as the state.
ScriptHost::Life& LifeOf(lua_State* L) { return *static_cast<ScriptHost::Life*>(lua_touserdata(L, lua_upvalueindex(1))); }

void SendCrashReport(const std::string& report) {
    try {
        Utils::Platform::FirebaseCrash(report);
    } catch (const std::exception& e) {
        // The report is lost, the script error itself still reaches its caller.
        Debugger::LogWarning("crash report not sent: {0}", e.what());
    }
}

// ---- the module loader behind require, loadfile and dofile ----
//
// Bodies run through lua::Guarded: C++ objects are allowed there, Lua errors are not. The plain C
// functions that raise Lua errors hold nothing with a destructor.

// Loads the module file's chunk onto the stack; a compile failure throws with the standard text.
void LoadModuleChunk(lua_State* L, ScriptHost::Life& life, std::string_view name, const char* what) {
    std::string file = ScriptHost::ModuleFileName(name);
    std::vector<uint8_t> bytes = ScriptHost::ReadModule(life, file);
    std::string chunkName = "@" + file;
    if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), chunkName.c_str()) != 0) {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        std::string message = s ? std::string(s, n) : std::string(kUnknownError);
        lua_pop(L, 1);
        throw std::runtime_error(std::string("error loading ") + what + " '" + std::string(name) + "' from file '" + file + "':\n\t" + message);
    }
}

std::string_view NameArgument(lua_State* L, const char* function) {
    if (lua_type(L, 1) != LUA_TSTRING) throw std::runtime_error(std::string("bad argument #1 to '") + function + "' (string expected)");
    size_t n = 0;
    const char* s = lua_tolstring(L, 1, &n);
    return {s, n};
}

// package.loaders[2]: (name) -> chunk. A missing file is an empty chunk (the loader logged it).
int SearcherBody(lua_State* L) {
    std::string_view name = NameArgument(L, "require");
    LoadModuleChunk(L, LifeOf(L), name, "module");
    return 1;
}

// loadfile(name) -> chunk | nil, message
int LoadFileBody(lua_State* L) {
    std::string_view name = NameArgument(L, "loadfile");
    try {
        LoadModuleChunk(L, LifeOf(L), name, "file");
    } catch (const std::runtime_error& e) {
        lua_pushnil(L);
        lua_pushstring(L, e.what());
        return 2;
    }
    return 1;
}

// dofile(name) -> the chunk's results; errors propagate as the standard dofile's do.
int DoFileLua(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(2));  // our loadfile
    lua_pushvalue(L, 1);
    lua_call(L, 1, 2);
    if (lua_isnil(L, -2)) return lua_error(L);
    lua_pop(L, 1);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// print(...): each value's text through the scripts' own tostring, joined by one blank.
void LogPrinted(const char* text, size_t size) noexcept {
    try {
        Debugger::Log(std::string_view(text, size));
    } catch (...) {
        // Printing never fails a script.
    }
}

int Print(lua_State* L) {
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "LUA: ");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, n + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) luaL_addchar(&b, ' ');
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    LogPrinted(text, size);
    return 0;
}

// Installs the hooks: package.loaders[2], loadfile, dofile and print. Upvalue 1 of each is the
// host's life block.
int InstallHooksIn(lua_State* L) {
    void* host = lua_touserdata(L, 1);
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return luaL_error(L, "the package library is not open");
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) return luaL_error(L, "package.loaders is missing");
    lua_pushlightuserdata(L, host);
    lua_pushcclosure(L, lua::Guarded<SearcherBody>, 1);
    lua_rawseti(L, -2, 2);  // in place of the search along package.path
    lua_pop(L, 2);

    lua_pushlightuserdata(L, host);
    lua_pushcclosure(L, lua::Guarded<LoadFileBody>, 1);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "loadfile");
    lua_pushlightuserdata(L, host);
    lua_insert(L, -2);
    lua_pushcclosure(L, DoFileLua, 2);
    lua_setglobal(L, "dofile");

    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");
    return 0;
}

int OpenProtobuf(lua_State* L) {
    vossa_open_protobuf(L);
    return 0;
}

// Opens Debian's luasocket core into the state as package.loaded.socket (and the global socket).
int OpenSocket(lua_State* L) {
    auto open = reinterpret_cast<lua_CFunction>(lua_touserdata(L, 1));
    lua_pushcfunction(L, open);
    lua_pushliteral(L, "socket");
    lua_call(L, 1, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "socket");
    return 0;
}

// A Lua string literal of any text.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // Three digits always, so that a digit after the escape cannot join it.
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

// The cached call's conversions: plain values straight on the stack (room was checked for all the
// arguments at once), everything else through the binding.
inline void PushArgument(lua::State& state, lua_State* L, const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Nil: lua_pushnil(L); return;
        case Variant::Kind::Bool: lua_pushboolean(L, v.AsBool() ? 1 : 0); return;
        case Variant::Kind::Integer:
        case Variant::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(v.ToNumber())); return;
        default: state.Push(v); return;
    }
}

inline void AppendResult(std::vector<Variant>& results, lua::State& state, lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNIL: results.emplace_back(); return;
        case LUA_TBOOLEAN: results.emplace_back(lua_toboolean(L, index) != 0); return;
        case LUA_TNUMBER: results.emplace_back(static_cast<double>(lua_tonumber(L, index))); return;
        default: results.push_back(state.ToVariant(index)); return;
    }
}

// Whether n more slots fit without asking Lua: every C frame, and the bare state, starts with
// LUA_MINSTACK free slots above its base.
inline bool FitsMinStack(int top, size_t n) { return static_cast<size_t>(top) + n <= LUA_MINSTACK; }

}  // namespace

// ---- ScriptError ----

ScriptError::ScriptError(std::string message, std::string source, int code)
    : engine::ScriptError(message.empty() ? std::string(kUnknownError) : std::move(message)), source_(std::move(source)), code_(code) {}

ScriptError ScriptError::Wrapping(const std::exception& inner, std::string source) {
    SendCrashReport("innerException:" + std::string(inner.what()) + "\nsource:" + source);
    return ScriptError(inner.what(), std::move(source));
}

// ---- ScriptHost ----

ScriptHost::ScriptHost(std::string name) : name_(std::move(name)) {
    // The state and its own registry tables first; everything else is ordered here.
    state_ = std::make_unique<lua::State>(lua::Options{.openLibraries = false, .openLpeg = false, .registerTypes = false});
    state_->SetErrorHook([life = life_](const engine::ScriptError& e) {
        SendCrashReport("message:" + std::string(e.what()) + "\nsource:" + std::string(life->source));
    });
    // The module loader's record of loaded names is this host's life block; its hooks go into the
    // package library below, once that exists. The modules register themselves in the registry's
    // loaded table, which the package library keeps when it opens after them.
    OpenModules();
    state_->OpenLibraries();
    InstallHooks();
    state_->RegisterTypes();
    LiveHosts().push_back(this);
}

ScriptHost::~ScriptHost() {
    life_->alive = false;
    auto& hosts = LiveHosts();
    hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    lastFound_ = nullptr;
    functions_.clear();
    update_ = {};
    if (state_) CloseState();
}

void ScriptHost::OpenModules() {
    lua_State* L = state_->L();
    if (Const::UsePbLua) Debugger::LogWarning("Lua module pb is not built into this player; skipped");
    if (Const::UsePbc) {
        if (lua_cpcall(L, OpenProtobuf, nullptr) != 0) throw state_->MakeError(L, -1);
    }
    if (Const::UseLpeg) state_->OpenLpeg();
    if (Const::UseCJson) Debugger::LogWarning("Lua modules cjson and cjson.safe are not built into this player; skipped");
    if (Const::UseSproto) Debugger::LogWarning("Lua module sproto is not built into this player; skipped");
}

void ScriptHost::InstallHooks() {
    lua_State* L = state_->L();
    if (lua_cpcall(L, InstallHooksIn, life_.get()) != 0) throw state_->MakeError(L, -1);
}

std::string ScriptHost::ModuleFileName(std::string_view name) {
    std::string file(name);
    if (file.size() >= 4) {
        std::string tail = file.substr(file.size() - 4);
        std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == ".lua") file.resize(file.size() - 4);
    }
    std::replace(file.begin(), file.end(), '.', '/');
    return file + ".lua";
}

std::vector<uint8_t> ScriptHost::ReadModule(Life& life, const std::string& fileName) {
    life.loaded.insert(fileName);
    std::optional<std::vector<uint8_t>> bytes = ContentAccess::Get().LoadLuaBytes(fileName);
    if (!bytes) {
        Debugger::LogError("Lua script {0} not found; it runs as an empty chunk", fileName);
        return {};
    }
    return std::move(*bytes);
}

// ---- errors ----

void ScriptHost::Raise(const std::exception& failure, std::string_view source) {
    // Script errors were reported when the binding made them; anything else is wrapped here.
    if (const auto* mine = dynamic_cast<const ScriptError*>(&failure)) throw *mine;
    if (const auto* script = dynamic_cast<const engine::ScriptError*>(&failure)) throw ScriptError(script->what(), std::string(source));
    throw ScriptError::Wrapping(failure, std::string(source));
}

// ---- calls ----

const ScriptHost::Cached* ScriptHost::Lookup(std::string_view dottedName) const {
    if (lastFound_ && lastFound_->first == dottedName) return &lastFound_->second;
    if (functions_.empty()) return nullptr;
    auto it = functions_.find(dottedName);
    if (it == functions_.end()) return nullptr;
    lastFound_ = &*it;  // nodes stay put until the cache is cleared
    return &it->second;
}

std::vector<Variant> ScriptHost::CallCached(const Cached& fn, std::span<const Variant> args, std::string_view source, bool keepResults) {
    lua::State& state = *state_;
    if (fn.ref == LUA_NOREF) {
        try {
            return fn.function->Call(args);
        } catch (const std::exception& e) {
            Raise(e, source);
        }
    }
    lua_State* L = state.active();
    const int base = lua_gettop(L);
    try {
        if (!FitsMinStack(base, args.size() + 2) && !lua_checkstack(L, static_cast<int>(args.size()) + 4)) {
            throw std::runtime_error("Lua stack overflow");
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn.ref);
        for (const Variant& v : args) PushArgument(state, L, v);
    } catch (const std::exception& e) {
        lua_settop(L, base);
        Raise(e, source);
    }
    const int status = lua_pcall(L, static_cast<int>(args.size()), keepResults ? LUA_MULTRET : 0, base + 1);
    if (status != 0) {
        engine::ScriptError error = state.MakeError(L, -1);  // reported through the hook
        lua_settop(L, base);
        throw ScriptError(error.what(), std::string(source), status);
    }
    std::vector<Variant> results;
    if (keepResults) {
        const int top = lua_gettop(L);
        try {
            results.reserve(static_cast<size_t>(top - base - 1));
            for (int i = base + 2; i <= top; ++i) AppendResult(results, state, L, i);
        } catch (const std::exception& e) {
            lua_settop(L, base);
            Raise(e, source);
        }
    }
    lua_settop(L, base);
    return results;
}

std::optional<std::vector<Variant>> ScriptHost::CallFunction(std::string_view dottedName, std::span<const Variant> args) {
    if (!state_) return std::nullopt;
    SourceScope scope(*this, dottedName);
    if (const Cached* fn = Lookup(dottedName)) return CallCached(*fn, args, dottedName, true);
    try {
        return state_->CallFunction(dottedName, args);
    } catch (const std::exception& e) {
        Raise(e, dottedName);
    }
}

int ScriptHost::GlobalNameRef(lua_State* L, std::string_view name) {
    for (const auto& [known, ref] : globalNames_)
        if (known == name) return ref;
    lua_pushlstring(L, name.data(), name.size());
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    globalNames_.emplace_back(std::string(name), ref);
    return ref;
}

bool ScriptHost::CallGlobal(std::string_view name, std::span<const ScriptArg> args) {
    if (!state_) return false;
    SourceScope scope(*this, name);
    lua::State& state = *state_;
    lua_State* L = state.active();
    const int base = lua_gettop(L);
    if (!FitsMinStack(base, args.size() + 3) && !lua_checkstack(L, static_cast<int>(args.size()) + 4)) {
        Raise(std::runtime_error("Lua stack overflow"), name);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.refs().handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GlobalNameRef(L, name));
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        const bool askMetatable = lua_isnil(L, -1) && lua_getmetatable(L, LUA_GLOBALSINDEX);
        lua_settop(L, base);
        if (!askMetatable) return false;
        // A metatable on the globals may supply it: the call by name resolves it, protected.
        std::vector<Variant> values;
        values.reserve(args.size());
        for (const ScriptArg& a : args) values.push_back(a.isBytes() ? Variant(a.bytes()) : Variant(a.number()));
        try {
            return state.CallFunction(name, values).has_value();
        } catch (const std::exception& e) {
            Raise(e, name);
        }
    }
    for (const ScriptArg& a : args) {
        if (a.isBytes()) lua_pushlstring(L, a.bytes().data(), a.bytes().size());
        else lua_pushnumber(L, static_cast<lua_Number>(a.number()));
    }
    const int status = lua_pcall(L, static_cast<int>(args.size()), 0, base + 1);
    if (status != 0) {
        engine::ScriptError error = state.MakeError(L, -1);  // reported through the hook
        lua_settop(L, base);
        throw ScriptError(error.what(), std::string(name), status);
    }
    lua_settop(L, base);
    return true;
}

FunctionRef ScriptHost::GetFunction(std::string_view dottedName) {
    if (!state_) return nullptr;
    if (const Cached* fn = Lookup(dottedName)) return fn->function;
    FunctionRef fn;
    {
        SourceScope scope(*this, dottedName);
        try {
            fn = state_->GetFunction(dottedName);
        } catch (const std::exception& e) {
            Raise(e, dottedName);
        }
        if (!scope.hostAlive() || !state_) return fn;  // a lookup through a script destroyed the host
    }
    if (!fn) {
        Debugger::LogError("Lua function {0} not exists", dottedName);
        return nullptr;
    }
    Cached entry{fn, LUA_NOREF};
    if (auto* script = dynamic_cast<lua::ScriptFunction*>(fn.get()); script && script->BelongsTo(*state_)) entry.ref = script->ref();
    functions_.emplace(std::string(dottedName), std::move(entry));
    return fn;
}

std::optional<std::vector<Variant>> ScriptHost::DoFile(const std::string& name) {
    if (!state_ || life_->loaded.count(name)) return std::nullopt;
    SourceScope scope(*this, name);
    std::string file = ModuleFileName(name);
    std::vector<uint8_t> bytes = ReadModule(*life_, file);
    try {
        return state_->DoBuffer(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "@" + file);
    } catch (const std::exception& e) {
        Raise(e, name);
    }
}

void ScriptHost::DoString(const std::string& text) {
    if (!state_) return;
    SourceScope scope(*this, "DoString");
    try {
        state_->DoString(text);
    } catch (const std::exception& e) {
        Raise(e, "DoString");
    }
}

Variant ScriptHost::GetValue(std::string_view dottedPath) {
    if (!state_) return Variant();
    SourceScope scope(*this, dottedPath);
    try {
        return state_->GetValue(dottedPath);
    } catch (const std::exception& e) {
        Raise(e, dottedPath);
    }
}

void ScriptHost::SetValue(std::string_view dottedPath, const Variant& value) {
    if (!state_) return;
    SourceScope scope(*this, dottedPath);
    try {
        state_->SetValue(dottedPath, value);
    } catch (const std::exception& e) {
        Raise(e, dottedPath);
    }
}

std::optional<std::vector<Variant>> ScriptHost::TableValues(std::string_view dottedPath) {
    Variant value = GetValue(dottedPath);
    if (!value.IsTable()) return std::nullopt;
    return value.AsTable().Values();
}

// ---- boot and frames ----

void ScriptHost::Start() {
    std::shared_ptr<Life> life = life_;  // a boot script may reload, destroying this host
    // Without the first boot script each of its functions would be reported missing in turn;
    // one line says what is wrong and where it was looked for.
    if (!ContentAccess::Get().LoadLuaBytes("sys/Init.lua")) {
        Debugger::LogError("Lua boot script sys/Init.lua not found (Lua/sys/Init.lua in editor mode, "
                           "lua/sys/init.lua.bytes among the packed bundles); the boot goes on without it");
    } else {
        DoFile("sys/Init.lua");
        for (std::string_view name : kBootFunctions) {
            if (!life->alive || !state_) return;
            GetFunction(name);
        }
    }
    if (!life->alive || !state_) return;
    if (const Cached* traceback = Lookup("traceback")) state_->SetMessageHandler(traceback->function);
    DoFile("sys/Start");
    for (std::string_view name : kFrameFunctions) {
        if (!life->alive || !state_) return;
        GetFunction(name);
    }
    if (!life->alive) return;
    if (const Cached* update = Lookup("Update")) update_ = *update;
}

void ScriptHost::PumpFrame() {
    if (!state_) return;
    if (update_.function) {
        SourceScope scope(*this, "Update");
        const Variant args[] = {Variant(engine::Time::deltaTime()), Variant(engine::Time::unscaledDeltaTime())};
        try {
            CallCached(update_, args, "Update", false);
        } catch (const ScriptError& e) {
            Debugger::Log("lua pcall return error code = " + std::to_string(e.code()));
            // References dropped elsewhere go even in a failing frame, or they would pile up.
            if (scope.hostAlive() && state_) state_->ReleasePending();
            throw;
        }
        if (!scope.hostAlive()) return;
    }
    if (state_) state_->ReleasePending();
}

void ScriptHost::CollectGarbage() {
    if (state_) state_->CollectGarbage();
}

void ScriptHost::Destroy() {
    if (!state_) return;
    lastFound_ = nullptr;
    functions_.clear();
    update_ = {};
    globalNames_.clear();
    CloseState();
    Debugger::Log("Lua module destroy");
}

void ScriptHost::CloseState() {
    // Closing a state that is running a script (a script that reloaded the scripts, say) would pull
    // the stack from under it: then the state closes at the start of the next frame instead.
    lua_Debug ar;
    if (lua_getstack(state_->L(), 0, &ar) != 0) {
        std::shared_ptr<lua::State> running(std::move(state_));
        // The life block goes with it: the loader's hooks point at it until the state closes.
        engine::MainThreadDispatcher::Post([running, life = life_] { running->Close(); });
        return;
    }
    state_->Close();
    state_.reset();
}

// ---- delegates ----

void ScriptHost::CallLogged(const FunctionRef& fn, std::span<const Variant> args, std::string_view source) {
    if (!fn) return;
    auto* script = dynamic_cast<lua::ScriptFunction*>(fn.get());
    if (script) {
        for (ScriptHost* host : LiveHosts()) {
            if (!host->state_ || !script->BelongsTo(*host->state_)) continue;
            SourceScope scope(*host, source);
            try {
                host->CallCached(Cached{fn, script->ref()}, args, source, false);
            } catch (const ScriptError& e) {
                Debugger::Log("lua pcall return error code = " + std::to_string(e.code()));
                throw;
            }
            return;
        }
    }
    // A native function, or one whose host is gone (the binding logs the dropped call).
    fn->Call(args);
}

// ---- remote debugger ----

void ScriptHost::ConnectRemoteDebugger(const std::string& ip, int32_t port, bool distributionBuild) {
    if (distributionBuild) {
        Debugger::LogError("ConnectRemoteDebugger refused: distribution builds take no remote script debugger");
        return;
    }
    if (!state_) return;
    static void* socketLibrary = dlopen("liblua5.1-socket.so.2", RTLD_NOW | RTLD_GLOBAL);
    void* open = socketLibrary ? dlsym(socketLibrary, "luaopen_socket_core") : nullptr;
    if (!open) {
        Debugger::LogError("ConnectRemoteDebugger: the Lua socket module is not installed (lua-socket)");
        return;
    }
    {
        SourceScope scope(*this, "ConnectRemoteDebugger");
        lua_State* L = state_->L();
        if (lua_cpcall(L, OpenSocket, open) != 0) {
            engine::ScriptError error = state_->MakeError(L, -1);
            lua_pop(L, 1);
            Raise(error, "ConnectRemoteDebugger");
        }
    }
    DoString("package.loaded['socket.core'] = package.loaded['socket']");
    DoString("local breakSocketHandle, debugXpCall = require('lib/LuaDebugjit')(" + Quoted(ip) + ", " + std::to_string(port) +
             ")\n"
             "local timer = Timer.New(function() breakSocketHandle() end, 1, -1, false)\n"
             "timer:Start()\n");
}

void ScriptHost::Bind(engine::TypeBuilder<ScriptHost>& b) { b.Hidden(); }

}  // namespace Com::Vossa::Framework::Manager
