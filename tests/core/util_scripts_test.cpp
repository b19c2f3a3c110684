// Util and Platform as the scripts reach them: registered under their namespace tables, with the
// out-parameter, overloads by count and kind, nil byte arrays and table-shaped results working.
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/lua/State.h"
#include "support/EngineFixture.h"

namespace {

class UtilScriptsTest : public testsupport::EngineTest {};

TEST_F(UtilScriptsTest, MembersWorkFromLua) {
    engine::Screen::SetResolution(1536, 2048);
    lua::State state;
    const char* chunk = R"lua(
        local U = Com.Vossa.Framework.Utils.Util
        local P = Com.Vossa.Framework.Utils.Platform
        local t = U.JsonToHashtable('{"a": 1, "list": [10, 20]}', false)
        assert(t.a == 1 and t.list[2] == 20, "json object")
        assert(U.JsonToHashtable('[1]', false) == nil, "json array")
        assert(U.FormatString("{0}-{1}-{2}", "a", 2, true) == "a-2-True", "format")
        assert(U.FormatString("plain") == "plain", "format without values")
        assert(U.ConcatString("x", 1, "y") == "x1y", "concat")
        assert(U.BytesContains("abc", "bc") == true, "contains at the end")
        assert(U.BytesStartsWith(nil, "a") == false, "nil bytes")
        assert(U.GetBytesHexString("\10\255", 2, ":") == "0A:FF", "hex")
        local r = U.Random(1, 3)
        assert(r == 1 or r == 2, "integer random")
        local f = U.Random(0.5, 0.75)
        assert(f >= 0.5 and f <= 0.75, "float random")
        assert(U.Int("42") == 42 and U.Float(1.234) > 1.229 and U.Float(1.234) < 1.231, "conversions")
        local v = U.GetCameraViewport()
        assert(math.abs(v.x - 0.125) < 1e-4 and math.abs(v.width - 0.75) < 1e-4, "viewport")
        assert(U.GetDeviceSize().y == 1334, "device size")
        assert(U.DecryptString(U.EncryptString("secret")) == "secret", "scrambler")
        assert(U.DecryptString("abc") == nil, "odd length")
        assert(U.GetTime("0").Year >= 1969, "date table")
        U.SetInt("n", 5, false)
        assert(U.GetInt("n", false) == 5 and U.GetInt("m", false, 9) == 9, "preferences")
        assert(P.GetIPv6("h", "1") == "h&&ipv4", "platform")
        assert(P.UrlEncode("a b") == "a+b", "url encode")
        assert(U.NetAvailable() and U.IsWifi() and not U.IsMobileNetwork(), "reachability")
        assert(type(U.AcitveScene()) == "number" and U.isLogin() == false and U.IsDebugBuild() == false, "engine state")
        U.SetButtonState(nil, 3)
        U.ResetTweenGroup(nil, 0)
        assert(U.GetBoneAnimState(nil) == nil, "no animation")
        return "ok"
    )lua";
    const auto results = state.DoString(chunk);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].AsString(), "ok");
}

}  // namespace
