#pragma once
// Test-only Lua state with the protocol-buffers module, and the compiled test fixtures.
#include <nlohmann/json.hpp>

#include <string>

struct lua_State;

namespace pbtest {

// A per-process temporary folder holding the fixtures compiled by protoc: all.pb (every test
// .proto with imports), game_only.pb (game.proto without its import), common.pb (that import
// alone), conflict.pb (another common.proto) and the Python modules for the peer. Removed when the process ends.
const std::string& CompiledDir();

// Runs tests/fixtures/protobuf/peer.py on a list of cases and answers its result object.
nlohmann::json RunPeer(const std::string& mode, const nlohmann::json& cases);

class ProtoLua {
public:
    // A fresh state with the standard libraries, `protobuf` required into a global of that name
    // and test helpers hex(s), unhex(h) and same(expected, actual) -> true | false, why.
    // Registers all.pb unless told not to.
    explicit ProtoLua(bool registerFixtures = true);
    ~ProtoLua();
    ProtoLua(const ProtoLua&) = delete;
    ProtoLua& operator=(const ProtoLua&) = delete;

    lua_State* L() const { return L_; }

    // Runs a chunk; answers tostring of its first result ("nil" when none), or "error: " + message.
    std::string Run(const std::string& chunk);

private:
    lua_State* L_;
};

// A Lua string literal holding these bytes exactly.
std::string LuaQuote(const std::string& bytes);

}  // namespace pbtest
