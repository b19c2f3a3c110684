// The request body and its signature, checked against outside implementations: node's
// encodeURIComponent for the escaping, Python's parse_qsl for the decoding, Python's MD5 for sig.
#include <nlohmann/json.hpp>

#include "account/AccountTest.h"
#include "support/Files.h"
#include "support/Peers.h"

namespace accounttest {
namespace {

const std::vector<std::string> kTexts = {
    "plain",       "a b",          "a+b",        "x&y=z",          "100%",           "café crème",
    "Ünïcödé",     "中文字符",     "日本語テキスト", "😀👍🏽",           "-_.!~*'()",      "tab\tnew\nline",
    "/?#[]@:$,;",  "\"quoted\"",   "<>\\^`{|}",  "%20 already",    "\x01\x7f",       "ñ+&=%😀",
};

class FormTest : public AccountTest {};

TEST_F(FormTest, EscapingMatchesEncodeURIComponent) {
    const auto input = root_ / "texts.json";
    testsupport::Put(input, nlohmann::json(kTexts).dump());
    const std::string out = testsupport::RunCommand("node -e 'const t=JSON.parse(require(\"fs\").readFileSync(process.argv[1],\"utf8\"));"
                                    "process.stdout.write(JSON.stringify(t.map(encodeURIComponent)))' " + input.string());
    const nlohmann::json expected = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(expected.is_array()) << "node printed: " << out;
    ASSERT_EQ(expected.size(), kTexts.size());
    for (size_t i = 0; i < kTexts.size(); ++i)
        EXPECT_EQ(core::VossaHTTP::EscapeDataString(kTexts[i]), expected[i].get<std::string>()) << kTexts[i];
}

TEST_F(FormTest, BodyDecodesInOrderWithEmptyValuesLeftOut) {
    core::VossaCustomHTTP http;
    core::RequestForm form;
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t i = 0; i < kTexts.size(); ++i) {
        const std::string key = i % 3 == 0 ? "ключ" + std::to_string(i) : "k" + std::to_string(i);
        form.Set(key, kTexts[i]);
        expected.emplace_back(key, kTexts[i]);
        // Null and empty values disappear entirely, key and "=" included.
        form.Set("null" + std::to_string(i), std::nullopt);
        form.Set("empty" + std::to_string(i), std::string());
    }
    const std::string body = http.ConvertDictionaryToString(form);
    EXPECT_EQ(body.find("null"), std::string::npos);
    EXPECT_EQ(body.find("empty"), std::string::npos);
    EXPECT_EQ(body.find('+'), std::string::npos);

    const auto input = root_ / "body.txt";
    testsupport::Put(input, body);
    const std::string out = testsupport::RunCommand(
        "/usr/bin/python3 -c 'import sys,json,urllib.parse;"
        "print(json.dumps(urllib.parse.parse_qsl(open(sys.argv[1],encoding=\"ascii\").read(),"
        "keep_blank_values=True,strict_parsing=True,errors=\"strict\")))' " + input.string());
    const nlohmann::json decoded = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(decoded.is_array()) << "python printed: " << out;
    ASSERT_EQ(decoded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(decoded[i][0].get<std::string>(), expected[i].first);
        EXPECT_EQ(decoded[i][1].get<std::string>(), expected[i].second);
    }
}

TEST_F(FormTest, SignatureFieldsFollowTheCallersAndSigMatchesPython) {
    StartClient(false);
    struct Case {
        const char* name;
        core::RequestForm form;
        bool clientDevice;  // the client has its own device information
        std::vector<std::string> order;
    };
    std::vector<Case> cases;
    cases.push_back({"device from the root", {{"account", "a"}, {"password", "p"}}, false,
                     {"account", "password", "device", "timestamp", "clientid", "sig"}});
    cases.push_back({"caller's device kept", {{"device", "mine"}}, false, {"device", "timestamp", "clientid", "sig"}});
    cases.push_back({"clientid and sig replaced in place", {{"sig", "x"}, {"a", "1"}, {"clientid", "y"}}, true,
                     {"sig", "a", "clientid", "device", "timestamp"}});
    for (Case& c : cases) {
        core::VossaCustomHTTP http;
        if (c.clientDevice) http.SetDeviceInfo(std::make_shared<ext::DeviceInfoForEngine>());
        http.PreEditParams(c.form);
        std::vector<std::string> names;
        for (const auto& [k, v] : c.form.entries()) names.push_back(k);
        EXPECT_EQ(names, c.order) << c.name;
        if (c.form.Find("device") && c.name != std::string("caller's device kept")) {
            EXPECT_EQ(**c.form.Find("device"), engine::SystemInfo::deviceUniqueIdentifier()) << c.name;
        }
        EXPECT_EQ(**c.form.Find("clientid"), kClientId) << c.name;

        const std::string timestamp = **c.form.Find("timestamp");
        EXPECT_NEAR(std::stoll(timestamp), core::VossaHTTP::Timestamp(), 2) << c.name;
        const auto keyFile = root_ / "key.txt";
        testsupport::Put(keyFile, kClientKey);
        const std::string sig = testsupport::RunCommand("/usr/bin/python3 -c 'import sys,hashlib;"
                                        "print(hashlib.md5((open(sys.argv[1]).read()+sys.argv[2]).encode()).hexdigest(),end=\"\")' " +
                                        keyFile.string() + " " + timestamp);
        EXPECT_EQ(**c.form.Find("sig"), sig) << c.name;
    }
    // Without any device information there is no device field.
    core::SDKCore::Instance()->SetDeviceInfo(nullptr);
    core::VossaCustomHTTP bare;
    core::RequestForm form{{"phone", "1"}};
    bare.PreEditParams(form);
    EXPECT_FALSE(form.Has("device"));
}

TEST_F(FormTest, WebPageUrlCarriesTheSignatureWithoutDevice) {
    StartClient(false);
    core::VossaCustomHTTP http;
    http.SetDeviceInfo(std::make_shared<ext::DeviceInfoForEngine>());
    const std::string url = http.getCompleteUrl("https://web.example/vqmodifypass");
    const std::string prefix = "https://web.example/vqmodifypass?timestamp=";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    EXPECT_NE(url.find("&clientid=10077&sig="), std::string::npos);
    EXPECT_EQ(url.find("device"), std::string::npos);
}

}  // namespace
}  // namespace accounttest
