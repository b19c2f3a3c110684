// Every account flow end to end against the loopback account service, on both roads: the host's
// HTTP (Platform::HttpRequest through the simulated host activity) and the managed worker. Every
// password and token of the run carries one marker, which must appear in no console line, in the
// launch log, or in the preference store.
#include <nlohmann/json.hpp>

#include "account/AccountServicePeer.h"
#include "account/AccountTest.h"
#include "app/PlatformAdapter.h"
#include "core/Debugger.h"
#include "core/LaunchLog.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"
#include "support/NginxServer.h"

namespace accounttest {
namespace {

using core::AuthSystem;
using core::ErrorCode;
using Json = nlohmann::json;

// The peer gets the marker too and puts it at the front of the guest passwords and tokens it hands
// out. It is made of letters and digits alone, which form encoding leaves unchanged, so one search
// finds it in encoded and plain text.
constexpr const char* kMarker = "Zq7Canary";

enum class Road { Host, Managed };

// The suffix shows in the test's name, as in Roads/FlowsTest.(test)/Host; googletest accepts
// letters, digits and underscores there.
std::string RoadName(const ::testing::TestParamInfo<Road>& info) { return info.param == Road::Host ? "Host" : "Managed"; }

// Runs the client against a live local service and records what it reports. A test notes the size
// of a list or a counter, makes an asynchronous call, runs the loop until that list has grown, and
// then looks at the last event, the last request the service saw and the stored keychain records.
class ServiceTest : public AccountTest, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        ASSERT_TRUE(TestCerts::Get().ok) << "openssl could not make the test certificates";
        SetUpService(false);
    }
    void TearDown() override {
        // The handlers point at this fixture, so they are removed first, while the fixture and the
        // client's events are still there.
        events_.clear();
        peer_.reset();
        AccountTest::TearDown();
    }

    // Called by SetUp, and a second time by a test that needs a server with an untrusted
    // certificate. A repeated call replaces the peer, points the client at the new addresses and
    // listens afresh, but keeps the adapter object and a client that is already running.
    void SetUpService(bool untrusted) {
        peer_ = std::make_unique<AccountServicePeer>(kClientId, kClientKey, kMarker, untrusted);
        ASSERT_TRUE(peer_->running());
        ASSERT_TRUE(SetBases(peer_->WebBase(), peer_->TestWebBase()));
        core::SDKConfig::set_caFile(TestCerts::Get().ca);
        host::DeviceConfig device;
        // The same CA file goes into the SDK's settings and into the simulated device, so this one
        // set-up serves both roads.
        device.caFile = TestCerts::Get().ca;
        host::Activity::Current().Reset(device);
        // This flag alone picks the road; the flows themselves don't know which one they run on.
        GameConfig::androidNativeHttp = GetParam() == Road::Host;
        // Looked up by name first, so a second call does not create a second adapter.
        if (!engine::GameObject::Find("PlatformAdapter"))
            engine::GameObject::Create("PlatformAdapter").AddComponent<PlatformAdapter>();
        Com::Vossa::Framework::Utils::Platform::Init();
        if (!core::SDKCore::Instance()) StartClient(true);
        Listen();
    }

    // Records every event of the flows for the whole test.
    void Listen() {
        // Drops the handlers of an earlier call. With two sets in place, one login would be
        // recorded twice and the waits that count entries would end too soon.
        events_.clear();
        // Subscribes and keeps the number that Add returns together with its event, so that
        // destroying the holder unsubscribes. The event's type is taken from the argument, which
        // lets one helper serve events with different signatures.
        auto add = [this](auto& d, auto f) { events_.push_back(std::make_shared<Holder<std::decay_t<decltype(d)>>>(d, d.Add(f))); };
        add(AuthSystem::OnLogin(), [this](const std::string& n, const std::string& t) { logins.emplace_back(n, t); });
        add(AuthSystem::OnLoginError(), [this](ErrorCode c, const std::string& m) { loginErrors.emplace_back(c, m); });
        // Stored as type, account, password, with the type as text: an e-mail registration starts
        // with "2". NewGuest relies on this order when it reads entries 1 and 2.
        add(AuthSystem::OnRegister(), [this](int32_t type, const std::string& a, const std::string& p) {
            registers.push_back({std::to_string(type), a, p});
        });
        add(AuthSystem::OnRegisterError(), [this](ErrorCode c, const std::string& m) { registerErrors.emplace_back(c, m); });
        add(AuthSystem::OnSendPhoneCode(), [this] { ++phoneCodes; });
        add(AuthSystem::OnBindRealInfo(), [this] { ++realInfoBinds; });
        add(AuthSystem::OnBindRealInfoError(), [this](ErrorCode c, const std::string& m) { realInfoErrors.emplace_back(c, m); });
    }

    // The last request the service saw for an endpoint.
    Json LastRequest(const std::string& endpoint) const {
        const Json all = peer_->Requests();
        // Searched from the end, because several flows call the same endpoint and the newest
        // request is the one under test. Without a match the result is a null value.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)["endpoint"] == endpoint) return *it;
        return Json();
    }
    std::vector<std::string> Fields(const std::string& endpoint) const { return peer_->FieldNames(LastRequest(endpoint)); }
    static std::string Value(const Json& request, const std::string& name) {
        // The fields are a list of name and value pairs, not an object, so their order is kept;
        // the first pair of that name wins. "<absent>" tells a missing field from an empty one.
        for (const auto& f : request["fields"])
            if (f[0] == name) return f[1];
        return "<absent>";
    }
    template <class V>
    bool Grows(const V& v, size_t before) {
        // The size must be taken before the call whose result is awaited. Grows(info, 1) waits for
        // a second entry, and the result is false if it doesn't come in time.
        return RunUntil([&] { return v.size() > before; });
    }
    // Creates a guest, which the default handler then logs in: (account, password).
    std::pair<std::string, std::string> NewGuest(const std::string& device) {
        // Waits for the login and not for the registration: the login follows from it, so once it
        // is recorded the registration is in the list too. After a failure with no registration
        // the pair is empty.
        const size_t before = logins.size();
        EXPECT_TRUE(auth().GenerateGuestAccount(device));
        EXPECT_TRUE(Grows(logins, before));
        return registers.empty() ? std::pair<std::string, std::string>() : std::pair{registers.back()[1], registers.back()[2]};
    }
    // Registers an e-mail account, which the default handler logs in: (nid, token).
    std::pair<std::string, std::string> NewEmailAccount(const std::string& email, const std::string& password) {
        const size_t before = logins.size();
        // The address serves as account name and as e-mail. The two empty arguments add no field
        // to the form, as the registration flow checks.
        auth().Register(email, password, email, "", "");
        EXPECT_TRUE(Grows(logins, before)) << email;
        return logins.empty() ? std::pair<std::string, std::string>() : logins.back();
    }

    // Lets one list own holders for events of different types.
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    // Keeps a reference to the event, so the event must outlive the holder.
    template <class D>
    struct Holder : HolderBase {
        Holder(D& d, uint64_t t) : d(d), t(t) {}
        ~Holder() override { d.Remove(t); }
        D& d;
        uint64_t t;
    };

    std::unique_ptr<AccountServicePeer> peer_;
    std::vector<std::shared_ptr<HolderBase>> events_;
    std::vector<std::pair<std::string, std::string>> logins;
    std::vector<std::pair<ErrorCode, std::string>> loginErrors, registerErrors, realInfoErrors;
    std::vector<std::vector<std::string>> registers;
    int phoneCodes = 0;
    int realInfoBinds = 0;
};

// After the marker come characters that a form must escape: a bare + would be read as a space, &
// and = would split the field, % would start an escape, and é takes more than one byte. The
// service has to see this text unchanged.
const std::string kPw = std::string(kMarker) + "pw+&=%é";

struct Flow {
    const char* name;
    void (*run)(ServiceTest& t);
};

// Opens the fixture's helpers to the flow functions. Those take a ServiceTest and cast it down to
// this class, which holds because the one test that runs them passes itself.
class FlowsTest : public ServiceTest {
public:
    static const std::vector<Flow>& Flows();
    using ServiceTest::auth;
    using ServiceTest::bridge_;
    using ServiceTest::Fields;
    using ServiceTest::Grows;
    using ServiceTest::keychain_;
    using ServiceTest::LastRequest;
    using ServiceTest::NewEmailAccount;
    using ServiceTest::NewGuest;
    using ServiceTest::peer_;
    using ServiceTest::RunUntil;
    using ServiceTest::Value;
};

using V = std::vector<std::string>;

// The flows run in this order in one session, against one service and one keychain, so accounts
// pile up. Each flow therefore uses names of its own and compares counts with those it took at its
// start. A fatal check ends its own flow; the following ones still run.
const std::vector<Flow>& FlowsTest::Flows() {
    static const std::vector<Flow> flows = {
        {"guest creation then login",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             const auto [account, password] = t.NewGuest("device-guest-1");
             EXPECT_TRUE(account.starts_with("G_"));
             EXPECT_TRUE(password.starts_with(kMarker));
             // Compared as a list, so the order of the fields counts as well as their names: the
             // call's own fields first, then timestamp, clientid and sig.
             EXPECT_EQ(t.Fields("genguest"), (V{"device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.Value(t.LastRequest("genguest"), "device"), "device-guest-1");
             EXPECT_EQ(t.Fields("login"), (V{"account", "password", "device", "timestamp", "clientid", "sig"}));
             const auto* record = t.keychain_->Find(account);
             ASSERT_NE(record, nullptr);
             EXPECT_EQ(record->type, 1);
             EXPECT_EQ(record->KeyString, password);
             EXPECT_EQ(t.keychain_->getRecentLoginAccount()->OpenID, account);
             EXPECT_EQ(t.bridge_.loginTypes.back(), 1);
             EXPECT_TRUE(t.logins.back().second.starts_with(kMarker));
             EXPECT_NE(t.logins.back().second.find('+'), std::string::npos);  // the token's "+" survived
             EXPECT_EQ(t.auth().cachedToken(), t.logins.back().second);
         }},
        {"e-mail registration then login",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             t.NewEmailAccount("erin+games@example.com", kPw);
             EXPECT_EQ(t.registers.back(), (V{"2", "erin+games@example.com", kPw}));
             const Json reg = t.LastRequest("regaccount");
             EXPECT_EQ(t.peer_->FieldNames(reg), (V{"account", "password", "email", "device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.Value(reg, "password"), kPw);
             EXPECT_EQ(t.Value(reg, "email"), "erin+games@example.com");
             // A registration sends the engine's device identifier, while the account made for an
             // outside player further down sends the simulated device's uuid.
             EXPECT_EQ(t.Value(reg, "device"), engine::SystemInfo::deviceUniqueIdentifier());
             EXPECT_EQ(t.keychain_->Find("erin+games@example.com")->KeyString, kPw);
             EXPECT_EQ(t.bridge_.loginTypes.back(), 2);
         }},
        {"phone code then phone registration",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             const std::string phone = "+8613800000001";
             const int codes = t.phoneCodes;
             t.auth().SendPhoneCode(phone);
             ASSERT_TRUE(t.RunUntil([&] { return t.phoneCodes > codes; }));
             // The code is read from the service's own state, standing in for the text message.
             const std::string code = t.peer_->State()["codes"][phone];
             // A wrong code first: the default handler's toast names the code.
             const size_t errors = t.registerErrors.size();
             // The wrong code must differ from the real one, so if that happens to be 000000,
             // 111111 is sent.
             t.auth().RegisterByPhone(phone, kPw, "000000" == code ? "111111" : "000000", "Real Name", "11010119900307777X");
             ASSERT_TRUE(t.Grows(t.registerErrors, errors));
             EXPECT_EQ(t.registerErrors.back().first, ErrorCode::RetErrCode);
             EXPECT_EQ(t.bridge_.tips.back(), "验证码错误, Err Code:RetErrCode");
             // Counted after the refused attempt, so the wait below can end only with the login
             // that follows the right code.
             const size_t logins = t.logins.size();
             t.auth().RegisterByPhone(phone, kPw, code, "Real Name", "11010119900307777X");
             ASSERT_TRUE(t.Grows(t.logins, logins));
             EXPECT_EQ(t.Fields("regphone"),
                       (V{"phone", "password", "code", "realname", "realid", "device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.Value(t.LastRequest("regphone"), "realname"), "Real Name");
             EXPECT_EQ(t.keychain_->Find(phone)->KeyString, kPw);
         }},
        {"wrong password",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             t.NewEmailAccount("gina@example.com", kPw);
             // These are copies, not pointers into the keychain. Equal timestamps afterwards show
             // that the refused login did not even rewrite the records with the same values.
             const auto before = *t.keychain_->Find("gina@example.com");
             const auto recent = *t.keychain_->getRecentLoginAccount();
             const size_t errors = t.loginErrors.size();
             // The mistyped password carries the marker too, so the search for secrets at the end
             // covers refused passwords as well.
             t.auth().Login(2, "gina@example.com", std::string(kMarker) + "typo");
             ASSERT_TRUE(t.Grows(t.loginErrors, errors));
             EXPECT_EQ(t.loginErrors.back(), (std::pair<ErrorCode, std::string>{ErrorCode::RetErrPassword, "wrong password, try again"}));
             EXPECT_EQ(t.bridge_.tips.back(), "wrong password, try again, Err Code:RetErrPassword");
             const auto* after = t.keychain_->Find("gina@example.com");
             EXPECT_EQ(after->KeyString, kPw);
             EXPECT_EQ(after->timestamp, before.timestamp);
             EXPECT_EQ(t.keychain_->getRecentLoginAccount()->KeyString, recent.KeyString);
             EXPECT_EQ(t.keychain_->getRecentLoginAccount()->timestamp, recent.timestamp);
         }},
        {"guest e-mail bind",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             const auto [guest, guestPassword] = t.NewGuest("device-guest-2");
             const size_t binds = t.bridge_.emailBinds.size();
             t.auth().bindGuestByEmailInGames(guest, guestPassword, "hank@example.com", kPw, "hank@example.com");
             ASSERT_TRUE(t.Grows(t.bridge_.emailBinds, binds));
             // A reference into the list, which may move when the next bind is added; the later
             // checks ask for the last entry again.
             const auto& bind = t.bridge_.emailBinds.back();
             EXPECT_FALSE(bind.nid.empty());
             EXPECT_TRUE(bind.token.starts_with(kMarker));
             EXPECT_FALSE(bind.message.has_value());
             EXPECT_EQ(t.Fields("bindguestaccount"),
                       (V{"gaccount", "gpassword", "account", "password", "email", "device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.peer_->State()["accounts"][guest]["boundTo"], "hank@example.com");
             // Binding the same guest again fails into the same result channel.
             t.auth().bindGuestByEmailInGames(guest, guestPassword, "hank@example.com", kPw, "hank@example.com");
             // The first bind already added one entry, so this waits for the second. Failure shows
             // as an empty nid with a message, success as a nid and token without one.
             ASSERT_TRUE(t.Grows(t.bridge_.emailBinds, binds + 1));
             EXPECT_EQ(t.bridge_.emailBinds.back().nid, "");
             EXPECT_EQ(t.bridge_.emailBinds.back().message, std::optional<std::string>("账号已存在"));
             // An e-mail account for a player of an outside platform.
             std::vector<std::pair<std::string, std::string>> made;
             t.auth().bindThirdByEmailInGames("ivan@example.com", kPw, [&](const std::string& n, const std::string& k) { made.emplace_back(n, k); });
             ASSERT_TRUE(t.Grows(made, 0));
             EXPECT_FALSE(made[0].first.empty());
             EXPECT_EQ(made[0].second, "");
             const Json reg = t.LastRequest("regaccount");
             // The same endpoint as a normal registration, but here the form has no email field.
             EXPECT_EQ(t.peer_->FieldNames(reg), (V{"account", "password", "device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.Value(reg, "device"), host::Activity::Current().config().uuid);
         }},
        {"real-name calls",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             const auto [nid, token] = t.NewEmailAccount("judy@example.com", kPw);
             const int binds = t.realInfoBinds;
             t.auth().BindRealInfo(nid, token, "Judy Real", "110101199003071234");
             ASSERT_TRUE(t.RunUntil([&] { return t.realInfoBinds > binds; }));
             EXPECT_EQ(t.Fields("bindrealinfo"), (V{"nid", "token", "realname", "realid", "device", "timestamp", "clientid", "sig"}));
             std::vector<std::pair<std::string, std::string>> info;
             t.auth().QueryRealInfo(nid, token, [&](const std::string& n, const std::string& i) { info.emplace_back(n, i); });
             // Sent while the first query may still be under way. The two answers can arrive in
             // either order, so the list is sorted before comparing; the refused query's pair of
             // empty strings sorts first.
             t.auth().QueryRealInfo(nid, "bad-token", [&](const std::string& n, const std::string& i) { info.emplace_back(n, i); });
             ASSERT_TRUE(t.Grows(info, 1));
             std::sort(info.begin(), info.end());
             EXPECT_EQ(info, (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"Judy Real", "110101199003071234"}}));
             std::vector<int32_t> status;
             t.auth().QueryRealConfig("Android", "0", [&](int32_t s) { status.push_back(s); });
             // The first answer has to be in before the service's setting changes, or both queries
             // could report 2 instead of 1 and then 2.
             ASSERT_TRUE(t.Grows(status, 0));
             t.peer_->Control("/config", {{"rstatus", "2"}});
             t.auth().QueryRealConfig("Android", "0", [&](int32_t s) { status.push_back(s); });
             ASSERT_TRUE(t.Grows(status, 1));
             EXPECT_EQ(status, (std::vector<int32_t>{1, 2}));
             EXPECT_EQ(t.Fields("getrealconfig"), (V{"platform", "mode", "device", "timestamp", "clientid", "sig"}));
             const size_t errors = t.realInfoErrors.size();
             t.auth().BindRealInfo(nid, "bad-token", "X", "Y");
             ASSERT_TRUE(t.Grows(t.realInfoErrors, errors));
             EXPECT_EQ(t.realInfoErrors.back().first, ErrorCode::RetErrTokenVerifyFailed);
             EXPECT_EQ(t.bridge_.tips.back(), "Token验证失败, Err Code:RetErrTokenVerifyFailed");
         }},
        {"outside-account login and bind",
         [](ServiceTest& st) {
             auto& t = static_cast<FlowsTest&>(st);
             const std::string token = std::string(kMarker) + "fb+tok/=";
             // Logs in with an outside account and returns the parsed reply, or null if none came.
             // The platform number becomes another account type on the way: 51 is sent as "5", 55
             // as "8" and 56 as "11".
             auto verify = [&](int32_t type, const std::string& id) {
                 t.bridge_.current = type;
                 const Json text = {{"platform_type", type}, {"vossa_id", id}, {"app_version", "1.2.3"}, {"adid", "ad-7"},
                                    {"vossa_display_name", "Fay Book"}, {"sys_software", "Android 12"},
                                    {"device_name", "Pixel 7"}, {"vossa_token", token}};
                 std::vector<std::string> replies;
                 EXPECT_TRUE(t.auth().thirdPlatformLogin(text.dump(), [&](const std::string& r) { replies.push_back(r); }));
                 EXPECT_TRUE(t.Grows(replies, 0));
                 return replies.empty() ? Json() : Json::parse(replies[0]);
             };
             const Json fb = verify(51, "fb-100");
             EXPECT_EQ(fb["accounttype"], "5");
             EXPECT_EQ(t.auth().cachedNid(), fb["nid"].get<std::string>());
             const Json request = t.LastRequest("3rdlogin/login");
             EXPECT_EQ(request["path"], "/v1/3rdlogin/login?");
             EXPECT_EQ(t.peer_->FieldNames(request),
                       (V{"platform", "accounttype", "openid", "clientversion", "device", "displayname", "systemsoftware",
                          "systemhardware", "extra", "timestamp", "clientid", "sig"}));
             const Json state = t.peer_->State()["outside"];
             EXPECT_EQ(state["5:fb-100"]["extra"],
                       (Json{{"platform", "51"}, {"displayname", "Fay Book"}, {"token", token}, {"accounttype", "5"}}));
             // Where the token travels depends on the platform: for 51 it is inside "extra" as
             // token, for 55 it is a form field of its own and absent from "extra", and for 56 it
             // is inside "extra" as id_token.
             verify(55, "line-1");
             EXPECT_EQ(t.Value(t.LastRequest("3rdlogin/login"), "token"), token);
             EXPECT_EQ(t.peer_->State()["outside"]["8:line-1"]["extra"],
                       (Json{{"platform", "55"}, {"displayname", "Fay Book"}, {"accounttype", "8"}}));
             const Json apple = verify(56, "apple-1");
             EXPECT_EQ(t.peer_->State()["outside"]["11:apple-1"]["extra"]["id_token"], token);

             // Bind an outside account to the current (Apple) account, then ask what it has bound.
             int bound = 0;
             // The form names just the account to add. The client fills in nid and ntoken from the
             // current login, so the ntoken check below holds only because the platform 56 login
             // was the last one.
             core::RequestForm bind{{"accounttype", "6"}, {"platformid", "g-1"}, {"platformtoken", std::string(kMarker) + "g+tok"}};
             t.auth().bindThirdPlatformPro(bind, [&] { ++bound; });
             ASSERT_TRUE(t.RunUntil([&] { return bound == 1; }));
             const Json bindRequest = t.LastRequest("3rdlogin/bind");
             EXPECT_EQ(bindRequest["path"], "/v1/3rdlogin/bind?");
             EXPECT_EQ(t.peer_->FieldNames(bindRequest),
                       (V{"accounttype", "platformid", "platformtoken", "nid", "ntoken", "device", "timestamp", "clientid", "sig"}));
             EXPECT_EQ(t.Value(bindRequest, "ntoken"), apple["token"].get<std::string>());
             std::vector<std::string> platforms;
             t.auth().queryPlatforms([&](const std::string& s) { platforms.push_back(s); });
             ASSERT_TRUE(t.Grows(platforms, 0));
             const Json list = Json::parse(platforms[0]);
             ASSERT_EQ(list["platforms"].size(), 1u);
             EXPECT_EQ(list["platforms"][0]["platformid"], "g-1");
             // An e-mail account's id and token; a wrong token is the toast alone.
             const auto [nid, tok] = t.NewEmailAccount("kim@example.com", kPw);
             // Here the given id and token are sent, as openid and token, instead of those of the
             // current login.
             t.auth().bindEmailPlatformPro(core::RequestForm{{"accounttype", "2"}}, nid, tok, [&] { ++bound; });
             ASSERT_TRUE(t.RunUntil([&] { return bound == 2; }));
             EXPECT_EQ(t.Fields("3rdlogin/bind"), (V{"accounttype", "openid", "token", "device", "timestamp", "clientid", "sig"}));
             const size_t pops = t.bridge_.popMsgs.size();
             t.auth().bindEmailPlatformPro(core::RequestForm{{"accounttype", "2"}}, nid, "wrong", [&] { ++bound; });
             // The callback stays silent on failure, so the toast is what the test waits for; the
             // count of 2 then shows that no callback came.
             ASSERT_TRUE(t.Grows(t.bridge_.popMsgs, pops));
             EXPECT_EQ(t.bridge_.popMsgs.back(), (std::pair<std::string, int32_t>{"token verify failed", 1}));
             EXPECT_EQ(bound, 2);
         }},
    };
    return flows;
}

TEST_P(FlowsTest, EveryFlowEndToEndWithNoSecretInTheLogs) {
    // Capture starts before full logging is switched on and before the first flow, so no line of a
    // flow is missed.
    testsupport::ConsoleCapture console;
    Debugger::SetFullLogging(true);  // every line that could be printed is
    const std::string launchLog =
        Com::Vossa::Framework::Manager::LaunchLog::Open(engine::Application::persistentDataPath(), false);
    ASSERT_FALSE(launchLog.empty());
    for (const Flow& flow : Flows()) {
        SCOPED_TRACE(flow.name);
        flow.run(*this);
        // Lets the last request finish before the next flow starts; a late answer would otherwise
        // be counted there, or logged after the log is closed.
        EXPECT_TRUE(RunUntil([] { return core::VossaHTTP::TaskCount() == 0; })) << flow.name;
    }
    // Closed before it is read back below, so the file is complete.
    Com::Vossa::Framework::Manager::LaunchLog::Close();
    Debugger::SetFullLogging(false);

    // Every request was well formed for the service, and went to the production base.
    for (const Json& r : peer_->Requests()) {
        // The peer notes what it finds wrong with a request; an empty text means it had no
        // complaint.
        EXPECT_EQ(r["problem"], "") << r.dump();
        EXPECT_EQ(r["base"], "/v1/") << r.dump();
    }
    EXPECT_EQ(core::VossaHTTP::PendingRequests(), 0u);
    // The wrong-password flow causes this one error. A new flow with a refused login has to change
    // the number.
    EXPECT_TRUE(loginErrors.size() == 1);

    // The canary: no password or token of the run anywhere it must not be.
    for (const std::string& line : console.Texts()) EXPECT_EQ(line.find(kMarker), std::string::npos) << line;
    EXPECT_FALSE(console.Contains(kClientKey));
    EXPECT_FALSE(console.Contains(peer_->WebBase()));
    const std::string log = testsupport::Slurp(launchLog);
    // Shows that the log did record the requests. Without this, an empty file would pass the
    // search for the marker.
    EXPECT_NE(log.find("SendHttpPostRequest url:/v1/login"), std::string::npos);
    EXPECT_EQ(log.find(kMarker), std::string::npos);
    // Written out first, so that the database file holds the keychain when it is searched. The
    // next check proves that its entry is there, which gives the missing marker its meaning.
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    const std::string db = testsupport::Slurp(dataFolder_ / "prefs.sqlite");
    EXPECT_NE(db.find("keychain.authDict"), std::string::npos);
    EXPECT_EQ(db.find(kMarker), std::string::npos);
}

// Each test of the suite runs twice, once on each road, with a fresh fixture and service.
INSTANTIATE_TEST_SUITE_P(Roads, FlowsTest, ::testing::Values(Road::Host, Road::Managed), RoadName);

// ---- logins the service refuses ----

class LoginFailureTest : public ServiceTest {};

// The steps share one keychain and build on each other. What may disappear is the guest record
// behind the refused login, with the recent-login record if it is that guest's; the e-mail account
// and the other guest stay, although the service has forgotten them as well after its reset.
TEST_P(LoginFailureTest, AnUnknownAccountForgetsOnlyTheGuestRecordsOfThatLogin) {
    NewEmailAccount("lena@example.com", kPw);
    NewGuest("device-a");
    const auto [guest, guestPassword] = NewGuest("device-b");  // the current login: a guest
    ASSERT_EQ(bridge_.current, 1);
    // Stored directly, without asking the service: a guest record that carries the e-mail it was
    // bound to. The last step logs in with that e-mail and expects the record kept under "G_bound"
    // to go.
    keychain_->setAccount(1, "G_bound", std::string(kMarker) + "bound", std::string("G_bound"), std::string("mia@example.com"));
    std::vector<std::string> keys = keychain_->Keys();

    struct Step {
        const char* name;
        int32_t type;
        std::string account, password;
        bool serviceForgetsEveryone;
        std::vector<std::string> forgotten;  // record keys that must go
    };
    const std::vector<Step> steps = {
        {"an unknown e-mail account during a guest session", 2, "nobody@example.com", kPw, false, {}},
        {"a guest the service no longer knows", 1, guest, guestPassword, true, {guest, "RecentLoginInAccount"}},
        {"a bound guest whose e-mail is unknown", 1, "mia@example.com", std::string(kMarker) + "bound", false, {"G_bound"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Emptying the service makes a guest that was valid until now unknown to it.
        if (s.serviceForgetsEveryone) peer_->Control("/reset", Json::object());
        const size_t errors = loginErrors.size();
        auth().Login(s.type, s.account, s.password);
        ASSERT_TRUE(Grows(loginErrors, errors));
        EXPECT_EQ(loginErrors.back().first, ErrorCode::RetErrAccountNotExist);
        // The expected list carries over from step to step, so a record lost in an earlier step
        // must stay lost and the others must still be there.
        std::erase_if(keys, [&](const std::string& k) { return std::ranges::count(s.forgotten, k) > 0; });
        EXPECT_EQ(keychain_->Keys(), keys);
        // A refused login leaves the current login type alone, even when the attempt was with an
        // e-mail account.
        EXPECT_EQ(bridge_.current, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, LoginFailureTest, ::testing::Values(Road::Host, Road::Managed), RoadName);

// ---- faults ----

class FaultsTest : public ServiceTest {
protected:
    void SetUp() override {
        GameConfig::httpTimeout = 1;  // taken by the host at Platform::Init and by each managed request
        ServiceTest::SetUp();
        // Assigned again once the base set-up has run, so that requests use one second whatever
        // that set-up left here; the next line gives the host the same limit.
        GameConfig::httpTimeout = 1;
        Com::Vossa::Framework::Utils::Platform::SetHttpTimeout(1);
    }
};

TEST_P(FaultsTest, EveryBrokenAnswerIsANetworkFailure) {
    testsupport::ConsoleCapture console;
    struct Case {
        const char* kind;
        double seconds;
    };
    // The delay of 3 seconds outlasts the timeout of 1 second set above. The other answers come at
    // once but are errors, can't be used, or break off.
    for (const Case& c : {Case{"delay", 3}, Case{"http500", 0}, Case{"notjson", 0}, Case{"missingkeys", 0}, Case{"oversize", 0},
                          Case{"drop", 0}}) {
        SCOPED_TRACE(c.kind);
        peer_->Fault("login", c.kind, c.seconds);
        const size_t errors = loginErrors.size();
        auth().Login(2, "nobody@example.com", kPw);
        // Also waits until no task is left, so that an answer from one case can't be taken for the
        // result of the next.
        ASSERT_TRUE(RunUntil([&] { return loginErrors.size() > errors && core::VossaHTTP::TaskCount() == 0; }));
        EXPECT_EQ(loginErrors.back().first, ErrorCode::RetErrNetException);
        EXPECT_FALSE(loginErrors.back().second.empty());
        // A login without a usable answer must not store the account it tried.
        EXPECT_EQ(keychain_->Find("nobody@example.com"), nullptr);
    }
    EXPECT_TRUE(logins.empty());
    EXPECT_FALSE(console.Contains(kMarker));
    EXPECT_FALSE(console.Contains("127.0.0.1"));

    // A failed outside-login verification: a toast, the log line, and no callback.
    bridge_.current = 51;
    peer_->Fault("3rdlogin/login", "http500");
    bool called = false;
    // The call still returns true, because the request was started; its failure arrives later, as
    // a toast.
    ASSERT_TRUE(auth().thirdPlatformLogin(R"({"platform_type":51,"vossa_id":"x"})", [&](const std::string&) { called = true; }));
    ASSERT_TRUE(RunUntil([&] { return !bridge_.popMsgs.empty(); }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(console.Contains("verifyPlatform error:"));
}

TEST_P(FaultsTest, AServerSignedByAnotherCaIsRefused) {
    // Replaces the peer that SetUp started. The client goes on trusting the test CA alone, so this
    // server's certificate can't be verified.
    SetUpService(true);
    const size_t errors = loginErrors.size();
    auth().Login(2, "someone@example.com", kPw);
    ASSERT_TRUE(RunUntil([&] { return loginErrors.size() > errors && core::VossaHTTP::TaskCount() == 0; }));
    EXPECT_EQ(loginErrors.back().first, ErrorCode::RetErrNetException);
    // The service never saw the request: the handshake failed first.
    EXPECT_TRUE(peer_->Requests().empty());
}

// The service's "https only" holds for every hop: a login answered by a redirect to plain http
// fails, and the plain server, which would accept it, never sees the form.
TEST_P(FaultsTest, ARedirectToPlainHttpNeverCarriesTheForm) {
    // Answers any path with a successful login. If the client followed the redirect, the login
    // would succeed and show up in the list of logins.
    testsupport::NginxServer plain({root_, R"(location / { return 200 '{"ret":0,"nid":"1","token":"t"}'; })"});
    peer_->Control("/fault", {{"endpoint", "login"}, {"kind", "redirect"}, {"location", plain.BaseUrl() + "v1/login"}});
    const size_t errors = loginErrors.size();
    auth().Login(2, "someone@example.com", kPw);
    ASSERT_TRUE(RunUntil([&] { return loginErrors.size() > errors && core::VossaHTTP::TaskCount() == 0; }))
        << "the login did not fail";
    EXPECT_EQ(loginErrors.back().first, ErrorCode::RetErrNetException);
    EXPECT_TRUE(logins.empty());
    // No entry at all is allowed, so even a redirected request that had dropped the form would
    // fail here.
    EXPECT_EQ(plain.SettledAccessLog().size(), 0u) << "the form reached the plain-http server";
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultsTest, ::testing::Values(Road::Host, Road::Managed), RoadName);

}  // namespace
}  // namespace accounttest
