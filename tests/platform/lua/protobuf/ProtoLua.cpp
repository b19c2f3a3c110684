/*
 * Gives the protobuf tests a Lua state with the module loaded, schemas compiled by protoc and a
 * Python process to compare with. The first use of CompiledDir compiles the schemas into a
 * temporary folder, which later calls share. ProtoLua registers them in its state and turns a
 * chunk's result or error into one string, while RunPeer exchanges JSON files with Python in the
 * same folder.
 */
#include "ProtoLua.h"

#include "platform/lua/protobuf/Protobuf.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace pbtest {

namespace {

const std::string kFixtures = std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/protobuf";

// A command that fails throws, so a missing tool shows up as itself and not as a puzzling mismatch
// later.
void Shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("command failed: " + command);
}

struct Compiled {
    Compiled() {
        dir = testsupport::MakeTempFolder("protobuf").string();
        if (dir.empty()) throw std::runtime_error("no temporary folder");
        Shell("protoc -I '" + kFixtures + "' --include_imports -o '" + dir + "/all.pb' --python_out='" + dir +
              "' common.proto game.proto game3.proto");
        Shell("protoc -I '" + kFixtures + "' -o '" + dir + "/game_only.pb' game.proto");
        Shell("protoc -I '" + kFixtures + "' -o '" + dir + "/common.pb' common.proto");
        // Same file name, other include folder: the descriptor is again called common.proto but
        // has different content.
        Shell("protoc -I '" + kFixtures + "/conflict' -o '" + dir + "/conflict.pb' common.proto");
    }
    ~Compiled() {
        // The error code version does not throw, which matters in a destructor run at process
        // exit.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
};

// The outer parentheses in hex and unhex drop gsub's second result, the count. same uses rawget so
// that a value supplied by a metatable does not pass as decoded.
const char kHelpers[] = R"lua(
protobuf = require "protobuf"

function hex(s)
  return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

function unhex(h)
  return (h:gsub("..", function(x) return string.char(tonumber(x, 16)) end))
end

-- Every key of expected matches (raw) in actual, recursively; actual holds nothing more except
-- empty tables (the arrays decode makes for repeated fields without elements).
function same(expected, actual, path)
  path = path or "msg"
  if type(expected) ~= "table" then
    local bothNaN = expected ~= expected and actual ~= actual
    if expected ~= actual and not bothNaN then
      return false, path .. ": expected " .. tostring(expected) .. " (" .. type(expected) .. "), got " ..
        tostring(actual) .. " (" .. type(actual) .. ")"
    end
    return true
  end
  if type(actual) ~= "table" then
    return false, path .. ": expected a table, got " .. tostring(actual)
  end
  for k, v in pairs(expected) do
    local ok, why = same(v, rawget(actual, k), path .. "." .. tostring(k))
    if not ok then return false, why end
  end
  for k, v in pairs(actual) do
    if expected[k] == nil and not (type(v) == "table" and next(v) == nil) then
      return false, path .. ": unexpected " .. tostring(k) .. " = " .. tostring(v)
    end
  end
  return true
end
)lua";

}  // namespace

// Built on first use; if that throws, the next call tries again.
const std::string& CompiledDir() {
    static Compiled compiled;
    return compiled.dir;
}

nlohmann::json RunPeer(const std::string& mode, const nlohmann::json& cases) {
    // Numbers the files, peer1.in and peer1.out first, so runs do not overwrite each other.
    static int calls = 0;
    std::string base = CompiledDir() + "/peer" + std::to_string(++calls);
    testsupport::Put(base + ".in", cases.dump());
    Shell("/usr/bin/python3 '" + kFixtures + "/peer.py' '" + CompiledDir() + "' " + mode + " '" + base + ".in' '" +
          base + ".out'");
    return nlohmann::json::parse(testsupport::Slurp(base + ".out"));
}

ProtoLua::ProtoLua(bool registerFixtures) : L_(luaL_newstate()) {
    luaL_openlibs(L_);
    // Must precede the helpers, whose first line requires the module.
    vossa_open_protobuf(L_);
    if (luaL_dostring(L_, kHelpers) != 0) throw std::runtime_error(lua_tostring(L_, -1));
    if (registerFixtures) {
        std::string result = Run("return protobuf.register_file(" + LuaQuote(CompiledDir() + "/all.pb") + ")");
        if (result != "true") throw std::runtime_error("registering the fixtures: " + result);
    }
}

ProtoLua::~ProtoLua() { lua_close(L_); }

std::string ProtoLua::Run(const std::string& chunk) {
    int top = lua_gettop(L_);
    std::string result;
    if (luaL_loadbuffer(L_, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L_, 0, 1, 0) != 0) {
        const char* message = lua_tostring(L_, -1);
        result = std::string("error: ") + (message != nullptr ? message : "(no message)");
    } else {
        // Puts tostring beneath the result, as lua_call expects; a chunk without results left a
        // nil here.
        lua_getglobal(L_, "tostring");
        lua_insert(L_, -2);
        lua_call(L_, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L_, -1, &len);
        result.assign(s, len);
    }
    // Restores the stack on success and failure alike.
    lua_settop(L_, top);
    return result;
}

std::string LuaQuote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        char buf[8];
        // Three digits each time: a byte 1 followed by the character 2 becomes \001\050, while a
        // short \1 before a plain 2 would read as \12.
        std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(c));
        out += buf;
    }
    return out + "\"";
}

}  // namespace pbtest
