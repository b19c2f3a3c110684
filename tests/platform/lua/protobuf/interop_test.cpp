// Byte-for-byte agreement with Python's protobuf runtime on the same .proto files: what Python
// encodes, the module encodes identically and decodes to the expected table (and back to the same
// bytes); what the module encodes, Python parses to the same message.
#include "ProtoLua.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pbtest::ProtoLua;

// One message written twice, for Lua and for Python, so that each side builds it independently.
// All three tests walk the same list, so a new entry is checked in every direction.
struct Case {
    // Also the key under which the peer's answers are looked up, so it must be unique in the list.
    const char* name;
    const char* type;
    // Lua source pasted into the chunk as it stands, so it must be a complete table expression.
    const char* lua;     // the table given to encode
    const char* py;      // the same message built in Python
    // Null means that decode gives back what was encoded. It is set where the wire form loses the
    // spelling: {color = 1} comes back as {color = "GREEN"}, and {fl = 0.1} as the nearest
    // single-precision value.
    const char* expect;  // what decode shows, when it differs from `lua`
};

// The values sit on the edges of the encoding. An int32 of -1 is widened to 64 bits, which at
// seven bits a byte takes ten bytes. Zigzag maps -64 to 127, which fits one byte, and -65 to 129,
// which needs two. A double holds whole numbers exactly up to 2^53 = 9007199254740992, so
// 9007199254740993 has to travel as text. In proto3 a plain zero is left out, yet maybe = 0 is
// sent and must come back.
const std::vector<Case>& Cases() {
    // Built once and kept, so the references handed out stay valid for the whole run.
    static const std::vector<Case> cases = {
        // scalars
        {"int32 positive", "game.Scalars", "{i32 = 150}", "game.Scalars(i32=150)", nullptr},
        {"int32 negative is ten bytes", "game.Scalars", "{i32 = -1}", "game.Scalars(i32=-1)", nullptr},
        {"32-bit extremes", "game.Scalars", "{i32 = -2147483648, s32 = -2147483648, sfx32 = 2147483647}",
         "game.Scalars(i32=-2147483648, s32=-2147483648, sfx32=2147483647)", nullptr},
        {"unsigned 32-bit top", "game.Scalars", "{u32 = 4294967295, fx32 = 4294967295}",
         "game.Scalars(u32=4294967295, fx32=4294967295)", nullptr},
        {"zigzag small negatives", "game.Scalars", "{s32 = -64, s64 = -65}", "game.Scalars(s32=-64, s64=-65)",
         nullptr},
        {"64-bit within 2^53 are numbers", "game.Scalars",
         "{i64 = -9007199254740992, s64 = 9007199254740992, sfx64 = -1, u64 = 1, fx64 = 0}",
         "game.Scalars(i64=-9007199254740992, s64=9007199254740992, sfx64=-1, u64=1, fx64=0)", nullptr},
        {"64-bit beyond 2^53 are decimal strings", "game.Scalars",
         R"({i64 = "-9223372036854775808", s64 = "9223372036854775807", sfx64 = "9007199254740993",
             u64 = "18446744073709551615", fx64 = "9007199254740993"})",
         "game.Scalars(i64=-9223372036854775808, s64=9223372036854775807, sfx64=9007199254740993, "
         "u64=18446744073709551615, fx64=9007199254740993)",
         nullptr},
        {"64-bit text within 2^53 decodes as a number", "game.Scalars", R"({i64 = "-42", u64 = "42"})",
         "game.Scalars(i64=-42, u64=42)", "{i64 = -42, u64 = 42}"},
        {"float and double", "game.Scalars", "{fl = 1.5, db = -0.1}", "game.Scalars(fl=1.5, db=-0.1)", nullptr},
        {"float rounds to single precision", "game.Scalars", "{fl = 0.1}", "game.Scalars(fl=0.1)",
         "{fl = 0.10000000149011612}"},
        {"float beyond its range is an infinity", "game.Scalars", "{fl = -1e39}", "game.Scalars(fl=-1e39)",
         "{fl = -math.huge}"},
        {"float just above its largest rounds to it", "game.Scalars", "{fl = 3.40282351e38}",
         "game.Scalars(fl=3.40282351e38)", "{fl = 3.4028234663852886e38}"},
        {"infinities and negative zero", "game.Scalars", "{fl = math.huge, db = -1 / math.huge}",
         "game.Scalars(fl=float('inf'), db=-0.0)", nullptr},
        {"double extremes", "game.Scalars", "{db = 1.7976931348623157e308, fl = 1e-45}",
         "game.Scalars(db=1.7976931348623157e308, fl=1e-45)", "{db = 1.7976931348623157e308, fl = 1.401298464324817e-45}"},
        {"bools, false is still sent", "game.Scalars", "{flag = false}", "game.Scalars(flag=False)", nullptr},
        {"text and bytes with zeros", "game.Scalars", R"({text = "h\195\169llo", raw = "\0\1\255 zero\0"})",
         R"(game.Scalars(text='h\u00e9llo', raw=b'\x00\x01\xff zero\x00'))", nullptr},
        {"empty text is still sent", "game.Scalars", R"({text = "", raw = ""})", "game.Scalars(text='', raw=b'')",
         nullptr},
        {"enum by name", "game.Scalars", R"({color = "BLUE"})", "game.Scalars(color=game.BLUE)", nullptr},
        {"enum by number", "game.Scalars", "{color = 1}", "game.Scalars(color=game.GREEN)", R"({color = "GREEN"})"},
        {"negative enum", "game.Scalars", R"({color = "BLACK"})", "game.Scalars(color=game.BLACK)", nullptr},
        {"every scalar at once", "game.Scalars",
         R"({i32 = 1, i64 = 2, u32 = 3, u64 = 4, s32 = -5, s64 = -6, fx32 = 7, fx64 = 8, sfx32 = -9, sfx64 = -10,
             fl = 11.5, db = 12.25, flag = true, text = "t", raw = "r", color = "GREEN"})",
         "game.Scalars(i32=1, i64=2, u32=3, u64=4, s32=-5, s64=-6, fx32=7, fx64=8, sfx32=-9, sfx64=-10, "
         "fl=11.5, db=12.25, flag=True, text='t', raw=b'r', color=game.GREEN)",
         nullptr},
        // nested
        {"nested and repeated messages across files", "game.Person",
         R"({name = "Alice", id = 12, email = "a@x", home = {x = 1, y = -2},
             phones = {{number = "555"}, {number = "556", type = "WORK"}}})",
         "game.Person(name='Alice', id=12, email='a@x', home=common.Point(x=1, y=-2), "
         "phones=[game.Person.Phone(number='555'), game.Person.Phone(number='556', type=game.Person.WORK)])",
         nullptr},
        {"empty nested message is present", "game.Defaults", "{sub = {}}",
         "game.Defaults(sub=game.Scalars())", nullptr},
        {"recursive type", "game.Node",
         "{value = 1, next = {value = 2, next = {value = 3}}, children = {{value = 4}, {children = {{value = 5}}}}}",
         "game.Node(value=1, next=game.Node(value=2, next=game.Node(value=3)), "
         "children=[game.Node(value=4), game.Node(children=[game.Node(value=5)])])",
         nullptr},
        {"oneof text", "game.Choice", R"({text = "t"})", "game.Choice(text='t')", nullptr},
        {"oneof message", "game.Choice", "{point = {x = 3}}", "game.Choice(point=common.Point(x=3))", nullptr},
        {"oneof zero is present", "game.Choice", "{number = 0}", "game.Choice(number=0)", nullptr},
        // repeated
        {"repeated unpacked varints", "game.Lists", "{ints = {1, -1, 300}}", "game.Lists(ints=[1, -1, 300])", nullptr},
        {"packed scalars and enums", "game.Lists",
         R"({s64s = {-1, 0, "-9223372036854775808"}, dbs = {0.5, -2}, colors = {"RED", "BLUE", "BLACK"},
             flags = {true, false, true}, u64s = {"18446744073709551615", 7}})",
         "game.Lists(s64s=[-1, 0, -9223372036854775808], dbs=[0.5, -2], colors=[game.RED, game.BLUE, game.BLACK], "
         "flags=[True, False, True], u64s=[18446744073709551615, 7])",
         nullptr},
        {"repeated strings, bytes and fixed", "game.Lists",
         R"({strs = {"a", "", "c"}, blobs = {"\0", ""}, fx32s = {1, 4294967295}})",
         R"(game.Lists(strs=['a', '', 'c'], blobs=[b'\x00', b''], fx32s=[1, 4294967295]))", nullptr},
        {"repeated messages with an empty one", "game.Lists", "{points = {{x = 1}, {}, {y = 2}}}",
         "game.Lists(points=[common.Point(x=1), common.Point(), common.Point(y=2)])", nullptr},
        {"empty arrays send nothing", "game.Lists", "{ints = {}, points = {}}", "game.Lists()", "{}"},
        // proto3
        {"proto3 zeros are not sent", "game3.Profile", R"({level = 0, nick = "", mood = "CALM", raw = ""})",
         "game3.Profile()", "{}"},
        {"proto3 values, packed by default", "game3.Profile",
         R"({level = 5, scores = {1, 2, 300}, mood = "ANGRY", nick = "n", maybe = 0, moods = {"ANGRY", "CALM"},
             raw = "\0"})",
         R"(game3.Profile(level=5, scores=[1, 2, 300], mood=game3.ANGRY, nick='n', maybe=0, moods=[1, 0], raw=b'\x00'))",
         nullptr},
        {"proto3 enum number it does not name", "game3.Profile", "{mood = 7, moods = {9, 1}}",
         "game3.Profile(mood=7, moods=[9, 1])", R"({mood = 7, moods = {9, "ANGRY"}})"},
    };
    return cases;
}

// The peer gets name and Python text alone; the Lua form stays out, so its bytes cannot be
// influenced by the module under test.
nlohmann::json PeerCases() {
    nlohmann::json cases = nlohmann::json::array();
    for (const Case& c : Cases()) cases.push_back({{"name", c.name}, {"py", c.py}});
    return cases;
}

// Python is started once for the whole list, on first use, and the tests that need its bytes share
// the answer. This keeps a process start out of the loops.
const nlohmann::json& PythonHex() {
    static const nlohmann::json hex = pbtest::RunPeer("encode", PeerCases());
    return hex;
}

// Bytes are compared as hex text, which shows readable differences. If encode fails, Run answers a
// string beginning with "error: ", which cannot equal any hex, so the comparison fails and prints
// the message.
std::string Encode(ProtoLua& lua, const Case& c) {
    return lua.Run(std::string("return hex(protobuf.encode(\"") + c.type + "\", " + c.lua + "))");
}

// Equality of bytes is stricter than equality of meaning: field order, packing and the choice to
// send a zero or leave it out must all agree with Python.
TEST(ProtobufInterop, EncodesTheBytesPythonEncodes) {
    ProtoLua lua;
    for (const Case& c : Cases()) {
        // Names the case in a failure, since all of them share one test body.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encode(lua, c), PythonHex().at(c.name).get<std::string>());
    }
}

// Python's bytes are the input, so a mistake that encode and decode share cannot cancel itself
// out.
TEST(ProtobufInterop, DecodesPythonBytesAndEncodesThemBack) {
    ProtoLua lua;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string hex = PythonHex().at(c.name).get<std::string>();
        // The chunk does three steps and returns one string: the decode error, the path of the
        // first difference, or the hex of the message encoded again. Only when all the steps
        // succeed can it equal the input. Empty tables that decode makes for repeated fields are
        // tolerated by same, which is why empty lists can expect {}.
        std::string chunk = std::string("local m, err = protobuf.decode(\"") + c.type + "\", unhex(\"" + hex + "\"))\n" +
                            "if not m then return 'decode failed: ' .. err end\n" +
                            "local ok, why = same(" + (c.expect ? c.expect : c.lua) + ", m)\n" +
                            "if not ok then return why end\n" +
                            "return hex(protobuf.encode(\"" + c.type + "\", m))";
        // The table encoded here is the decoded one, so what decode produces, such as enum names
        // and decimal strings, must also be accepted by encode.
        EXPECT_EQ(lua.Run(chunk), hex);
    }
}

// The opposite direction: the module writes and Python reads, comparing with the message it builds
// from py.
TEST(ProtobufInterop, PythonParsesWhatLuaEncodes) {
    ProtoLua lua;
    nlohmann::json cases = nlohmann::json::array();
    // Each entry carries the module's bytes beside the Python text. They are gathered first so
    // that one peer run can judge the whole list.
    for (const Case& c : Cases()) cases.push_back({{"name", c.name}, {"py", c.py}, {"hex", Encode(lua, c)}});
    nlohmann::json verdicts = pbtest::RunPeer("check", cases);
    // The verdict is text, so a failure prints what the peer answered in place of "ok".
    for (const Case& c : Cases()) EXPECT_EQ(verdicts.at(c.name).get<std::string>(), "ok") << c.name;
}

}  // namespace
