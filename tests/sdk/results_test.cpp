// Native results as the scripts receive them: login results through the outside-provider adapter
// and the native adapter, payment results through the adapters' shared reading, user information.
// Integers as numbers or numeric texts, null and missing members, the extension nested, as text
// and malformed.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "sdk/NativeSDKAdapter.h"
#include "support/ConsoleCapture.h"

namespace sdktest {
namespace {

using testsupport::ConsoleCapture;

class NativeResults : public SdkTest {};

// Each text goes through SDKManager as a native login result, and the onLogin handler's record is
// compared whole. The first number in a record stays 53, the SDK chosen below, while the
// extension's PlatformType and RechargeType go to GameConfig instead.
TEST_F(NativeResults, LoginResultsReachTheScriptsAsRecords) {
    struct Case {
        const char* name;
        const char* text;
        // An empty list means the handler must not run at all, as for an array or a text that
        // isn't JSON. An object always gives one record, even {} with every field empty.
        std::vector<std::string> got;  // "login|platformType|openId|openKey|displayName|vossaExtra"
        int32_t platformType, rechargeType;  // GameConfig's afterwards (7 and 5 before)
        const char* gameCenterName;          // the Game Center display name afterwards ("-" before)
    };
    // A null member differs from a missing one: a null displayName arrives as "No Name" and sets
    // the Game Center name, while a missing one arrives empty and leaves "-". A type that isn't an
    // integer, such as "5x" or 2.5, leaves GameConfig at 7 and 5 but doesn't stop the login.
    const Case cases[] = {
        {"numbers", R"({"openId":"u1","token":"t1","displayName":"Ann","extStr":"x","extension":{"PlatformType":52,"RechargeType":4}})",
         {"login|53|u1|t1|Ann|x"}, 52, 4, "Ann"},
        {"numeric texts", R"({"openId":"u2","token":"t2","extension":{"PlatformType":"55","RechargeType":"3"}})",
         {"login|53|u2|t2||"}, 55, 3, "-"},
        {"nulls", R"({"openId":null,"token":null,"displayName":null,"extStr":null,"extension":null})",
         {"login|53|||No Name|"}, 7, 5, "GameCenter No Name"},
        {"missing", R"({})", {"login|53||||"}, 7, 5, "-"},
        {"extension as text", R"({"openId":"u3","extension":"{\"PlatformType\":56}"})", {"login|53|u3|||"}, 56, 5, "-"},
        {"extension malformed", R"({"openId":"u4","extension":"{PlatformType:52"})", {"login|53|u4|||"}, 7, 5, "-"},
        {"types not integers", R"({"openId":"u5","extension":{"PlatformType":"5x","RechargeType":2.5}})", {"login|53|u5|||"}, 7, 5, "-"},
        {"not an object", R"(["openId","u6"])", {}, 7, 5, "-"},
        {"not JSON", "openId=u7", {}, 7, 5, "-"},
    };
    mgr::SDKManager& sdk = Start();
    sdk.chooseSDK(53, true);  // the outside adapter, no sign-in started
    Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These three values are static and outlive a case, so each round puts them back.
        // Otherwise "Ann" from the first case would still stand in the second, which expects "-".
        GameConfig::setPlatformType(7);
        GameConfig::SetRechargeType(5);
        mgr::Global_GameCenterSDK::GameCenterDisplayName = "-";
        sdk.OnLoginBack(c.text);
        EXPECT_EQ(Take("GOT"), c.got);
        EXPECT_EQ(GameConfig::PlatformType, c.platformType);
        EXPECT_EQ(GameConfig::RechargeType(), c.rechargeType);
        EXPECT_EQ(mgr::Global_GameCenterSDK::GameCenterDisplayName, c.gameCenterName);
    }
}

// The same texts go through the login and the account switch callbacks of one adapter, which must
// give equal records. In the first case RechargeType stands before PlatformType and has to stay
// there, so writing the extension out again with sorted keys would fail.
TEST_F(NativeResults, TheNativeAdapterPassesTheExtensionOnAsItsTextInItsOwnOrder) {
    struct Case {
        const char* text;
        std::string vossaExtra;
        int32_t platformType;
    };
    const Case cases[] = {
        {R"({"openId":"n1","token":"k1","extension":{"RechargeType":4,"PlatformType":52}})", R"({"RechargeType":4,"PlatformType":52})", 52},
        {R"({"openId":"n2","extension":"{\"PlatformType\":\"51\"}"})", R"({"PlatformType":"51"})", 51},
        {R"({"openId":"n3","extension":null})", "", 7},
        {R"({"openId":"n4"})", "", 7},
    };
    mgr::NativeSDKAdapter adapter;
    std::vector<std::shared_ptr<mgr::CustomLoginRet>> logins, switches;
    adapter.OnLogin = [&](std::shared_ptr<mgr::CustomLoginRet> r) { logins.push_back(r); };
    adapter.OnSwitchAccount = [&](std::shared_ptr<mgr::CustomLoginRet> r) { switches.push_back(r); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameConfig::setPlatformType(7);
        // Both lists are emptied so that a size of 1 below counts this case's callback alone.
        logins.clear();
        switches.clear();
        ConsoleCapture console;
        adapter.OnLoginBack(c.text);
        adapter.OnSwitchAccountBack(c.text);
        // These stop the test rather than note a failure, because the loop below reads element 0
        // of both lists.
        ASSERT_EQ(logins.size(), 1u);
        ASSERT_EQ(switches.size(), 1u);
        for (const auto& r : {logins[0], switches[0]}) {
            EXPECT_EQ(r->vossaExtra, c.vossaExtra);
            // The record's own platformType stays 0 here; the extension's value shows only in
            // GameConfig, 52 in the first case.
            EXPECT_EQ(r->platformType, 0);
        }
        EXPECT_EQ(GameConfig::PlatformType, c.platformType);
        EXPECT_FALSE(console.Contains("k1")) << "a login's token is never logged";
    }
}

TEST_F(NativeResults, PaymentResultsAreDeliveredAndNeverLogTheirReceiptOrExtension) {
    struct Case {
        const char* name;
        const char* text;
        // The text nil marks a member the script sees as absent. In the nulls case productID and
        // receiptDetail arrive as empty texts, but a null extension arrives as nil, just like the
        // orderID that was never given.
        std::vector<std::string> got;  // "pay|RechargeType|productID|orderID|receiptDetail|extraData"
        // A rechargeType that can't be read is logged as an error, yet the payment is still
        // delivered with type 6; a text that isn't JSON is logged and delivers nothing.
        bool errorLine;
    };
    const Case cases[] = {
        {"numbers", R"({"rechargeType":4,"productID":"p1","orderID":"o1","receiptDetail":"CanaryReceipt","extension":"CanaryExt"})",
         {"pay|4|p1|o1|CanaryReceipt|CanaryExt"}, false},
        {"numeric text", R"({"rechargeType":"3","productID":"p2"})", {"pay|3|p2|nil|nil|nil"}, false},
        // 0 and unset answer the configured platform, which is 6 while nothing set it.
        {"zero", R"({"rechargeType":0})", {"pay|6|nil|nil|nil|nil"}, false},
        {"nulls", R"({"rechargeType":null,"productID":null,"receiptDetail":null,"extension":null})", {"pay|6||nil||nil"}, false},
        {"type not a number", R"({"rechargeType":"google","productID":"p3"})", {"pay|6|p3|nil|nil|nil"}, true},
        {"not JSON", "{rechargeType:4", {}, true},
    };
    mgr::SDKManager& sdk = Start();
    GameConfig::SetRechargeType(0);  // unset
    Host().DoString("SDK.onRecharge = RecordPay");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps one case's error line from counting in the next.
        ConsoleCapture console;
        sdk.OnPayBack(c.text);
        EXPECT_EQ(Take("GOT"), c.got);
        // The spaces around the word match the level that follows a console line's time, not a
        // longer word containing it.
        EXPECT_EQ(console.Contains(" error "), c.errorLine) << testing::PrintToString(console.Texts());
        EXPECT_FALSE(console.Contains("CanaryReceipt"));
        EXPECT_FALSE(console.Contains("CanaryExt"));
    }
}

// A numeric id becomes the text "17". A null nick becomes an empty text, while avatar and area,
// which the result lacks, stay without a value.
TEST_F(NativeResults, UserInformationFillsWhatTheResultSupplies) {
    mgr::NativeSDKAdapter adapter;
    std::shared_ptr<mgr::CustomSdkUserInfo> got;
    adapter.OnGotUserInfo = [&](std::shared_ptr<mgr::CustomSdkUserInfo> r) { got = r; };
    adapter.OnGotUserInfoBack(R"({"id":17,"name":"Ann","nick":null,"sex":"f"})");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->id, "17");
    EXPECT_EQ(got->name, "Ann");
    EXPECT_EQ(got->nick, "");
    EXPECT_EQ(got->avatar, std::nullopt);
    EXPECT_EQ(got->sex, "f");
    EXPECT_EQ(got->area, std::nullopt);
    // The first record is dropped so that a null pointer afterwards shows that the array delivered
    // no user information.
    got.reset();
    adapter.OnGotUserInfoBack("[]");
    EXPECT_EQ(got, nullptr);
}

}  // namespace
}  // namespace sdktest
