#pragma once
// The script host: one Lua state with the framework's modules and classes in it, the boot scripts,
// and the framework's ways into the scripts (calls by dotted name, values by dotted path, the
// per-frame "Update"). Main thread only. GameManager creates, names, reloads and destroys hosts.
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Variant.h"

struct lua_State;
namespace lua {
class State;
}
namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

// A failed script call or chunk, raised to the framework code that made the call. Derived from
// the binding's error so that code catching either hears both. Every one has been reported to the
// crash reporter by the time it is thrown.
class ScriptError : public engine::ScriptError {
public:
    // message: the script's error text with its traceback (empty: "Unknown Lua Error");
    // source: what the framework was running (a function name, a file name, "DoString").
    ScriptError(std::string message, std::string source, int code = 2);
    // A failure on the framework's side of a script call (a value that does not convert, ...).
    static ScriptError Wrapping(const std::exception& inner, std::string source);

    const std::string& source() const { return source_; }
    // The Lua status of the failed protected call (2 runtime, 3 syntax, 4 memory, 5 handler).
    int code() const { return code_; }

private:
    std::string source_;
    int code_;
};

// An argument of ScriptHost::CallGlobal, pushed as it is: a number, or a byte string that reaches
// the script as a Lua string of the same bytes without being copied first.
class ScriptArg {
public:
    ScriptArg(double number) : number_(number) {}
    ScriptArg(int number) : number_(number) {}
    ScriptArg(std::string_view bytes) : bytes_(bytes), isBytes_(true) {}

    bool isBytes() const { return isBytes_; }
    double number() const { return number_; }
    std::string_view bytes() const { return bytes_; }

private:
    double number_ = 0;
    std::string_view bytes_;
    bool isBytes_ = false;
};

class ScriptHost {
public:
    // Opens the state: module loader, the modules switched on in Const, the standard libraries,
    // the binding's own functions, then every script-visible registered class.
    explicit ScriptHost(std::string name);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    const std::string& name() const { return name_; }

    // Boot sequence: "sys/Init.lua", the boot functions, "sys/Start", the frame functions.
    // A ScriptError propagates.
    void Start();

    // The function at a dotted global path, called in protected mode with the values in order.
    // nullopt (nothing logged) when there is no function there; all its results otherwise.
    std::optional<std::vector<engine::Variant>> CallFunction(std::string_view dottedName, std::span<const engine::Variant> args = {});
    std::optional<std::vector<engine::Variant>> CallFunction(std::string_view dottedName, std::initializer_list<engine::Variant> args) {
        return CallFunction(dottedName, std::span<const engine::Variant>(args.begin(), args.size()));
    }

    // The global function `name` (one name, no dots) with numbers and byte strings, its results
    // dropped: the framework's frequent event calls. The name becomes a Lua string once per host
    // and the function is read from the globals at every call, so a script that assigns a new
    // one is heard from the next call on. false (nothing logged) when no function is there; a
    // failing call throws ScriptError as CallFunction does.
    bool CallGlobal(std::string_view name, std::span<const ScriptArg> args);

    // nullopt when the module loader already loaded exactly this name; else the chunk's results.
    // A missing file logs an error and runs as an empty chunk.
    std::optional<std::vector<engine::Variant>> DoFile(const std::string& name);
    void DoString(const std::string& text);

    // The cached handle, or the function resolved and cached; null and the error
    // "Lua function {0} not exists" when there is none.
    engine::FunctionRef GetFunction(std::string_view dottedName);

    // Script values through nested tables from the globals: nil when a step is missing.
    engine::Variant GetValue(std::string_view dottedPath);
    // Nil clears. Throws ScriptError when a step before the last is not a table.
    void SetValue(std::string_view dottedPath, const engine::Variant& value);
    // The values of the script table at the path; nullopt when that is not a table.
    std::optional<std::vector<engine::Variant>> TableValues(std::string_view dottedPath);

    // "Update" (when the scripts defined it at start) with the frame time and the unscaled frame
    // time, then the release of script references dropped on other threads. A failing "Update"
    // logs "lua pcall return error code = N" and throws.
    void PumpFrame();
    void CollectGarbage();

    // Releases the cached handles, closes the state and logs "Lua module destroy". Callbacks made
    // from this host's functions become logged no-ops. Idempotent.
    void Destroy();
    bool destroyed() const { return !state_; }

    // Attaches the remote script debugger ("lib/LuaDebugjit" over luasocket) to ip:port.
    // Refused with an error line in distribution builds: it gives the peer full control.
    void ConnectRemoteDebugger(const std::string& ip, int32_t port, bool distributionBuild);

    // The file names the module loader has loaded, in name order.
    const std::set<std::string>& loadedFiles() const { return life_->loaded; }
    // The binding's state (null once destroyed), for the framework's own C functions.
    lua::State* state() const { return state_.get(); }

    // Script-side name to file name: drop a final ".lua" (any case), "." -> "/", append ".lua".
    static std::string ModuleFileName(std::string_view name);

    // Internal. Shared with the state's hooks and with the calls in flight: a script may destroy
    // its own host (a reload), and what runs after the script returns must not touch the host then.
    struct Life {
        bool alive = true;
        std::string_view source = "callback";  // what the framework is running, for crash reports
        std::set<std::string> loaded;           // the module loader's file names
    };
    // The module loader's read: records the file name and answers the bytes (a missing file logs
    // an error and answers none).
    static std::vector<uint8_t> ReadModule(Life& life, const std::string& fileName);

    // Calls a script function as the plain-action delegates do: a failure logs
    // "lua pcall return error code = N" and throws ScriptError. A function whose host is gone does
    // nothing (the binding logs that).
    static void CallLogged(const engine::FunctionRef& fn, std::span<const engine::Variant> args, std::string_view source);

    // Registered without members: the scripts get a host (ioo.luaMgr) only to test it for nil.
    static void Bind(engine::TypeBuilder<ScriptHost>& b);

private:
    struct NameHash {
        using is_transparent = void;
        // FNV-1a: the names are short, and this lookup is on every cached call.
        size_t operator()(std::string_view name) const noexcept {
            uint64_t h = 14695981039346656037ull;
            for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    struct Cached {
        engine::FunctionRef function;
        int ref = -2;  // registry reference of the function in this state (LUA_NOREF: none)
    };

    // The registry reference of the Lua string `name`, made on first use.
    int GlobalNameRef(lua_State* L, std::string_view name);
    void OpenModules();
    void InstallHooks();
    void CloseState();
    const Cached* Lookup(std::string_view dottedName) const;
    // A protected call of a cached function; results are converted only when wanted.
    std::vector<engine::Variant> CallCached(const Cached& fn, std::span<const engine::Variant> args, std::string_view source,
                                            bool keepResults);
    // Rethrows a failure of a script call as ScriptError (wrapping what is not a script error).
    [[noreturn]] static void Raise(const std::exception& failure, std::string_view source);

    std::string name_;
    std::unique_ptr<lua::State> state_;
    std::unordered_map<std::string, Cached, NameHash, std::equal_to<>> functions_;
    // The entry the last lookup found: a caller calling one function repeatedly skips the hash.
    mutable const std::pair<const std::string, Cached>* lastFound_ = nullptr;
    Cached update_;
    // CallGlobal's names as Lua strings (registry references); a host calls few of them.
    std::vector<std::pair<std::string, int>> globalNames_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    friend class SourceScope;
};

}  // namespace Com::Vossa::Framework::Manager
