// How the HTTP client turns a response body into the scripts' text: the charset it finds, the
// decoding, the URL-decoding, and the URL form that log lines may carry.
#include <string>

#include <gtest/gtest.h>

#include "net/HttpClient.h"

using Com::Vossa::Framework::Net::HttpClient;

namespace {

TEST(HttpText, CharsetFromTheHeaderElseFromTheBody) {
    struct Case {
        const char* contentType;
        const char* body;
        const char* charset;
    } cases[] = {
        {"text/html; charset=utf-8", "", "utf-8"},
        {"text/html; charset=gb2312", "<meta charset=\"big5\">", "gb2312"},
        {"text/html; Charset=utf-8", "", ""},  // the header is matched in lower case only
        {"text/html", R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)", "gb2312"},
        {"", R"(<meta charset="utf-8">)", ""},  // quoted right after '=': an empty name
        {"", "charset=latin1 but no quote", ""},
        {"", "plain text", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::CharsetOf(c.contentType, c.body), c.charset) << c.contentType << " | " << c.body;
}

TEST(HttpText, DecodesByNameWithTheDefaultForUnknownNames) {
    const std::string gb2312Hello = "\xc4\xe3\xba\xc3";  // 你好
    EXPECT_EQ(HttpClient::DecodeText(gb2312Hello, "gb2312", "UTF-8"), "\xe4\xbd\xa0\xe5\xa5\xbd");
    EXPECT_EQ(HttpClient::DecodeText("caf\xc3\xa9", "no-such-charset", "UTF-8"), "caf\xc3\xa9");
    EXPECT_EQ(HttpClient::DecodeText("caf\xc3\xa9", "", "UTF-8"), "caf\xc3\xa9");
    EXPECT_EQ(HttpClient::DecodeText("caf\xe9", "iso-8859-1", "UTF-8"), "caf\xc3\xa9");
    // Bytes that are not UTF-8 become replacement characters rather than passing through.
    EXPECT_EQ(HttpClient::DecodeText("a\xff" "b", "utf-8", "UTF-8"), "a\xef\xbf\xbd" "b");
}

TEST(HttpText, UrlDecoding) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a+b%20c", "a b c"},
        {"%E4%BD%A0%e5%a5%bd", "\xe4\xbd\xa0\xe5\xa5\xbd"},
        {"%u4F60%u597D", "\xe4\xbd\xa0\xe5\xa5\xbd"},
        {"%uD83D%uDE00", "\xf0\x9f\x98\x80"},          // a surrogate pair
        {"100% sure %zz %4 %u12", "100% sure %zz %4 %u12"},  // malformed sequences stay
        {"%FF", "\xef\xbf\xbd"},
        {"{\"k\":\"v\"}", "{\"k\":\"v\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpClient::UrlDecode(c.in), c.out) << c.in;
}

TEST(HttpText, LogLinesNameTheUrlWithoutItsQuery) {
    EXPECT_EQ(HttpClient::UrlForLog("https://api.example/login?token=secret&x=1"), "https://api.example/login");
    EXPECT_EQ(HttpClient::UrlForLog("http://h/p#frag"), "http://h/p");
    EXPECT_EQ(HttpClient::UrlForLog("http://h/p"), "http://h/p");
}

}  // namespace
