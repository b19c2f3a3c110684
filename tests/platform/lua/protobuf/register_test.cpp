// Registering descriptor sets, and how the module lives in a Lua state.
#include "ProtoLua.h"

#include "platform/lua/protobuf/Protobuf.h"
#include "support/Files.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using pbtest::CompiledDir;
using pbtest::LuaQuote;
using pbtest::ProtoLua;

// Returns Lua source text rather than calling anything, so callers prefix "return " or wrap it in
// a pcall before handing it to Run. LuaQuote turns the path into a Lua string literal.
std::string RegisterFile(const std::string& name) {
    return "protobuf.register_file(" + LuaQuote(CompiledDir() + "/" + name) + ")";
}

std::string Contents(const std::string& path) { return testsupport::Slurp(path); }

TEST(ProtobufRegister, ImportsResolveWithinAndAcrossRegistrations) {
    // Passing false gives a state with no types registered, as the first check shows; a default
    // ProtoLua already has them, as in EachStateHasItsOwnTypes.
    ProtoLua lua(false);
    EXPECT_EQ(lua.Run("return protobuf.check('game.Person')"), "false");
    // pcall returns a status and then the message, and select(2, ...) drops the status, so Run
    // hands back the error text. If the registration wrongly succeeded, the text would be "true"
    // and the search below would fail.
    std::string missing = lua.Run("return select(2, pcall(function() return " + RegisterFile("game_only.pb") + " end))");
    EXPECT_NE(missing.find("file game.proto: imports common.proto"), std::string::npos) << missing;
    // The refused set must leave nothing half registered behind.
    EXPECT_EQ(lua.Run("return protobuf.check('game.Person')"), "false");

    // The import registered first, then the file that needs it.
    EXPECT_EQ(lua.Run("return " + RegisterFile("common.pb")), "true");
    EXPECT_EQ(lua.Run("return " + RegisterFile("game_only.pb")), "true");
    EXPECT_EQ(lua.Run("return protobuf.check('game.Person')"), "true");
    // The same files again are no conflict.
    EXPECT_EQ(lua.Run("return " + RegisterFile("all.pb")), "true");
    // Encoding with a nested table shows that the types are usable, not just listed. The trailing
    // 0801 is what {x = 1} gives for common.Point on its own in BadSetsAreRefused.
    EXPECT_EQ(lua.Run("return hex(protobuf.encode('game.Person', {name = 'a', id = 1, home = {x = 1}}))"),
              "0a016110012a020801");
}

TEST(ProtobufRegister, FilesMayComeInAnyOrder) {
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(Contents(CompiledDir() + "/all.pb")));
    std::reverse(set.mutable_file()->begin(), set.mutable_file()->end());
    // Guards the premise of the test: if the set did not already start with common.proto,
    // reversing it would not put the import last and the check below would prove little.
    ASSERT_EQ(set.file(set.file_size() - 1).name(), "common.proto") << "the import now comes last";

    ProtoLua lua(false);
    // The serialized bytes travel inside the Lua source as a quoted literal, so this goes through
    // register rather than register_file.
    EXPECT_EQ(lua.Run("return protobuf.register(" + LuaQuote(set.SerializeAsString()) + ")"), "true");
    // Lua's "and" yields its second operand when the first is true, so "true" here needs both
    // types to be known.
    EXPECT_EQ(lua.Run("return protobuf.check('game.Person') and protobuf.check('game3.Profile')"), "true");
}

TEST(ProtobufRegister, BadSetsAreRefused) {
    // The call is a std::string because some rows are built at run time from CompiledDir(). The
    // error is a fragment to look for, not the whole message.
    struct Case {
        const char* name;
        std::string call;
        const char* error;
    };
    const Case cases[] = {
        {"garbage bytes", "protobuf.register('\\255\\255\\255')",
         "protobuf.register: not a serialized FileDescriptorSet"},
        {"another file of the same name", RegisterFile("conflict.pb"), "file common.proto: "},
        {"missing file", "protobuf.register_file('/nonexistent/x.pb')",
         "protobuf.register_file: cannot read /nonexistent/x.pb"},
        {"a folder", "protobuf.register_file(" + LuaQuote(CompiledDir()) + ")", "not a file"},
        {"no bytes", "protobuf.register()", "bad argument #1"},
    };
    // The types have to be registered already: conflict.pb needs an existing common.proto to
    // collide with, and the last check needs common.Point.
    ProtoLua lua;
    for (const Case& c : cases) {
        std::string result = lua.Run("return select(2, pcall(function() return " + c.call + " end))");
        EXPECT_NE(result.find(c.error), std::string::npos) << c.name << ": " << result;
    }
    // The types registered before are untouched.
    EXPECT_EQ(lua.Run("return hex(protobuf.encode('common.Point', {x = 1}))"), "0801");
}

TEST(ProtobufRegister, EachStateHasItsOwnTypes) {
    // Both states are alive together, and the one with types is made first, so types kept per
    // process instead of per state would show up in the second.
    ProtoLua registered;
    ProtoLua fresh(false);
    EXPECT_EQ(registered.Run("return protobuf.check('game.Person')"), "true");
    EXPECT_EQ(fresh.Run("return protobuf.check('game.Person')"), "false");
    // decode reports an unknown type through a second result instead of raising, so no pcall is
    // needed here.
    EXPECT_EQ(fresh.Run("local m, err = protobuf.decode('game.Person', '') return err"),
              "unknown message type 'game.Person'");
}

TEST(ProtobufRegister, RequireWorksWhicheverOpensFirst) {
    for (bool moduleFirst : {true, false}) {
        SCOPED_TRACE(moduleFirst ? "module before the standard libraries" : "module after them");
        lua_State* L = luaL_newstate();
        // No standard library is open yet, so there is no require at this point. The module has to
        // be left where the require opened on the next line still finds it.
        if (moduleFirst) vossa_open_protobuf(L);
        luaL_openlibs(L);
        if (!moduleFirst) vossa_open_protobuf(L);
        ASSERT_EQ(luaL_dostring(L, R"(
            local a, b = require "protobuf", require "protobuf"
            assert(a == b and type(a.encode) == "function")
            assert(a.check("x") == false)
            result = "ok")"),
                  0)
            << lua_tostring(L, -1);
        lua_getglobal(L, "result");
        EXPECT_STREQ(lua_tostring(L, -1), "ok");
        lua_close(L);
    }
}

// Collected on the C++ side because the finalizer runs inside lua_close, after which no Lua value
// can be read.
std::string g_recorded;

int Record(lua_State* L) {
    g_recorded += luaL_optstring(L, 1, "(none)");
    g_recorded += "\n";
    return 0;
}

TEST(ProtobufRegister, FinalizersAfterTheModuleClosedGetErrorsNotCrashes) {
    // A finalizer older than the module runs after it while the state closes (newer first); it
    // must find the module closed rather than freed.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "record", Record);
    // The closure looks up protobuf and kept as globals when it runs, so it can be compiled before
    // either exists. The global keep_late keeps the proxy reachable; otherwise a collection could
    // run its finalizer before the state closes.
    ASSERT_EQ(luaL_dostring(L, R"(
        local late = newproxy(true)
        getmetatable(late).__gc = function()
          record(select(2, pcall(protobuf.check, "game.Person")))
          record(select(2, pcall(protobuf.decode, "game.Defaults", "")))
          record(select(2, pcall(function() return kept.sub.i32 end)))
          record(select(2, pcall(function() kept.sub.i32 = 1 end)))
        end
        keep_late = late)"),
              0)
        << lua_tostring(L, -1);
    vossa_open_protobuf(L);
    // The decoded message goes into a global so that it is still there at closing time, when the
    // finalizer reads and writes a field through it.
    std::string script = "protobuf = require 'protobuf'\n"
                         "protobuf.register_file(" +
                         LuaQuote(CompiledDir() + "/all.pb") +
                         ")\n"
                         "kept = protobuf.decode('game.Defaults', '')\n";
    ASSERT_EQ(luaL_dostring(L, script.c_str()), 0) << lua_tostring(L, -1);
    g_recorded.clear();
    lua_close(L);
    size_t closed = 0;
    // Counts the matches by restarting one character past the last hit. Four are expected, one for
    // each record call in the finalizer: check, decode, a field read and a field write.
    for (size_t at = g_recorded.find("the module is closed"); at != std::string::npos;
         at = g_recorded.find("the module is closed", at + 1))
        ++closed;
    EXPECT_EQ(closed, 4u) << g_recorded;
}

}  // namespace
