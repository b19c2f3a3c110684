// Bytes that are not what the type says: decode answers false and a message, never crashes.
// The ASan+UBSan build runs these too.
#include "ProtoLua.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pbtest::ProtoLua;

TEST(ProtobufMalformed, DecodeAnswersFalseAndWhy) {
    struct Case {
        const char* name;
        const char* type;
        const char* hex;
        const char* error;  // a part of the message
    };
    const Case cases[] = {
        {"unknown type", "game.Nope", "", "unknown message type 'game.Nope'"},
        {"tag without value", "game.Scalars", "08", "bytes are not a valid game.Scalars message"},
        {"unterminated varint", "game.Scalars", "0880", "not a valid game.Scalars"},
        {"varint of eleven bytes", "game.Scalars", "08ffffffffffffffffffff01", "not a valid"},
        {"length beyond the end", "game.Scalars", "7205616263", "not a valid"},
        {"huge length", "game.Scalars", "72ffffffff0f", "not a valid"},
        {"wire type 7", "game.Scalars", "0f", "not a valid"},
        {"field number 0", "game.Scalars", "0001", "not a valid"},
        {"end group without start", "game.Scalars", "0c", "not a valid"},
        {"group never ended", "game.Scalars", "0b", "not a valid"},
        {"truncated fixed64", "game.Scalars", "4101020304", "not a valid"},
        {"truncated packed run", "game.Lists", "12050102", "not a valid game.Lists"},
        {"nested message longer than the rest", "game.Person", "0a016110012a050801", "not a valid game.Person"},
        {"required field missing", "game.Person", "0a0161", "game.Person: missing required fields: id"},
        {"required field missing in an element", "game.Person", "0a016110012200",
         "missing required fields: phones[1].number"},
        {"proto3 text that is not UTF-8", "game3.Profile", "2201ff", "not a valid game3.Profile"},
    };
    ProtoLua lua;
    for (const Case& c : cases) {
        std::string result = lua.Run(std::string("local m, err = protobuf.decode('") + c.type + "', unhex('" + c.hex +
                                     "')) return tostring(m) .. ': ' .. tostring(err)");
        EXPECT_EQ(result.rfind("false: ", 0), 0u) << c.name << ": " << result;
        EXPECT_NE(result.find(c.error), std::string::npos) << c.name << ": " << result;
    }
    EXPECT_NE(lua.Run("return select(2, pcall(protobuf.decode, 'game.Scalars', {}))").find("bad argument #2"),
              std::string::npos);
}

TEST(ProtobufMalformed, NestingLimitIsTheSameBothWays) {
    // The deepest table encode takes (100 levels below the top), decode takes back; one level
    // more fails in both.
    ProtoLua lua;
    const char* chain = R"(
        local function chain(levels)
          local root = {value = levels}
          local t = root
          for i = 2, levels do t.next = {value = levels - i + 1}; t = t.next end
          return root
        end
        deepest_ok = pcall(protobuf.encode, "game.Node", chain(101))
        too_deep_ok = pcall(protobuf.encode, "game.Node", chain(102))
    )";
    ASSERT_EQ(lua.Run(chain), "nil");
    EXPECT_EQ(lua.Run("return deepest_ok"), "true");
    EXPECT_EQ(lua.Run("return too_deep_ok"), "false");

    // Bytes of n nested empty Node messages: field 2 (next), length-delimited, around the rest.
    const char* wrap = R"(
        function nested(levels)
          local s = ""
          for i = 2, levels do
            local len, v = "", #s
            repeat
              local b = v % 128; v = math.floor(v / 128)
              len = len .. string.char(v > 0 and b + 128 or b)
            until v == 0
            s = "\18" .. len .. s
          end
          return s
        end
        local function depth(m) local d = 0 while rawget(m, "next") do d = d + 1; m = m.next end return d + 1 end
        local ok = protobuf.decode("game.Node", nested(101))
        local bad, err = protobuf.decode("game.Node", nested(102))
        return tostring(ok and depth(ok)) .. " " .. tostring(bad) .. " " .. tostring(err ~= nil)
    )";
    EXPECT_EQ(lua.Run(wrap), "101 false true");
    EXPECT_EQ(lua.Run("return (protobuf.decode('game.Node', nested(5000)))"), "false");
    EXPECT_EQ(lua.Run("return hex(protobuf.encode('game.Node', protobuf.decode('game.Node', nested(101)))) == "
                      "hex(nested(101))"),
              "true");
    EXPECT_EQ(lua.Run("local m = protobuf.decode('game.Node', nested(101)) "
                      "return pcall(protobuf.extract, m)"),
              "true");
}

TEST(ProtobufMalformed, EveryTruncationAndBitFlipOfAValidMessage) {
    // Whatever decode makes of damaged bytes is false or a table that encodes again.
    ProtoLua lua;
    const char* chunk = R"(
        local good = {
          protobuf.encode("game.Person", {name = "Alice", id = 12, email = "a@x", home = {x = 1, y = -2},
            phones = {{number = "555"}, {number = "556", type = "WORK"}}}),
          protobuf.encode("game.Lists", {ints = {1, -1}, s64s = {-1, "-9223372036854775808"}, dbs = {0.5},
            strs = {"a", ""}, colors = {"BLUE", "BLACK"}, flags = {true}, points = {{x = 1}, {}}, u64s = {7}}),
          protobuf.encode("game3.Profile", {level = 5, scores = {1, 300}, mood = "ANGRY", nick = "n\195\169", maybe = 0}),
        }
        local types = {"game.Person", "game.Lists", "game3.Profile"}
        local tried, tables = 0, 0
        local function try(t, bytes)
          tried = tried + 1
          local m, err = protobuf.decode(t, bytes)
          if m then
            tables = tables + 1
            local ok, e = pcall(protobuf.encode, t, m)
            if not ok then error("decoded but would not encode: " .. e) end
          elseif type(err) ~= "string" then
            error("no message for failure")
          end
        end
        for i, bytes in ipairs(good) do
          for n = 0, #bytes do try(types[i], bytes:sub(1, n)) end
          for pos = 1, #bytes do
            local b = bytes:byte(pos)
            for bit = 0, 7 do
              local flipped = (math.floor(b / 2^bit) % 2 == 1) and b - 2^bit or b + 2^bit
              try(types[i], bytes:sub(1, pos - 1) .. string.char(flipped) .. bytes:sub(pos + 1))
            end
          end
        end
        return tried > 500 and tables > 0 and tables < tried
    )";
    EXPECT_EQ(lua.Run(chunk), "true");
}

}  // namespace
