// Util's text scrambler, JSON reader, value conversions, texts and byte-array tests.
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Util.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Utils::ByteArg;
using Com::Vossa::Framework::Utils::Util;
using engine::Table;
using engine::Variant;

namespace {

// The scrambler's definition, computed independently: byte i XOR ((i + key[i % 4]) % 256), hex.
std::string Reference(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned v = static_cast<unsigned char>(text[i]) ^ ((i + Util::m_keys[i % 4]) & 0xFF);
        out += hex[v >> 4];
        out += hex[v & 15];
    }
    return out;
}

TEST(UtilScrambler, RoundTripsAndMatchesItsDefinition) {
    std::string longText;
    for (int i = 0; i < 600; ++i) longText += static_cast<char>(i * 7);  // past 256: the index wraps
    for (const std::string& t : {std::string(), std::string("a"), std::string("hello world"), std::string("\xE4\xBD\xA0\xE5\xA5\xBD"),
                                 std::string("\0\xff", 2), longText}) {
        const std::string enc = Util::EncryptString(t);
        EXPECT_EQ(enc, Reference(t));
        EXPECT_EQ(Util::DecryptString(enc), t);
        std::string upper = enc;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(Util::DecryptString(upper), t) << "either case of hex digits";
    }
}

TEST(UtilScrambler, KeyIsASettingOfTheBuild) {
    const auto saved = Util::m_keys;
    Util::m_keys = {0, 0, 0, 0};
    EXPECT_EQ(Util::EncryptString("AAAA"), "41404342");  // 'A' ^ 0, ^1, ^2, ^3
    Util::m_keys = saved;
}

TEST(UtilScrambler, BadInput) {
    testsupport::ConsoleCapture console;
    EXPECT_EQ(Util::DecryptString("abc"), std::nullopt);
    EXPECT_TRUE(console.Contains("DecryptString Error!"));
    EXPECT_THROW(Util::DecryptString("zz"), std::invalid_argument);
    EXPECT_THROW(Util::DecryptString("0g"), std::invalid_argument);
}

TEST(UtilJson, TopLevelObjectsOnly) {
    struct Case {
        const char* text;
        bool isObject;
    };
    for (const Case& c : {Case{"[1, 2]", false}, Case{"12", false}, Case{"\"s\"", false}, Case{"{bad", false}, Case{"", false},
                          Case{"null", false}, Case{"{}", true}, Case{" {\"a\":1} ", true}}) {
        EXPECT_EQ(Util::JsonToHashtable(c.text).has_value(), c.isObject) << c.text;
    }
    EXPECT_TRUE(Util::JsonToHashtable("{}")->empty());
}

TEST(UtilJson, ValuesKeepTheirKindsAndExactIntegers) {
    auto t = Util::JsonToHashtable(R"({"max": 9223372036854775807, "min": -9223372036854775808, "big": 9007199254740993,
        "f": 1.5, "s": "x", "b": true, "n": null, "list": [1, "two", {"k": false}], "o": {"inner": 2}})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Get("max").kind(), Variant::Kind::Integer);
    EXPECT_EQ(t->Get("max").ToInteger(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(t->Get("min").ToInteger(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(t->Get("big").ToInteger(), 9007199254740993LL) << "2^53 + 1 stays exact";
    EXPECT_EQ(t->Get("f").ToNumber(), 1.5);
    EXPECT_EQ(t->Get("s").AsString(), "x");
    EXPECT_EQ(t->Get("b").AsBool(), true);
    EXPECT_TRUE(t->Get("n").IsNil());
    const Variant listValue = t->Get("list");
    const Table& list = listValue.AsTable();
    EXPECT_EQ(list.ArrayLength(), 3u);
    EXPECT_EQ(list.Get(2).AsString(), "two");
    EXPECT_EQ(list.Get(3).AsTable().Get("k").AsBool(), false);
    const Variant inner = t->Get("o");
    EXPECT_EQ(inner.AsTable().Get("inner").ToInteger(), 2);
}

TEST(UtilValues, Conversions) {
    struct IntCase {
        Variant in;
        int32_t out;
    };
    for (const IntCase& c : {IntCase{Variant(7), 7}, IntCase{Variant(2.5), 2}, IntCase{Variant(3.5), 4}, IntCase{Variant(-2.5), -2},
                             IntCase{Variant(2.6), 3}, IntCase{Variant(" 42 "), 42}, IntCase{Variant("-17"), -17},
                             IntCase{Variant(true), 1}, IntCase{Variant(), 0}}) {
        EXPECT_EQ(Util::Int(c.in), c.out) << c.in.ToText();
    }
    for (const Variant& bad : {Variant("12a"), Variant(""), Variant(3e10), Variant(int64_t{1} << 40), Variant("99999999999")}) {
        EXPECT_THROW(Util::Int(bad), std::invalid_argument) << bad.ToText();
    }
    EXPECT_EQ(Util::Long(Variant("9223372036854775807")), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(Util::Long(Variant(int64_t{1} << 40)), int64_t{1} << 40);
    EXPECT_THROW(Util::Long(Variant(1e19)), std::invalid_argument);

    struct FloatCase {
        Variant in;
        float out;
    };
    for (const FloatCase& c : {FloatCase{Variant(1.234), 1.23f}, FloatCase{Variant(0.125), 0.12f}, FloatCase{Variant(0.375), 0.38f},
                               FloatCase{Variant("2.5"), 2.5f}, FloatCase{Variant(3), 3.0f}, FloatCase{Variant(-1.006), -1.01f}}) {
        EXPECT_FLOAT_EQ(Util::Float(c.in), c.out) << c.in.ToText();
    }
}

TEST(UtilValues, RandomStaysInItsRange) {
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = Util::Random(3, 6);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 6);
        const float f = Util::Random(0.5f, 0.75f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 0.75f);
    }
    EXPECT_EQ(Util::Random(5, 5), 5);
}

TEST(UtilValues, Texts) {
    struct UidCase {
        const char* in;
        const char* out;
    };
    for (const UidCase& c : {UidCase{"s1_1001", "1001"}, UidCase{"1001", "1001"}, UidCase{"a_b_c", "c"}, UidCase{"x_", ""}}) {
        EXPECT_EQ(Util::Uid(c.in), c.out) << c.in;
    }
    struct NumCase {
        const char* in;
        bool number;
    };
    for (const NumCase& c : {NumCase{"12a", false}, NumCase{"-1", false}, NumCase{"", true}, NumCase{"0123", true}, NumCase{"1.5", false}}) {
        EXPECT_EQ(Util::IsNumber(c.in), c.number) << c.in;
    }
    const Variant values[] = {Variant("a"), Variant(2), Variant(1.5), Variant(true), Variant()};
    EXPECT_EQ(Util::FormatString("{0}-{1}-{2}-{3}-{4}|{0}", values), "a-2-1.5-True-|a");
    EXPECT_EQ(Util::ConcatString(values), "a21.5True");
    EXPECT_EQ(Util::ConcatString({}), "");
}

TEST(UtilBytes, StartsEndsContains) {
    using B = std::vector<uint8_t>;
    const B b123{1, 2, 3};
    struct Case {
        const char* what;
        ByteArg bytes;
        ByteArg find;
        bool starts, ends, contains;
    };
    const B b12{1, 2}, b23{2, 3}, b2{2}, b4{4}, empty{}, b1234{1, 2, 3, 4};
    const Case cases[] = {
        {"prefix", b123, b12, true, false, true},
        {"suffix: the last start position is tested", b123, b23, false, true, true},
        {"middle", b123, b2, false, false, true},
        {"absent", b123, b4, false, false, false},
        {"equal", b123, b123, true, true, true},
        {"longer toFind", b123, b1234, false, false, false},
        {"empty toFind", b123, empty, true, true, true},
        {"null bytes", nullptr, b12, false, false, false},
        {"null toFind", b123, nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Util::BytesStartsWith(c.bytes, c.find), c.starts) << c.what;
        EXPECT_EQ(Util::BytesEndsWith(c.bytes, c.find), c.ends) << c.what;
        EXPECT_EQ(Util::BytesContains(c.bytes, c.find), c.contains) << c.what;
    }
    // A downloaded body that ends with the marker.
    EXPECT_TRUE(Util::BytesContains(std::string("<p>404 Not Found"), std::string("404 Not Found")));
}

TEST(UtilBytes, HexDumpsNeverReadPastTheArray) {
    const std::vector<uint8_t> b{0x0A, 0xFF, 0x00};
    struct Case {
        int count;
        const char* sep;
        const char* out;
    };
    for (const Case& c : {Case{2, ":", "0A:FF"}, Case{3, "", "0AFF00"}, Case{0, ":", ""}, Case{99, " ", "0A FF 00"},
                          Case{-1, ":", ""}, Case{1, ", ", "0A"}}) {
        EXPECT_EQ(Util::GetBytesHexString(b, c.count, c.sep), c.out) << c.count;
    }
    EXPECT_EQ(Util::GetBytesHexString(nullptr, 4, ":"), "");
}

}  // namespace
