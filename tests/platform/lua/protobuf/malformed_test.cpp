// Bytes that are not what the type says: decode answers false and a message, never crashes.
// The ASan+UBSan build runs these too.
#include "ProtoLua.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/stubs/logging.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using pbtest::ProtoLua;
namespace gpb = google::protobuf;

// Walks the present fields by reflection and goes down into submessages, singular and repeated, so
// a NaN at any depth is found. ListFields leaves out absent fields and empty repeated ones, so an
// empty message answers false at once. The check lambda of the library comparison uses this to
// skip comparing bytes that hold a NaN.
bool HasNaN(const gpb::Message& m) {
    const gpb::Reflection* r = m.GetReflection();
    std::vector<const gpb::FieldDescriptor*> fields;
    r->ListFields(m, &fields);
    for (const gpb::FieldDescriptor* f : fields) {
        // A singular field is treated as a run of one, so the same loop serves both kinds.
        // FieldSize may be called on repeated fields alone, which is why the test comes first.
        const int n = f->is_repeated() ? r->FieldSize(m, f) : 1;
        for (int i = 0; i < n; ++i) {
            switch (f->cpp_type()) {
            case gpb::FieldDescriptor::CPPTYPE_FLOAT: {
                const float v = f->is_repeated() ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f);
                // NaN is the one floating-point value that is not equal to itself. Compiling with
                // options that assume no NaNs would break this test.
                if (v != v) return true;
                break;
            }
            case gpb::FieldDescriptor::CPPTYPE_DOUBLE: {
                const double v = f->is_repeated() ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f);
                if (v != v) return true;
                break;
            }
            case gpb::FieldDescriptor::CPPTYPE_MESSAGE:
                if (HasNaN(f->is_repeated() ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f))) return true;
                break;
            default: break;
            }
        }
    }
    return false;
}

// Takes two digits at a time: "0801" gives the bytes 08 and 01. The bound is written i + 1 < size
// so that empty text gives an empty string without unsigned wrap-around, and a last digit without
// a partner is dropped. A pair that does not begin with a number makes stoi throw.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Bad bytes and an unknown type name are answered with false and a message, not with a raised
// error. The check after the loop shows the other kind of failure: an argument of the wrong Lua
// type raises.
TEST(ProtobufMalformed, DecodeAnswersFalseAndWhy) {
    struct Case {
        const char* name;
        const char* type;
        const char* hex;
        const char* error;  // a part of the message
    };
    // A tag byte is the field number times 8 plus the wire type. 08 is field 1 as a varint, 72
    // (114 = 14 * 8 + 2) is field 14 with a length, and 0f is field 1 with wire type 7, which does
    // not exist. In 7205616263 the length says five bytes but three follow. In 4101020304 a
    // fixed64 needs eight bytes and finds four. The cases with missing required fields are
    // well-formed on the wire and fail in the later check, so their messages name the field.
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
    // One Lua state serves all cases, so anything a failed decode left behind could reach the
    // cases after it.
    ProtoLua lua;
    for (const Case& c : cases) {
        // Joins both results into one text such as "false: bytes are not ...". The tostring calls
        // keep the concatenation from raising when a result is nil or a table, so a wrong answer
        // still shows up in the failure output.
        std::string result = lua.Run(std::string("local m, err = protobuf.decode('") + c.type + "', unhex('" + c.hex +
                                     "')) return tostring(m) .. ': ' .. tostring(err)");
        // Searching backwards from position 0 can match at the very start or not at all, so this
        // is a prefix test. It tells false apart from nil and from a decoded table.
        EXPECT_EQ(result.rfind("false: ", 0), 0u) << c.name << ": " << result;
        EXPECT_NE(result.find(c.error), std::string::npos) << c.name << ": " << result;
    }
    // pcall returns false and the message when the call raises, and select(2, ...) picks out the
    // message.
    EXPECT_NE(lua.Run("return select(2, pcall(protobuf.decode, 'game.Scalars', {}))").find("bad argument #2"),
              std::string::npos);
}

TEST(ProtobufMalformed, NestingLimitIsTheSameBothWays) {
    // The deepest table encode takes (100 levels below the top), decode takes back; one level
    // more fails in both.
    ProtoLua lua;
    // chain(101) makes a root with value 101 and 100 tables below it, the innermost with value 1,
    // and chain(102) goes one deeper. The two flags are globals on purpose: they must outlive this
    // chunk so that later Run calls can read them. Assigning pcall to one name keeps its success
    // flag and drops the bytes or the message.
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
    // The chunk returns nothing, which Run reports as "nil". This is an ASSERT because the next
    // checks mean nothing if the flags were not set.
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
    // nested builds from the inside out, putting tag 18 (2 * 8 + 2) and the length of what it has
    // so far in front each time: nested(3) is 12 02 12 00. A length of 200 takes two bytes, 200
    // and 1, as 200 % 128 is 72 with 128 added for "more follows". depth uses rawget because plain
    // indexing of an absent next gives a default message, and that loop would not end. The result
    // 101 counts the root and its 100 nested messages.
    EXPECT_EQ(lua.Run(wrap), "101 false true");
    // Far past the limit the answer is still false. The extra parentheses cut decode's two results
    // down to the first.
    EXPECT_EQ(lua.Run("return (protobuf.decode('game.Node', nested(5000)))"), "false");
    // nested is a global, so it is still there in later chunks. At the deepest allowed level the
    // message goes through decode and encode and comes back byte for byte, with the empty
    // innermost message kept as present.
    EXPECT_EQ(lua.Run("return hex(protobuf.encode('game.Node', protobuf.decode('game.Node', nested(101)))) == "
                      "hex(nested(101))"),
              "true");
    // extract has to walk as deep as decode builds, so the deepest message decode gives must pass
    // through it without an error.
    EXPECT_EQ(lua.Run("local m = protobuf.decode('game.Node', nested(101)) "
                      "return pcall(protobuf.extract, m)"),
              "true");
}

TEST(ProtobufMalformed, EveryTruncationAndBitFlipOfAValidMessage) {
    // Whatever decode makes of damaged bytes is false or a table that encodes again.
    ProtoLua lua;
    // A message of n bytes gives n + 1 cuts, from empty to whole, and 8n single-bit flips, so 10
    // bytes make 91 tries. The flip is done with arithmetic: for b = 8, bit 3 is set because
    // floor(8 / 8) % 2 is 1, so 8 is taken away and 0 remains, while bit 0 is clear, so the byte
    // becomes 9. A failure must carry a message that is a string, and a table must encode again
    // under the same type.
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
    // The counters keep the test from passing on nothing: over 500 inputs must have run, and both
    // outcomes, a table and a refusal, must have occurred.
    EXPECT_EQ(lua.Run(chunk), "true");
}

TEST(ProtobufMalformed, DecodeReadsDamagedAndOddBytesAsTheLibraryDoes) {
    // Whatever the bytes, decode fails exactly when the library's parser (with the required check)
    // does, and otherwise gives a table that encodes to the library's own reading of the bytes
    // (but for NaNs, whose bits Lua numbers do not keep).
    const gpb::LogSilencer quiet;  // the library's complaints about proto2 text that is not UTF-8
    gpb::FileDescriptorSet set;
    {
        // Binary mode matters where text mode translates line endings, as that would change the
        // serialized descriptors.
        std::ifstream in(pbtest::CompiledDir() + "/all.pb", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(set.ParseFromString(bytes));
    }
    // The order of these locals matters. The factory uses the pool's descriptors and the messages
    // use the factory, so the pool is declared first and destroyed last.
    gpb::DescriptorPool pool;
    // BuildFile resolves imports among the files already in the pool and returns null when one is
    // not there, so the set has to list a file after the files it imports.
    for (const auto& file : set.file()) ASSERT_NE(pool.BuildFile(file), nullptr) << file.name();
    gpb::DynamicMessageFactory factory(&pool);
    const std::vector<std::string> types = {"game.Scalars", "game.Defaults", "game.Person", "game.Lists",
                                            "game.Node",    "game.Choice",   "game3.Profile"};

    ProtoLua lua;
    std::vector<std::pair<std::string, std::string>> good;  // type, bytes
    const char* built[][2] = {
        {"game.Scalars", R"({i32 = -5, i64 = "-9007199254740993", u32 = 7, u64 = "18446744073709551615", s32 = -7,
            s64 = -9, fx32 = 3, fx64 = 4, sfx32 = -3, sfx64 = -4, fl = 0.5, db = 0.75, flag = true, text = "h\195\169",
            raw = "\0\1", color = "BLACK"})"},
        {"game.Defaults", "{sub = {i32 = 1}, list = {1, 2}, name = '', on = false}"},
        {"game.Person", R"({name = "Alice", id = 12, email = "a@x", home = {x = 1, y = -2},
            phones = {{number = "555"}, {number = "556", type = "WORK"}}})"},
        {"game.Lists", R"({ints = {1, -1}, s64s = {-1, "-9223372036854775808"}, dbs = {0.5}, strs = {"a", ""},
            colors = {"BLUE", "BLACK"}, flags = {true, false}, fx32s = {1, 2}, blobs = {"x"}, points = {{x = 1}, {}},
            u64s = {7}})"},
        {"game.Node", "{value = 1, next = {value = 2, next = {value = 3}}, children = {{value = 4}, {}}}"},
        {"game.Choice", "{text = 'x'}"},
        {"game3.Profile", R"({level = 5, scores = {1, 0, 300}, mood = "ANGRY", nick = "n\195\169", maybe = 0,
            moods = {"CALM", "ANGRY"}, raw = "\255"})"},
    };
    for (const auto& b : built) {
        // The well-formed inputs come from the module's own encode, so a failure there stops the
        // test before anything is compared.
        const std::string hex = lua.Run(std::string("return hex(protobuf.encode('") + b[0] + "', " + b[1] + "))");
        // Hex text cannot begin with "error", since r is not a hex digit, so this prefix marks a
        // chunk that failed.
        ASSERT_EQ(hex.rfind("error", 0), std::string::npos) << hex;
        good.emplace_back(b[0], Unhex(hex));
    }
    // Bytes no encoder here writes, each read its own way by the library.
    const char* odd[][3] = {
        {"game.Scalars", "08010802", "a scalar given twice: the last wins"},
        {"game.Lists", "0a0201020803", "packed and unpacked elements of one field"},
        {"game.Lists", "2a00", "an empty packed run"},
        {"game.Node", "1202080112021002", "a message given twice is merged"},
        {"game.Scalars", "980601a5060102030472020101", "unknown fields of each wire type"},
        {"game.Scalars", "800107", "an enum number a closed enum does not name"},
        {"game3.Profile", "1805", "an enum number an open enum does not name"},
        {"game3.Profile", "0800180022002800", "proto3 zeros: absent but the explicit one"},
        {"game.Scalars", "880001", "a tag in two bytes where one does"},
        {"game.Scalars", "72820002a1a2", "a length in three bytes where one does"},
        {"game.Scalars", "08ffffffffffffffffff7f", "a tenth varint byte beyond 64 bits"},
        {"game.Scalars", "28feffffff1f", "a sint32 from a varint wider than 32 bits"},
        {"game.Scalars", "0d00000080", "a fixed field given with another wire type"},
        {"game.Choice", "08011201781a00", "oneof members: the last one stays"},
        {"game.Person", "0a0161100122020a00", "a nested required field given empty"},
        {"game.Scalars", "5d00000080", "float negative zero"},
    };
    // The description in the third column is not carried over, so failure messages name these
    // inputs by position: the seven built ones are input 0 to 6, and the odd ones start at input
    // 7. As an example of what they hold, 0a0201020803 is a packed run with 1 and 2 followed by a
    // single 3, all for field 1.
    for (const auto& o : odd) good.emplace_back(o[0], Unhex(o[1]));

    int compared = 0, tables = 0;
    // Parses the same bytes with the library and with the module and compares the verdicts, then
    // the re-encoded bytes. The ASSERT leaves this lambda alone, not the test, so the loops below
    // go on after it.
    auto check = [&](const std::string& type, const std::string& bytes, const std::string& what) {
        const gpb::Descriptor* d = pool.FindMessageTypeByName(type);
        ASSERT_NE(d, nullptr) << type;
        std::unique_ptr<gpb::Message> m(factory.GetPrototype(d)->New());
        // The partial parse accepts messages that lack required fields, so IsInitialized has to be
        // asked as well. Without it the library would seem to accept bytes that decode must
        // refuse.
        const bool libraryReads = m->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())) && m->IsInitialized();
        // An empty string counts as true in Lua, so a message that encodes to no bytes gives ""
        // here and is not mistaken for 'false'.
        const std::string got = lua.Run("local m = protobuf.decode('" + type + "', " + pbtest::LuaQuote(bytes) +
                                        ") return m and hex(protobuf.encode('" + type + "', m)) or 'false'");
        ++compared;
        if (!libraryReads) {
            EXPECT_EQ(got, "false") << what << " as " << type;
            return;
        }
        ++tables;
        EXPECT_NE(got, "false") << what << " as " << type;
        // The verdicts have been compared by now, so a message with a NaN skips just the
        // comparison of bytes.
        if (HasNaN(*m)) return;
        // The library keeps unknown fields and would write them out again, while the module skips
        // them. Dropping them, in nested messages too, makes the two encodings comparable.
        m->DiscardUnknownFields();
        const std::string expected = m->SerializeAsString();
        std::string expectedHex;
        // The byte must be unsigned: a negative char would be widened to int, and ff would print
        // as ffffffff, cut off by the buffer.
        for (unsigned char c : expected) {
            char buf[3];
            std::snprintf(buf, sizeof buf, "%02x", c);
            expectedHex += buf;
        }
        EXPECT_EQ(got, expectedHex) << what << " as " << type;
    };
    for (std::size_t g = 0; g < good.size(); ++g) {
        const auto& [own, bytes] = good[g];
        const std::string name = "input " + std::to_string(g);
        // Every input is read as all seven types, whole and at each shorter length, so most pairs
        // mix the bytes of one type with the schema of another. An input of 4 bytes gives 7 * 5 =
        // 35 checks here and 4 * 8 = 32 bit flips below, which use its own type alone.
        for (const std::string& type : types) {
            check(type, bytes, name);
            for (std::size_t n = 0; n < bytes.size(); ++n) check(type, bytes.substr(0, n), name + " cut to " + std::to_string(n));
        }
        for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
            for (int bit = 0; bit < 8; ++bit) {
                std::string flipped = bytes;
                flipped[pos] = static_cast<char>(flipped[pos] ^ (1 << bit));
                check(own, flipped, name + " byte " + std::to_string(pos) + " bit " + std::to_string(bit));
            }
        }
    }
    // Both verdicts must turn up more than 100 times, or agreement would say little about one of
    // them.
    EXPECT_GT(tables, 100);
    EXPECT_GT(compared - tables, 100);
    // What encoding cannot show: which fields the table holds itself.
    EXPECT_EQ(lua.Run("local m = protobuf.decode('game3.Profile', unhex('08001800220012002800')) "
                      "return table.concat({tostring(rawget(m, 'level')), tostring(rawget(m, 'mood')), "
                      "tostring(rawget(m, 'nick')), tostring(rawget(m, 'maybe')), #rawget(m, 'scores')}, ' ')"),
              "nil nil nil 0 0");
}

}  // namespace
