// The account client's HTTP side without a server: reading replies, the busy count, the native
// road's tags and answers, and requests that cannot be sent.
#include <nlohmann/json.hpp>

#include "account/AccountTest.h"
#include "account/Localize.h"
#include "support/ConsoleCapture.h"

namespace accounttest {
namespace {

using core::ErrorCode;

struct Outcome {
    bool success = false;
    bool failed = false;
    core::Reply reply;
    ErrorCode code{};
    std::string message;
};

Outcome Read(core::VossaHTTP& http, const std::string& text, std::vector<std::string> required = {}) {
    Outcome o;
    http.OnHttpBack(
        text,
        [&](const core::Reply& r) {
            o.success = true;
            o.reply = r;
        },
        [&](ErrorCode c, const std::string& m) {
            o.failed = true;
            o.code = c;
            o.message = m;
        },
        required);
    return o;
}

class HttpClientTest : public AccountTest {};

TEST_F(HttpClientTest, RepliesAreReadAsTheServiceMeansThem) {
    core::VossaCustomHTTP http;
    int exceptions = 0;
    http.OnException.Add([&](const std::exception&) { ++exceptions; });
    const std::string netFailure = Localize::net_exception().substr(0, 10);

    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> required;
        bool success;
        ErrorCode code;
        std::string message;  // expected message, or a prefix for network failures
        bool parseFailure;
    };
    const std::string big = R"({"ret":0,"pad":")" + std::string(core::VossaHTTP::kMaxReplyBytes, 'x') + R"("})";
    const std::vector<Case> cases = {
        {"success", R"({"ret":0,"nid":"7","token":"t"})", {"nid", "token"}, true, {}, "", false},
        {"ret as text", R"({"ret":"0","nid":7,"token":"t"})", {"nid", "token"}, true, {}, "", false},
        {"password without msg", R"({"ret":1009})", {}, false, ErrorCode::RetErrPassword, "密码错误", false},
        {"empty msg", R"({"ret":1009,"msg":""})", {}, false, ErrorCode::RetErrPassword, "密码错误", false},
        {"null msg", R"({"ret":"1009","msg":null})", {}, false, ErrorCode::RetErrPassword, "密码错误", false},
        {"msg with plus", R"({"ret":1007,"msg":"taken+already"})", {}, false, ErrorCode::RetErrAccountExist, "taken already", false},
        {"code outside the list", R"({"ret":4242})", {}, false, static_cast<ErrorCode>(4242), "4242", false},
        {"not JSON", "<html>oops</html>", {}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"JSON array", "[0]", {}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"no ret", R"({"nid":"1"})", {}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"ret not a number", R"({"ret":"zero"})", {}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"ret 0 without a needed key", R"({"ret":0,"nid":"7"})", {"nid", "token"}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"ret 0 with a null needed key", R"({"ret":0,"nid":"7","token":null})", {"nid", "token"}, false, ErrorCode::RetErrNetException, netFailure, true},
        {"larger than 1 MiB", big, {}, false, ErrorCode::RetErrNetException, netFailure, true},
    };
    for (const Case& c : cases) {
        const int before = exceptions;
        Outcome o = Read(http, c.text, c.required);
        EXPECT_EQ(o.success, c.success) << c.name;
        EXPECT_EQ(o.failed, !c.success) << c.name;
        if (!c.success) {
            EXPECT_EQ(o.code, c.code) << c.name;
            if (c.parseFailure) {
                EXPECT_EQ(o.message.substr(0, c.message.size()), c.message) << c.name;
            } else {
                EXPECT_EQ(o.message, c.message) << c.name;
            }
        }
        EXPECT_EQ(exceptions - before, c.parseFailure ? 1 : 0) << c.name;
    }
}

TEST_F(HttpClientTest, EveryPlusInAReplyIsASpaceAndItsEscapeAPlus) {
    core::VossaCustomHTTP http;
    Outcome o = Read(http, R"({"ret":0,"realname":"Judy+Real","msg":"hi+there","token":"a\u002bb/c=","+key":"p\u002b+w"})");
    ASSERT_TRUE(o.success);
    EXPECT_EQ(o.reply["realname"], "Judy Real");
    EXPECT_EQ(o.reply["msg"], "hi there");
    EXPECT_EQ(o.reply["token"], "a+b/c=");
    EXPECT_EQ(o.reply[" key"], "p+ w");
}

TEST_F(HttpClientTest, AnUnreadableReplyIsLoggedWithoutItsText) {
    testsupport::ConsoleCapture console;
    core::VossaCustomHTTP http;
    Read(http, "{\"ret\":0,\"token\":\"SECRET-IN-REPLY\"");  // cut short
    Read(http, "SECRET-IN-REPLY not json");
    EXPECT_TRUE(console.Contains("VossaHttp reply not read"));
    EXPECT_FALSE(console.Contains("SECRET-IN-REPLY"));
}

TEST_F(HttpClientTest, BusyCountNeverGoesBelowZeroAndReportsOutsideItsLock) {
    std::vector<int32_t> heard;
    // The subscriber reads the count, which takes the count's lock: called inside it, this would hang.
    Subscription sub(core::VossaHTTP::onHttpTaskChanged(), [&](int32_t n) { heard.push_back(core::VossaHTTP::TaskCount() * 100 + n); });
    core::VossaHTTP::ModifyTaskCount(+1);
    core::VossaHTTP::ModifyTaskCount(+1);
    core::VossaHTTP::ModifyTaskCount(-1);
    core::VossaHTTP::ModifyTaskCount(-1);
    core::VossaHTTP::ModifyTaskCount(-1);
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);
    EXPECT_EQ(heard, (std::vector<int32_t>{101, 202, 101, 0}));
}

class NativeRoadTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        SetBases("https://127.0.0.1:9/");
        StartClient(false);
    }
    // The requests the host was asked for: (url, body, tag).
    static std::vector<std::vector<std::string>> HostRequests() {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : host::Activity::Current().CallsOf("httpRequest"))
            out.push_back({call.args[0].AsString(), call.args[1].AsString(), call.args[2].AsString()});
        return out;
    }
};

TEST_F(NativeRoadTest, EqualRequestsKeepTheirOwnAnswers) {
    ASSERT_TRUE(core::VossaHTTP::UsesNativeRoad());
    auto& http = *core::SDKCore::Instance()->http();
    std::vector<std::string> answers;
    for (int i = 0; i < 2; ++i) {
        http.SendHttpPostRequest(
            core::SDKConfig::loginAPI(), core::RequestForm{{"account", "same"}, {"password", "same-password"}},
            [&answers, i](const core::Reply& r) { answers.push_back(std::to_string(i) + ":" + r["nid"].get<std::string>()); },
            [](ErrorCode, const std::string&) {});
    }
    const auto requests = HostRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 2);
    EXPECT_EQ(core::VossaHTTP::PendingRequests(), 2u);
    const std::string tag0 = requests[0][2], tag1 = requests[1][2];
    EXPECT_NE(tag0, tag1);
    for (const std::string& tag : {tag0, tag1}) {
        EXPECT_TRUE(tag.starts_with("vossasdk"));
        EXPECT_LT(tag.size(), 40u);  // an id, not the URL and body
        EXPECT_EQ(tag.find("same"), std::string::npos);
    }
    core::VossaHTTP::OnBack(0, R"({"ret":0,"nid":"second"})", tag1);
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 1);
    core::VossaHTTP::OnBack(0, R"({"ret":0,"nid":"first"})", tag0);
    EXPECT_EQ(answers, (std::vector<std::string>{"1:second", "0:first"}));
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);
    EXPECT_EQ(core::VossaHTTP::PendingRequests(), 0u);
}

TEST_F(NativeRoadTest, UnknownAndFailedAnswers) {
    testsupport::ConsoleCapture console;
    auto& http = *core::SDKCore::Instance()->http();
    std::vector<std::pair<ErrorCode, std::string>> errors;
    http.SendHttpPostRequest(core::SDKConfig::genguestAPI(), core::RequestForm{{"device", "d"}}, nullptr,
                             [&](ErrorCode c, const std::string& m) { errors.emplace_back(c, m); });
    ASSERT_EQ(core::VossaHTTP::TaskCount(), 1);
    const std::string tag = HostRequests().at(0)[2];

    // An answer nobody waits for changes nothing, and a successful one keeps its text out of the log.
    core::VossaHTTP::OnBack(0, R"({"ret":0,"token":"HIDDEN-TOKEN"})", "vossasdk-unknown");
    core::VossaHTTP::OnBack(0, R"({"ret":0,"token":"HIDDEN-TOKEN"})", "vossasdk-unknown");
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 1);
    EXPECT_TRUE(console.Contains("VossaHttp OnBack non exist!!! retCode:0, url:, retData:"));
    EXPECT_FALSE(console.Contains("HIDDEN-TOKEN"));

    core::VossaHTTP::OnBack(-1, "", tag);
    EXPECT_EQ(core::VossaHTTP::TaskCount(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, ErrorCode::RetErrNetException);
    EXPECT_EQ(errors[0].second, Localize::Format(Localize::net_exception(), {""}));
    EXPECT_TRUE(console.Contains("VossaHttp OnBack Error !!! retCode:-1, url:/v1/genguest, retData:"));
    EXPECT_FALSE(console.Contains("127.0.0.1"));
    // The same tag again is unknown now.
    core::VossaHTTP::OnBack(0, "{}", tag);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(NativeRoadTest, RequestsThatCannotBeSentFailAtOnce) {
    auto& http = *core::SDKCore::Instance()->http();
    struct Case {
        const char* name;
        std::string url;
        bool reachable;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no network", core::SDKConfig::loginAPI(), false, Localize::network_not_reachable()},
        {"plain http", "http://127.0.0.1:9/v1/login", true,
         Localize::Format(Localize::net_exception(), {"the service address is not set"})},
        {"no base set", "login", true, Localize::Format(Localize::net_exception(), {"the service address is not set"})},
    };
    for (const Case& c : cases) {
        engine::Reachability::set_internetReachability(c.reachable ? engine::NetworkReachability::ReachableViaCarrierDataNetwork
                                                                   : engine::NetworkReachability::NotReachable);
        std::vector<std::pair<ErrorCode, std::string>> errors;
        http.SendHttpPostRequest(c.url, core::RequestForm{{"account", "a"}}, nullptr,
                                 [&](ErrorCode code, const std::string& m) { errors.emplace_back(code, m); });
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].first, ErrorCode::RetErrNetException) << c.name;
        EXPECT_EQ(errors[0].second, c.message) << c.name;
        EXPECT_EQ(core::VossaHTTP::TaskCount(), 0) << c.name;
        EXPECT_TRUE(HostRequests().empty()) << c.name;
    }
}

}  // namespace
}  // namespace accounttest
