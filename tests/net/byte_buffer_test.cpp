// The scripts' ByteBuffer and XYZ3DRotator, driven from Lua as the game's scripts use them: the
// bytes each write lays down, what each read makes of given bytes, misuse, and the cipher against
// an independent implementation (tests/peers/xxtea.py).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/Converter.h"
#include "platform/lua/State.h"
#include "support/Peers.h"

namespace {

using testsupport::Hex;
using testsupport::Unhex;

constexpr const char* kPrelude = R"(
local U = Com.Vossa.Framework.Utils
ByteBuffer, XYZ3DRotator = U.ByteBuffer, U.XYZ3DRotator
function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
function unhex(h) return (h:gsub("%x%x", function(x) return string.char(tonumber(x, 16)) end)) end
function written(f) local b = ByteBuffer.New() f(b) return hex(b:ToBytes()) end
)";

class ByteBufferTest : public ::testing::Test {
protected:
    void SetUp() override { state_.DoString(kPrelude); }
    std::string Text(const std::string& expr) { return state_.DoString("return " + expr).at(0).ToText(); }
    // The error a chunk raises, or "" when it runs through.
    std::string ErrorOf(const std::string& chunk) {
        try {
            state_.DoString(chunk);
        } catch (const engine::ScriptError& e) {
            return e.what();
        }
        return "";
    }
    lua::State state_;
};

TEST_F(ByteBufferTest, WritesLayDownTheseBytes) {
    const std::string text200(200, 'x');
    struct Case {
        const char* writes;
        std::string hex;
    } cases[] = {
        {"b:WriteShort(1) b:WriteInt(2)", "010002000000"},
        {"b:WriteByte(255) b:WriteByte(-1) b:WriteByte(256)", "ffff00"},
        {"b:WriteShort(-2) b:WriteShort(0x8000)", "feff0080"},
        {"b:WriteInt(-1) b:WriteInt(0x01020304)", "ffffffff04030201"},
        {"b:WriteLong(-2) b:WriteLong(2^40)", "feffffffffffffff" "0000000000010000"},
        // Floats and doubles go big-endian, unlike the integers.
        {"b:WriteFloat(1.0) b:WriteFloat(-2.5)", "3f800000c0200000"},
        {"b:WriteDouble(1.0) b:WriteDouble(0.1)", "3ff0000000000000" "3fb999999999999a"},
        {"b:WriteString('h\\195\\169')", "68c3a9"},  // UTF-8 bytes, no length
        {"b:WriteBaseString('abc')", "03616263"},
        {"b:WriteBaseString(string.rep('x', 200))", "c801" + Hex(text200)},
        {"b:WriteBaseString('')", "00"},
        {"b:WriteBytes('\\0\\1') b:WriteBuffer('\\2')", "000102"},
        {"b:WriteShort(3) b:WriteString('abc')", "0300616263"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text("written(function(b) " + std::string(c.writes) + " end)"), c.hex) << c.writes;
}

TEST_F(ByteBufferTest, ReadsMakeTheseValues) {
    struct Case {
        const char* hex;
        const char* reads;  // an expression over r, the read buffer
        const char* value;
    } cases[] = {
        {"0300616263", "r:ReadString()", "abc"},
        {"0000", "r:ReadString()", ""},
        {"ff7f", "r:ReadByte() .. ',' .. r:ReadByte()", "255,127"},
        {"feff0080", "r:ReadShort() .. ',' .. r:ReadShort()", "-2,-32768"},
        {"ffffffff04030201", "r:ReadInt() .. ',' .. r:ReadInt()", "-1,16909060"},
        {"feffffffffffffff", "r:ReadLong()", "-2"},
        {"3f800000c0200000", "r:ReadFloat() .. ',' .. r:ReadFloat()", "1,-2.5"},
        {"3fb999999999999a", "string.format('%.17g', r:ReadDouble())", "0.10000000000000001"},
        {"03616263", "r:ReadBaseString()", "abc"},
        {"0102", "r:ReadByte() .. hex(r:ReadBytes()) .. '|' .. hex(r:ReadBytes())", "102|"},
        // ToBytes is the whole buffer wherever the reader stands.
        {"0102", "r:ReadByte() .. hex(r:ToBytes())", "10102"},
    };
    for (const auto& c : cases) {
        state_.SetValue("R_BYTES", engine::Variant(Unhex(c.hex)));
        EXPECT_EQ(Text("(function() local r = ByteBuffer.New(R_BYTES) return " + std::string(c.reads) + " end)()"), c.value) << c.hex << " " << c.reads;
    }
}

TEST_F(ByteBufferTest, WrittenValuesReadBackAlike) {
    EXPECT_EQ(Text(R"((function()
        local w = ByteBuffer.New()
        w:WriteByte(7) w:WriteShort(-300) w:WriteInt(-70000) w:WriteLong(123456789012) w:WriteFloat(0.5)
        w:WriteDouble(-1e300) w:WriteShort(5) w:WriteString('hello') w:WriteBaseString(string.rep('y', 300))
        local r = ByteBuffer.New(w:ToBytes())
        return table.concat({r:ReadByte(), r:ReadShort(), r:ReadInt(), r:ReadLong(), r:ReadFloat(),
          tostring(r:ReadDouble()), r:ReadString(), #r:ReadBaseString(), #r:ReadBytes()}, ',')
    end)())"),
              "7,-300,-70000,123456789012,0.5,-1e+300,hello,300,0");
}

// Misuse fails with an error to the script; a read that fails leaves the position alone, so the
// same bytes can still be read another way. Lengths in the bytes are checked before allocating.
TEST_F(ByteBufferTest, MisuseAndShortOrHostileBytesFailCleanly) {
    struct Case {
        const char* hex;  // nil: a write buffer
        const char* chunk;
        const char* error;  // part of the message
        const char* after;  // what reading the same buffer gives afterwards, or nullptr
    } cases[] = {
        {"01", "r:ReadShort()", "ReadShort needs 2 bytes, 1 left", "r:ReadByte()"},
        {"010203", "r:ReadInt()", "ReadInt needs 4", "r:ReadShort()"},
        {"", "r:ReadByte()", "ReadByte needs 1 bytes, 0 left", nullptr},
        {"0000000000", "r:ReadLong()", "ReadLong", nullptr},
        {"0500616263", "r:ReadString()", "ReadString needs 5 bytes, 3 left", "r:ReadShort()"},
        {"ffff6162", "r:ReadString()", "negative length", "r:ReadShort()"},
        {"ff7f", "r:ReadString()", "needs 32767 bytes, 0 left", nullptr},
        // A count of about 2^31 would make a huge string if taken on trust.
        {"ffffffff07", "r:ReadBaseString()", "ReadBaseString needs 2147483647 bytes, 0 left", "r:ReadByte()"},
        {"ffffffffff01", "r:ReadBaseString()", "more than 5 bytes", nullptr},
        {"8080", "r:ReadBaseString()", "ReadBaseString needs 1 bytes, 0 left", nullptr},
        {"05", "r:WriteByte(1)", "a read buffer cannot be written", nullptr},
        {nullptr, "r:ReadByte()", "a write buffer cannot be read", nullptr},
        {nullptr, "r:ReadBytes()", "a write buffer cannot be read", nullptr},
        {nullptr, "r:Close() r:WriteByte(1)", "closed", nullptr},
        {"01", "r:Close() r:ReadBytes()", "closed", nullptr},
        {nullptr, "r:Close() r:ToBytes()", "closed", nullptr},
    };
    for (const auto& c : cases) {
        state_.SetValue("R_BYTES", c.hex ? engine::Variant(Unhex(c.hex)) : engine::Variant());
        state_.DoString("r = ByteBuffer.New(R_BYTES)");
        EXPECT_NE(ErrorOf(c.chunk).find(c.error), std::string::npos) << c.chunk << " on " << (c.hex ? c.hex : "a write buffer") << ": " << ErrorOf(c.chunk);
        if (c.after) {
            EXPECT_EQ(ErrorOf("AFTER = " + std::string(c.after)), "") << c.chunk;
        }
    }
    state_.SetValue("R_BYTES", engine::Variant(Unhex("0102")));
    EXPECT_EQ(Text("(function() local r = ByteBuffer.New(R_BYTES) pcall(r.ReadInt, r) return r:ReadShort() end)()"), "513");
}

TEST(Converter, ByteOrdersOfEveryWidth) {
    using Com::Vossa::Framework::Utils::Converter;
    // This machine is little-endian: the little-endian form is the value itself.
    EXPECT_EQ(Converter::swapByteOrder(uint16_t{0x0102}), 0x0201);
    EXPECT_EQ(Converter::swapByteOrder(int16_t{-2}), int16_t{-257});  // ff fe -> fe ff
    EXPECT_EQ(Converter::swapByteOrder(uint32_t{0x01020304}), 0x04030201u);
    EXPECT_EQ(Converter::swapByteOrder(int64_t{1}), int64_t{1} << 56);
    EXPECT_EQ(Converter::GetBigEndian(uint32_t{0x01020304}), 0x04030201u);
    EXPECT_EQ(Converter::GetLittleEndian(uint32_t{0x01020304}), 0x01020304u);
    EXPECT_EQ(Converter::swapByteOrder(Converter::swapByteOrder(0.1)), 0.1);
    const float big = Converter::GetBigEndian(1.0f);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(&big), 4)), "3f800000");
    const double bigD = Converter::GetBigEndian(1.0);
    EXPECT_EQ(Hex(std::string(reinterpret_cast<const char*>(&bigD), 8)), "3ff0000000000000");
}

// The scripts' cipher against tests/peers/xxtea.py, written from the published algorithm alone.
class CipherTest : public ByteBufferTest {
protected:
    void SetUp() override {
        ByteBufferTest::SetUp();
        ref_ = std::make_unique<testsupport::PeerProcess>(std::vector<std::string>{testsupport::Python(), testsupport::PeerScript("xxtea.py")});
    }
    std::string Reference(const std::string& op, const std::string& data, const std::string& key) {
        const auto field = [](const std::string& b) { return b.empty() ? std::string("-") : Hex(b); };
        EXPECT_TRUE(ref_->Send(op + " " + field(data) + " " + field(key)));
        const std::string line = ref_->ReadLine().value_or("no answer");
        return line == "-" ? "" : line;
    }
    std::string Rotate(const std::string& data, const std::string& key) {
        state_.SetValue("D", engine::Variant(data));
        state_.SetValue("K", engine::Variant(key));
        return Text("hex(XYZ3DRotator.Rotate(D, K))");
    }
    // Hex of the decrypted bytes, or "none".
    std::string Reversal(const std::string& data, const std::string& key) {
        state_.SetValue("D", engine::Variant(data));
        state_.SetValue("K", engine::Variant(key));
        return Text("(function() local p = XYZ3DRotator.Reversal(D, K) return p and hex(p) or 'none' end)()");
    }
    std::unique_ptr<testsupport::PeerProcess> ref_;
};

TEST_F(CipherTest, EncryptsAndDecryptsAsTheReference) {
    std::string big(1000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    const std::string key16 = "0123456789abcdef";
    struct Case {
        std::string data, key;
    } cases[] = {
        {"hello", "key"},             // two data words and the length word
        {"a", key16},                 // one byte: n = 2
        {"abcd", key16},              // a whole word
        {"abcdefgh", ""},             // the all-zero key
        {"h\xc3\xa9llo w\xc3\xb6rld", "\xff\xfe\xfd"},
        {big, "0123456789abcdef+extra"},  // long data, key cut to 16
        {std::string(53, 'z'), key16},    // rounds = 6 + 52 / n at n = 15
    };
    for (const auto& c : cases) {
        const std::string ours = Rotate(c.data, c.key);
        EXPECT_EQ(ours, Reference("enc", c.data, c.key)) << Hex(c.data);
        EXPECT_EQ(ours.size() / 2, 4 * ((c.data.size() + 3) / 4 + 1)) << Hex(c.data);
        EXPECT_EQ(Reversal(Unhex(ours), c.key), Hex(c.data));
        EXPECT_EQ(Reference("dec", Unhex(ours), c.key), Hex(c.data));
    }
}

TEST_F(CipherTest, KeysAreFittedToSixteenBytes) {
    const std::string data = "some payload";
    EXPECT_EQ(Rotate(data, "0123456789abcdefGHIJ"), Rotate(data, "0123456789abcdef"));
    EXPECT_EQ(Rotate(data, "abc"), Rotate(data, std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
    EXPECT_NE(Rotate(data, "abc"), Rotate(data, "abd"));
}

TEST_F(CipherTest, DataThatDoesNotDecryptToAValidLengthGivesNone) {
    const std::string key = "right key";
    const std::string sealed = Unhex(Rotate("secret text", key));
    struct Case {
        std::string data, key, want;
    } cases[] = {
        {sealed, "wrong key", Reference("dec", sealed, "wrong key")},
        {"", key, ""},                               // empty passes through
        {std::string(4, '\0'), key, ""},             // one word of zero: the empty result
        {"\x01\0\0\0", key, "none"},                 // one word, not zero: none
        {"ab", key, "none"},
        {sealed.substr(0, 8), key, Reference("dec", sealed.substr(0, 8), key)},
    };
    EXPECT_EQ(cases[0].want, "none") << "a wrong key is caught by the length word here";
    for (const auto& c : cases) EXPECT_EQ(Reversal(c.data, c.key), c.want) << Hex(c.data);
    EXPECT_EQ(Text("hex(XYZ3DRotator.Rotate('', 'k'))"), "");
}

}  // namespace
