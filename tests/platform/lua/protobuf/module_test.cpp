// What scripts see of the module beyond the wire format: defaults of decoded tables, pack and
// unpack, lookups, default and extract, and the errors of encode on tables built wrong.
#include "ProtoLua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pbtest::ProtoLua;

// One row of a table-driven test: a label for failure output, a Lua chunk that returns a value,
// and the exact text that value must give.
struct ChunkCase {
    const char* name;
    const char* chunk;
    const char* expected;
};

// Runs the rows in order in a single Lua state. A chunk's locals end with it, but globals or
// changes to the module would carry over to later rows, so chunks should declare what they use as
// local. A mismatch is reported with the row's name and the remaining rows still run.
void RunAll(const std::vector<ChunkCase>& cases) {
    ProtoLua lua;
    // Results are compared as text, so a number returned by a chunk matches its printed form: enum
    // value 2 is expected as "2".
    for (const ChunkCase& c : cases) EXPECT_EQ(lua.Run(c.chunk), c.expected) << c.name;
}

// Decoding empty bytes gives a message with no scalar fields set, so what the script reads comes
// from the defaults declared in the schema. Reading through an absent message works to any depth,
// but such a message is shared between decodes and refuses writes, since a write would otherwise
// show up in other messages. To fill the field, the script assigns a table of its own. The rawget
// checks show that reading a default does not make the field present.
TEST(ProtobufModule, DecodedTablesServeDefaults) {
    // The hex results can be read by hand. In 4a020803, 4a is field 9 with a length (9 * 8 + 2 =
    // 74), 02 is the length, and 0803 sets i32 to 3. In 10011003, field 2 comes twice unpacked
    // with the zigzag values 1 and 3, meaning -1 and -2, and encode writes them back packed as
    // 12020103. A Lua number holds integers exactly up to 2^53, so 9007199254740992 stays a number
    // and 9007199254740993 comes back as text.
    RunAll({
        {"absent scalars read as declared defaults",
         R"(local m = protobuf.decode("game.Defaults", "")
            return table.concat({m.level, m.name, m.color, m.big, tostring(m.on), m.ratio, hex(m.blob), m.huge}, " "))",
         "7 nobody BLUE 9007199254740993 true 0.5 610062 18446744073709551615"},
        {"absent repeated field is an array the script can fill",
         R"(local m = protobuf.decode("game.Lists", "")
            table.insert(m.ints, 5)
            return hex(protobuf.encode("game.Lists", m)))",
         "0805"},
        {"absent message reads as defaults without being present",
         R"(local m = protobuf.decode("game.Defaults", "")
            return m.sub.i32 .. m.sub.color .. #m.sub.text .. tostring(rawget(m, "sub")))",
         "0RED0nil"},
        {"absent message is shared and refuses writes",
         R"(local m = protobuf.decode("game.Defaults", "")
            local ok, err = pcall(function() m.sub.i32 = 1 end)
            local shared = m.sub == protobuf.decode("game.Defaults", "").sub
            return tostring(ok) .. " " .. tostring(err:find("missing game.Scalars", 1, true) ~= nil) .. " " ..
              tostring(shared) .. " " .. m.sub.i32)",
         "false true true 0"},
        {"assigning a table to the field makes it present",
         R"(local m = protobuf.decode("game.Defaults", "")
            m.sub = {i32 = 3}
            return hex(protobuf.encode("game.Defaults", m)))",
         "4a020803"},
        {"an absent message written back stays absent",
         R"(local m = protobuf.decode("game.Defaults", unhex("0807"))
            m.sub = m.sub
            return hex(protobuf.encode("game.Defaults", m)))",
         "0807"},
        {"an absent message as an array element is an empty element",
         R"(local home = protobuf.decode("game.Person", unhex("0a01611001")).home
            return hex(protobuf.encode("game.Lists", {points = {home}})))",
         "4a00"},
        {"recursive types read through absent messages",
         R"(local m = protobuf.decode("game.Node", "")
            return m.next.next.next.value .. #m.next.children)",
         "00"},
        {"keys that are no field read nil", R"(local m = protobuf.decode("game.Scalars", "")
            return tostring(m.nope) .. tostring(m[1]))",
         "nilnil"},
        {"proto3 defaults",
         R"(local m = protobuf.decode("game3.Profile", "")
            return table.concat({m.level, m.mood, "[" .. m.nick .. "]", m.maybe, #m.scores, #m.raw}, " "))",
         "0 CALM [] 0 0 0"},
        {"decoded tables can be changed and encoded again",
         R"(local m = protobuf.decode("game.Person", protobuf.encode("game.Person", {name = "a", id = 1}))
            m.name = "b"
            m.phones[#m.phones + 1] = {number = "9"}
            return protobuf.encode("game.Person", m) ==
              protobuf.encode("game.Person", {name = "b", id = 1, phones = {{number = "9"}}}))",
         "true"},
        {"unknown fields in the bytes are skipped",
         R"(local m = protobuf.decode("game.Scalars", unhex("9806010801"))
            return m.i32 .. " " .. hex(protobuf.encode("game.Scalars", m)))",
         "1 0801"},
        {"a packed field sent unpacked decodes",
         R"(local m = protobuf.decode("game.Lists", unhex("10011003"))
            return table.concat(m.s64s, ",") .. " " .. hex(protobuf.encode("game.Lists", m)))",
         "-1,-2 12020103"},
        {"an unpacked field sent packed decodes",
         R"(local m = protobuf.decode("game.Lists", unhex("0a03010203"))
            return table.concat(m.ints, ",") .. " " .. hex(protobuf.encode("game.Lists", m)))",
         "1,2,3 080108020803"},
        {"64-bit values turn to text just past 2^53",
         R"(local function i64(v) return protobuf.decode("game.Scalars", protobuf.encode("game.Scalars", {i64 = v})).i64 end
            return table.concat({type(i64("9007199254740992")), type(i64("9007199254740993")),
              type(i64(-9007199254740992)), i64("-9007199254740993")}, " "))",
         "number string number -9007199254740993"},
    });
}

// encode raises on a bad table where decode answers false on bad bytes. The messages give the path
// from the top type down to the value, with Lua's 1-based index for array elements, as in
// game.Person.phones[1].number.
TEST(ProtobufModule, EncodeRefusesTablesBuiltWrong) {
    struct Case {
        const char* name;
        // Must be a single Lua expression, as the loop puts it after "return". This is why the
        // self-containing table is built inside a function called on the spot.
        const char* call;
        const char* error;  // a part of the error message
    };
    // Several values sit just past a limit: 2147483648 is one more than the largest int32, and the
    // text 9223372036854775808 and the number 2^63 are both one more than the largest int64. The
    // array with a hole has two entries, so its keys would have to be 1 and 2, and key 3 breaks
    // that. Missing required fields are collected over the whole message before raising, so
    // phones[1] and phones[3] appear together. The table that contains itself has no end, and the
    // nesting limit is what stops the walk.
    const std::vector<Case> cases = {
        {"unknown type", R"(protobuf.encode("game.Nope", {}))", "protobuf.encode: unknown message type 'game.Nope'"},
        {"key that is no field", R"(protobuf.encode("game.Scalars", {nope = 1}))", "no field 'nope' in game.Scalars"},
        {"key that is no name", R"(protobuf.encode("game.Scalars", {[1] = 5}))", "field names are strings"},
        {"text for an int32", R"(protobuf.encode("game.Scalars", {i32 = "5"}))",
         "game.Scalars.i32: expected an int32 number, got string \"5\""},
        {"fraction for an int32", R"(protobuf.encode("game.Scalars", {i32 = 1.5}))", "got number 1.5"},
        {"int32 out of range", R"(protobuf.encode("game.Scalars", {i32 = 2147483648}))",
         "expected an int32 number, got number 2147483648"},
        {"negative uint32", R"(protobuf.encode("game.Scalars", {u32 = -1}))", "expected a uint32 number"},
        {"int64 text with junk", R"(protobuf.encode("game.Scalars", {i64 = "12x"}))",
         "expected an int64 number or decimal string"},
        {"int64 text overflowing", R"(protobuf.encode("game.Scalars", {i64 = "9223372036854775808"}))",
         "expected an int64 number or decimal string"},
        {"int64 number out of range", R"(protobuf.encode("game.Scalars", {sfx64 = 2^63}))",
         "game.Scalars.sfx64: expected an int64"},
        {"negative uint64 text", R"(protobuf.encode("game.Scalars", {u64 = "-1"}))",
         "expected a uint64 number or decimal string"},
        {"text for a float", R"(protobuf.encode("game.Scalars", {fl = "1"}))", "game.Scalars.fl: expected a number"},
        {"number for a bool", R"(protobuf.encode("game.Scalars", {flag = 1}))", "expected a boolean, got number 1"},
        {"number for a string", R"(protobuf.encode("game.Scalars", {text = 5}))", "expected a string, got number 5"},
        {"table for bytes", R"(protobuf.encode("game.Scalars", {raw = {}}))", "expected a byte string, got table"},
        {"unknown enum name", R"(protobuf.encode("game.Scalars", {color = "PINK"}))",
         "string \"PINK\" is not a value of enum game.Color"},
        {"unknown number of a closed enum", R"(protobuf.encode("game.Scalars", {color = 5}))",
         "5 is not a value of enum game.Color"},
        {"boolean for an enum", R"(protobuf.encode("game.Scalars", {color = true}))",
         "expected a value name or number of enum game.Color"},
        {"path to a nested error", R"(protobuf.encode("game.Person", {name = "a", id = 1, phones = {{number = 5}}}))",
         "game.Person.phones[1].number: expected a string"},
        {"scalar for a repeated field", R"(protobuf.encode("game.Lists", {ints = 5}))",
         "game.Lists.ints: expected an array table, got number 5"},
        {"array with a named key", R"(protobuf.encode("game.Lists", {ints = {1, 2, x = 3}}))",
         "expected an array (keys 1..2), found key string \"x\""},
        {"array with a hole", R"(protobuf.encode("game.Lists", {ints = {[1] = 1, [3] = 3}}))", "expected an array"},
        {"number for a message", R"(protobuf.encode("game.Person", {name = "a", id = 1, home = 5}))",
         "expected a table of common.Point"},
        {"two members of a oneof", R"(protobuf.encode("game.Choice", {number = 1, text = "a"}))",
         "are both members of oneof 'pick'"},
        {"missing required field", R"(protobuf.encode("game.Person", {name = "a"}))",
         "game.Person: missing required fields: id"},
        {"missing required fields in array elements",
         R"(protobuf.encode("game.Person", {name = "a", id = 1, phones = {{}, {number = "1"}, {}}}))",
         "missing required fields: phones[1].number, phones[3].number"},
        {"table that contains itself", R"((function() local t = {} t.next = t return protobuf.encode("game.Node", t) end)())",
         "nest deeper than 100 levels"},
        {"proto3 text that is not UTF-8", R"(protobuf.encode("game3.Profile", {nick = "\255"}))",
         "game3.Profile.nick: text is not valid UTF-8"},
        {"message that is no table", R"(protobuf.encode("game.Scalars", 5))", "bad argument #2"},
        {"type name that is no string", R"(protobuf.encode(nil, {}))", "bad argument #1"},
    };
    // The state is shared by all rows on purpose: the plain encode after each refusal runs where
    // the failed call ran, so half-written output or a leftover error path would show there.
    ProtoLua lua;
    for (const Case& c : cases) {
        // The call is wrapped in a function so that pcall also catches errors raised while its
        // arguments are built. A call that succeeds gives 'no error', which contains none of the
        // expected parts, so the row fails.
        std::string result = lua.Run(std::string("local ok, err = pcall(function() return ") + c.call +
                                     " end) if ok then return 'no error' end return err");
        // Looks for a part of the message, because Lua may put a position or further detail around
        // it.
        EXPECT_NE(result.find(c.error), std::string::npos) << c.name << ": " << result;
        // A refused table leaves the module working.
        EXPECT_EQ(lua.Run(R"(return hex(protobuf.encode("game.Scalars", {i32 = 1})))"), "0801") << c.name;
    }
    // The byte ff is refused in nick, a string field, but goes through in raw: 3a is field 7 with
    // a length (7 * 8 + 2 = 58), then the length 1 and the byte itself. The UTF-8 check must
    // therefore depend on the field's type, not on the syntax of the schema alone.
    EXPECT_EQ(lua.Run(R"(return hex(protobuf.encode("game3.Profile", {raw = "\255"})))"), "3a01ff")
        << "bytes fields take any bytes";
}

// The format names the message type first and then the fields, split by spaces, and values are
// matched to fields by position. pack takes the same values as encode and applies the same checks,
// with errors that begin with protobuf.pack. unpack returns its values in the order of the format,
// not in field order.
TEST(ProtobufModule, PackAndUnpack) {
    // A nil value still uses up its position: with "i32 text", nil and "x", i32 is left out and
    // text gets "x", giving 72 01 78. Lists and messages follow the usual layout: {1, 2} and {{x =
    // 1}} become 0801, 0802 and 4a020801. An absent home reads as a default message, so home.x is
    // 0. On malformed bytes unpack raises where decode answers false, as its results are field
    // values and leave no room for a failure flag; the input "\8" is a tag with nothing after it.
    RunAll({
        {"pack equals encode of the same fields",
         R"(return protobuf.pack("game.Person name id", "Alice", 12) ==
              protobuf.encode("game.Person", {name = "Alice", id = 12}))",
         "true"},
        {"nil leaves a field unset", R"(return hex(protobuf.pack("game.Scalars i32 text", nil, "x")))", "720178"},
        {"arrays and messages as encode takes them",
         R"(return hex(protobuf.pack("game.Lists ints points", {1, 2}, {{x = 1}})))", "080108024a020801"},
        {"unpack answers defaults for absent fields",
         R"(local name, id, email, phones, home = protobuf.unpack("game.Person name id email phones home",
              protobuf.pack("game.Person name id", "Alice", 12))
            return table.concat({name, id, "[" .. email .. "]", #phones, home.x}, " "))",
         "Alice 12 [] 0 0"},
        {"unpack keeps 64-bit values exact",
         R"(return (protobuf.unpack("game.Scalars u64", protobuf.encode("game.Scalars", {u64 = "18446744073709551615"}))))",
         "18446744073709551615"},
        {"more values than fields", R"(return select(2, pcall(protobuf.pack, "game.Person name", "a", 1)))",
         "protobuf.pack: 2 values for 1 fields"},
        {"field the type lacks", R"(return select(2, pcall(protobuf.pack, "game.Person nope", 1)))",
         "protobuf.pack: no field 'nope' in game.Person"},
        {"format without a type", R"(return select(2, pcall(protobuf.pack, "  ")))",
         "protobuf.pack: the format names no message type"},
        {"field listed twice", R"(return select(2, pcall(protobuf.pack, "game.Lists ints ints", {1}, {2})))",
         "protobuf.pack: field 'ints' is listed twice"},
        {"value of the wrong type", R"(return select(2, pcall(protobuf.pack, "game.Person name id", 5, 1)))",
         "protobuf.pack: game.Person.name: expected a string, got number 5"},
        {"error inside an array value", R"(return select(2, pcall(protobuf.pack, "game.Lists points", {{x = "1"}})))",
         "protobuf.pack: game.Lists.points[1].x: expected an int32 number, got string \"1\""},
        {"missing required field", R"(return select(2, pcall(protobuf.pack, "game.Person name", "a")))",
         "protobuf.pack: game.Person: missing required fields: id"},
        {"unpack of malformed bytes raises", R"(return select(2, pcall(protobuf.unpack, "game.Scalars i32", "\8")))",
         "protobuf.unpack: bytes are not a valid game.Scalars message"},
    });
}

// Looking up a name that does not exist is an ordinary answer here, not an error: check gives
// false, and enum_id gives nil and a message. The chunks can therefore call both without pcall.
TEST(ProtobufModule, TypeAndEnumLookups) {
    // A name is taken with or without the leading dot that marks it as fully qualified, and nested
    // types are reached through their parent, as in game.Person.Phone. check is true for message
    // types alone, so a package and an enum that do exist still give false. Enum numbers may be
    // negative: BLACK is -1, so a script cannot use the sign of the result to detect failure and
    // has to test for nil.
    RunAll({
        {"message type", R"(return protobuf.check("game.Person"))", "true"},
        {"leading dot", R"(return protobuf.check(".game.Person"))", "true"},
        {"nested type", R"(return protobuf.check("game.Person.Phone"))", "true"},
        {"unknown type", R"(return protobuf.check("game.Nope"))", "false"},
        {"a package is no type", R"(return protobuf.check("game"))", "false"},
        {"an enum is no message type", R"(return protobuf.check("game.Color"))", "false"},
        {"enum value", R"(return protobuf.enum_id("game.Color", "BLUE"))", "2"},
        {"negative enum value", R"(return protobuf.enum_id("game.Color", "BLACK"))", "-1"},
        {"nested enum", R"(return protobuf.enum_id(".game.Person.PhoneType", "WORK"))", "2"},
        {"proto3 enum", R"(return protobuf.enum_id("game3.Mood", "ANGRY"))", "1"},
        {"unknown value", R"(local v, err = protobuf.enum_id("game.Color", "PINK") return tostring(v) .. ": " .. err)",
         "nil: enum game.Color has no value 'PINK'"},
        {"unknown enum", R"(local v, err = protobuf.enum_id("game.Nope", "X") return tostring(v) .. ": " .. err)",
         "nil: unknown enum type 'game.Nope'"},
    });
}

// Both functions deal in plain tables, which hold their defaults as real values and have no
// metatable. default fills such a table from the schema, and extract turns a decoded message into
// one, nested messages included. After that, pairs and rawget see the default values too.
TEST(ProtobufModule, DefaultAndExtract) {
    // A given table is filled in place and keys already set stay: level = 1 survives while name
    // becomes "nobody". Message fields stay nil in the result, as filling them would not end for a
    // type that contains itself. extract also works in place, except on an absent message: that
    // one is shared, so it keeps its metatable and the caller gets a new table. Tables with a
    // metatable of the script's own come back unchanged. In the last row the message is its own
    // next and its own child, so the walk must not visit a table again without end.
    RunAll({
        {"default gives a plain table of defaults",
         R"(local d = protobuf.default("game.Defaults")
            return table.concat({d.level, d.name, d.color, d.big, tostring(d.on), tostring(d.sub), #d.list,
              tostring(getmetatable(d))}, " "))",
         "7 nobody BLUE 9007199254740993 true nil 0 nil"},
        {"default fills only the nil keys of a given table",
         R"(local t = {level = 1}
            local d = protobuf.default("game.Defaults", t)
            return tostring(d == t) .. " " .. t.level .. " " .. t.name)",
         "true 1 nobody"},
        {"default of an unknown type", R"(return select(2, pcall(protobuf.default, "game.Nope")))",
         "protobuf.default: unknown message type 'game.Nope'"},
        {"extract makes a decoded message plain in place",
         R"(local m = protobuf.decode("game.Person",
              protobuf.encode("game.Person", {name = "a", id = 1, phones = {{number = "1"}}}))
            local r = protobuf.extract(m)
            return table.concat({tostring(r == m), tostring(getmetatable(m)), tostring(getmetatable(m.phones[1])),
              "[" .. rawget(m, "email") .. "]", rawget(m.phones[1], "type"), tostring(rawget(m, "home"))}, " "))",
         "true nil nil [] HOME nil"},
        {"extract drops an absent message the script assigned",
         R"(local m = protobuf.decode("game.Defaults", "")
            m.sub = m.sub
            protobuf.extract(m)
            return tostring(rawget(m, "sub")))",
         "nil"},
        {"extract of the absent message gives a new plain table",
         R"(local a = protobuf.decode("game.Defaults", "").sub
            local p = protobuf.extract(a)
            return tostring(p ~= a) .. " " .. p.i32 .. " " .. tostring(getmetatable(p)) .. " " ..
              tostring(getmetatable(a) ~= nil))",
         "true 0 nil true"},
        {"extract leaves other tables alone",
         R"(local t = setmetatable({x = 1}, {})
            return tostring(protobuf.extract(t) == t) .. " " .. tostring(getmetatable(t) ~= nil))",
         "true true"},
        {"extract ends on a loop the script made",
         R"(local m = protobuf.decode("game.Node", unhex("0801"))
            m.next = m
            m.children = {m}
            protobuf.extract(m)
            return tostring(m.next == m) .. " " .. m.value)",
         "true 1"},
    });
}

}  // namespace

namespace {

TEST(ProtobufModule, ADecodeInsideAFinalizerDuringADecodeLeavesBothWhole) {
    // The collector may run finalizers while decode builds its tables; one that decodes too must not
    // disturb the decode under way.
    ProtoLua lua;
    // newproxy(proxy) makes userdata that share proxy's metatable, so each of the 3000 made in the
    // loop runs the finalizer once collected. A pause of 100 starts a new collection cycle without
    // waiting for memory to grow, and the larger step multiplier makes each step do more, which
    // brings finalizers into the decodes. The expected sum per round is 3 * 1830 for i, x and -y,
    // as 1 to 60 add up to 1830, plus the text lengths: 60 letters s, 51 two-digit numbers and 9
    // one-digit ones, 5661 in all.
    const char* chunk = R"(
        local inner = protobuf.encode("game.Person", {name = "In", id = 1, phones = {{number = "1"}}})
        local big = {ints = {}, strs = {}, points = {}}
        for i = 1, 60 do big.ints[i] = i; big.strs[i] = "s" .. i; big.points[i] = {x = i, y = -i} end
        local outer = protobuf.encode("game.Lists", big)
        local ran, bad = 0, 0
        local proxy = newproxy(true)
        getmetatable(proxy).__gc = function()
          ran = ran + 1
          local m = protobuf.decode("game.Person", inner)
          if not (m and m.name == "In" and m.phones[1].number == "1") then bad = bad + 1 end
        end
        collectgarbage("setpause", 100)
        collectgarbage("setstepmul", 400)
        for round = 1, 300 do
          for i = 1, 10 do newproxy(proxy) end
          local m = protobuf.decode("game.Lists", outer)
          local sum = 0
          for i, v in ipairs(m.ints) do sum = sum + v + m.points[i].x - m.points[i].y + #m.strs[i] end
          if sum ~= 3 * 1830 + 60 + 51 * 2 + 9 then bad = bad + 1 end
        end
        collectgarbage()
        return tostring(ran > 0) .. " " .. bad
    )";
    // The first word shows that finalizers ran at all, helped by the full collection at the end of
    // the chunk. The 0 covers both sides: the small messages decoded inside finalizers and the
    // large ones decoded in the loop.
    EXPECT_EQ(lua.Run(chunk), "true 0");
}

}  // namespace
