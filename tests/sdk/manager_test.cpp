// The SDK manager over the headless account client and recording providers: the login selection
// per type (host calls, provider calls, script entries), the e-mail bind input, the bind records it
// keeps, and what it never logs.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "account/AuthSystem.h"
#include "account/KeyChainForEngine.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Engine.h"
#include "support/ConsoleCapture.h"
#include "sdk/VossaSDKAdapter.h"
#include "ui/MsgBox.h"

namespace sdktest {
namespace {

using testsupport::ConsoleCapture;
using ::Vossa::EngineSDK::Core::AuthSystem;

// Adds a view of the host's recorded calls to the SDK scene. The tests drive the manager directly
// and compare what reached the providers, the host and the scripts.
class Manager : public SdkTest {
protected:
    // The host methods called since the last look, but the callbacks' registrations.
    std::vector<std::string> HostCalls() {
        std::vector<std::string> out;
        for (const auto& c : host::Activity::Current().Calls()) {
            std::string m = c.method;
            // A request is kept as its last path segment, so a first argument ending in /genguest
            // reads "httpRequest genguest". Without a slash rfind gives npos, which plus one is 0,
            // and the whole text is kept.
            if (m == "httpRequest") m += " " + c.args[0].AsString().substr(c.args[0].AsString().rfind('/') + 1);
            out.push_back(m);
        }
        // Reading empties the host's list, so the tests also call this just to discard what came
        // before the step they check.
        host::Activity::Current().ClearCalls();
        return out;
    }
};

// One manager goes through all rows, so each row first resets the key chain and the recorders. A
// row then states which of the three outlets the choice reached: a provider, the host or the
// scripts' login callback.
TEST_F(Manager, ChooseSDKSelectsByLoginTypeAndStartsItsLogin) {
    struct Record {
        int32_t type;
        const char* id;
        const char* token;
    };
    struct Case {
        const char* name;
        int32_t type;
        bool force;
        std::optional<Record> recent;  // the key chain's recent login before the choice
        std::vector<std::string> providers;
        std::vector<std::string> host;
        std::vector<std::string> got;  // the scripts' login callback
        bool guest;
    };
    // A stored login is resumed only if its type matches and its token is not empty; otherwise the
    // provider's Login is called. Facebook resumes with the stored id and token, while LINE
    // reports what GetProfile answers: line-old in the key chain becomes line-user with
    // line-fresh-token. The callback text joins kind, type, id, key, name and extra with bars, so
    // a closing "||" means the last two are empty.
    const Case cases[] = {
        {"nothing", 0, true, {}, {}, {}, {}, false},
        {"guest, forced", 1, true, {}, {}, {"getUUID", "httpRequest genguest"}, {}, true},
        {"guest, automatic without a record", 1, false, {}, {}, {}, {}, true},
        {"in-house account, forced: the login page", 2, true, {}, {}, {}, {}, false},
        {"Facebook without a record", 51, true, {}, {"Facebook.Login"}, {}, {}, false},
        {"Facebook with an empty token", 51, true, Record{51, "fb-1", ""}, {"Facebook.Login"}, {}, {}, false},
        {"Facebook resumed", 51, true, Record{51, "fb-1", "fb-token"}, {"Facebook.RefreshAccessToken"}, {},
         {"login|51|fb-1|fb-token||"}, false},
        {"Google always signs in afresh", 52, true, Record{52, "g-1", "g-token"}, {"Google.Login"}, {}, {}, false},
        {"Game Center is native", 53, true, Record{53, "gc-1", "gc-token"}, {"GameCenter.Login"}, {}, {}, false},
        {"Play Games selects nothing", 54, true, {}, {}, {}, {}, false},
        {"LINE resumed", 55, true, Record{55, "line-old", "line-token"}, {"Line.GetProfile"}, {}, {"login|55|line-user|line-fresh-token||"}, false},
        {"LINE of another type's record", 55, true, Record{51, "fb-1", "fb-token"}, {"Line.Login"}, {}, {}, false},
        {"Apple resumed", 56, true, Record{56, "a-1", "a-token"}, {"Apple.AutoLogin"}, {}, {}, false},
        {"Apple without a record", 56, true, {}, {"Apple.Login"}, {}, {}, false},
        {"beyond the types", 57, true, Record{51, "fb-1", "fb-token"}, {}, {}, {}, false},
    };
    // Requests then go out through the host activity, where HostCalls can see them.
    GameConfig::androidNativeHttp = true;
    mgr::SDKManager& sdk = Start();
    Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.recent) KeyChain().setRecentLoginAccount(c.recent->type, c.recent->id, c.recent->token, std::nullopt);
        else KeyChain().setRecentLoginAccount(0, "", "", std::nullopt);
        // Forgets any guest account, so the guest rows do not depend on what ran before them.
        KeyChain().clearAccount(1);
        ProviderCalls().clear();
        // The result is dropped on purpose: this and the take below start the row with empty
        // lists, after the key chain was written.
        HostCalls();
        Take("GOT");
        ConsoleCapture console;
        sdk.chooseSDK(c.type, c.force);
        EXPECT_EQ(ProviderCalls(), c.providers);
        EXPECT_EQ(HostCalls(), c.host);
        EXPECT_EQ(Take("GOT"), c.got);
        EXPECT_EQ(Take("CALLS"), std::vector<std::string>{});
        EXPECT_EQ(sdk.IsGuestLogin, c.guest);
        EXPECT_EQ(sdk.CurrentLoginSDKType(), c.type);
        // Types 1 and 2 are served by the in-house adapter. The other rows, 0 and 57 included,
        // must not leave it selected.
        EXPECT_EQ(sdk.sdk == static_cast<mgr::ISDKAdapter*>(sdk.VossaSDK()), c.type == 1 || c.type == 2);
        EXPECT_EQ(sdk.isClickEmailLogin, c.type == 2 && c.force);
        EXPECT_TRUE(console.Contains("LoginPlatformType ====================" + std::to_string(c.type)));
        if (c.type >= 51 && c.type <= 56) {
            // The outside adapter takes over the type for 54 too, although no provider stands
            // behind it.
            EXPECT_EQ(sdk.GlobalSDK()->CurrentSKDType(), c.type);
        }
        // The forced type 2 row sets this flag, and the rows after it expect false.
        sdk.isClickEmailLogin = false;
    }
}

// The records have a matching type and a token, so the manager tries to resume, and the recorders
// then refuse. The provider must be logged out and the scripts' login callback must hear nothing.
TEST_F(Manager, AFailedProviderResumeLogsOutOfThatProviderInsteadOfLoggingIn) {
    struct Case {
        int32_t type;
        std::vector<std::string> providers;
    };
    mgr::SDKManager& sdk = Start();
    Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");
    // These switches are static; SetUp puts them back before the next test.
    Facebook::refreshGivesToken = false;
    Line::profileFails = true;
    for (const Case& c : {Case{51, {"Facebook.RefreshAccessToken", "Facebook.Logout"}}, Case{55, {"Line.GetProfile", "Line.Logout"}}}) {
        KeyChain().setRecentLoginAccount(c.type, "id", "token", std::nullopt);
        ProviderCalls().clear();
        ConsoleCapture console;
        sdk.chooseSDK(c.type, true);
        EXPECT_EQ(ProviderCalls(), c.providers);
        EXPECT_EQ(Take("GOT"), std::vector<std::string>{});
        if (c.type == 55) {
            // The error text the provider hands over is appended to the log line as it came.
            EXPECT_TRUE(console.Contains(R"(Line Get Profile Error:{"code":401})"));
        }
    }
}

TEST_F(Manager, PlayGamesLeavesThePreviousProviderSelected) {
    mgr::SDKManager& sdk = Start();
    sdk.chooseSDK(52, true);
    mgr::GlobalSDKInterface* google = sdk.GlobalSDK()->CurrentSDK();
    ASSERT_NE(google, nullptr);
    sdk.chooseSDK(54, true);
    // The recorded type moves on to 54 while the provider pointer stays on Google, so the two can
    // disagree and the type alone does not tell which provider is held.
    EXPECT_EQ(sdk.GlobalSDK()->CurrentSDK(), google);
    EXPECT_EQ(sdk.GlobalSDK()->CurrentSKDType(), 54);
}

TEST_F(Manager, RelaysAreInPlaceBeforeAnySignInCanAnswer) {
    mgr::SDKManager& sdk = Start();
    Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");
    // An automatic login of the account client before the scripts chose a type.
    AuthSystem::OnLogin().Invoke("nid-1", "token-1");
    // Init alone connects the relay, and with no type chosen yet the login is reported with
    // platform type 0.
    EXPECT_EQ(Take("GOT"), std::vector<std::string>{"login|0|nid-1|token-1||"});
    EXPECT_EQ(sdk.sdk, static_cast<mgr::ISDKAdapter*>(sdk.VossaSDK()));
}

// The input is the address twice and the password twice, separated by bars. A refused input
// reaches the bind panel with a text and sends no request; an accepted one sends exactly one.
TEST_F(Manager, TheEmailBindInputIsCheckedInOrder) {
    struct Case {
        const char* name;
        std::string input;
        const char* failure;  // nullptr: the bind is sent
    };
    const std::string pw20(20, 'p'), pw21(21, 'p');
    // Where both pairs differ, the e-mail text wins, which fixes the order of those two checks.
    // The comparison is case-sensitive. Length is counted in characters, not bytes: pässw takes
    // six bytes in UTF-8 but is five characters and refused, while pässwö is six and passes. The
    // limits 6 and 20 are both allowed.
    const Case cases[] = {
        {"three parts", "a@b.com|a@b.com|secret1", "incomplete"},
        {"five parts", "a@b.com|a@b.com|secret1|secret1|x", "incomplete"},
        {"one part", "a@b.com", "incomplete"},
        {"e-mails differ first", "a@b.com|c@d.com|secret1|other12", "emails differ"},
        {"e-mails differ by case", "A@b.com|a@b.com|secret1|secret1", "emails differ"},
        {"passwords differ", "a@b.com|a@b.com|secret1|secret2", "passwords differ"},
        {"no dot after the at", "a@b|a@b|secret1|secret1", "bad email"},
        {"nothing before the at", "@b.com|@b.com|secret1|secret1", "bad email"},
        {"no word after the at", "a@.com|a@.com|secret1|secret1", "bad email"},
        {"five characters", "a@b.com|a@b.com|12345|12345", "password of 6 to 20"},
        {"five letters in more bytes", "a@b.com|a@b.com|pässw|pässw", "password of 6 to 20"},
        {"21 characters", "a@b.com|a@b.com|" + pw21 + "|" + pw21, "password of 6 to 20"},
        {"20 characters", "a@b.com|a@b.com|" + pw20 + "|" + pw20, nullptr},
        {"six letters in more bytes", "a@b.com|a@b.com|pässwö|pässwö", nullptr},
        {"parts are trimmed", "  a@b.com |a@b.com\t|  secret1|secret1  ", nullptr},
    };
    GameConfig::androidNativeHttp = true;
    mgr::SDKManager& sdk = Start();
    // The bind starts from a guest login, so a guest account is stored and made the current type.
    KeyChain().setAccount(1, "G_guest", "guest-pass", "G_guest");
    sdk.recordRecentLoginType(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostCalls();
        ConsoleCapture console;
        sdk.guestBindAccount(2, c.input);
        // The entrance is kept even if the input is then refused.
        EXPECT_EQ(sdk.GuestBindEntrance, 2);
        if (c.failure) {
            // A refusal calls the panel with type 0 and neither id nor token, hence the two nils;
            // the limits are filled into the password text.
            EXPECT_EQ(Take("CALLS"), std::vector<std::string>{std::string("bind 0 nil nil ") + c.failure});
            EXPECT_EQ(HostCalls(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Take("CALLS"), std::vector<std::string>{});
            EXPECT_EQ(HostCalls(), std::vector<std::string>{"httpRequest bindguestaccount"});
            // The stored address is the trimmed one; the accepted rows share it.
            EXPECT_EQ(sdk.bindEmail, "a@b.com");
        }
        // Looking for pässw also covers pässwö, which begins with it.
        for (const char* secret : {"secret1", "12345", "pässw"}) EXPECT_FALSE(console.Contains(secret)) << "the input is never logged";
    }
}

TEST_F(Manager, OnlyTheEntrancesWithAProviderStartABind) {
    mgr::SDKManager& sdk = Start();
    // Entrances are numbered apart from login types: Facebook is entrance 5 here but type 51 in
    // chooseSDK. Entrances 3 and 42 reach no provider, yet the number is still stored.
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {3, {}}, {5, {"Facebook.BindSignIn"}}, {6, {"Google.BindSignIn"}}, {8, {"Line.BindSignIn"}},
        {10, {"GameCenter.BindSignIn"}}, {11, {"Apple.BindSignIn"}}, {42, {}}};
    for (const auto& [entrance, providers] : cases) {
        ProviderCalls().clear();
        sdk.guestBindAccount(entrance, "");
        EXPECT_EQ(sdk.GuestBindEntrance, entrance);
        EXPECT_EQ(ProviderCalls(), providers) << entrance;
    }
}

TEST_F(Manager, AFailedBindDeletesOnlyARecordOfItsOwnType) {
    struct Case {
        const char* name;
        int32_t bindType;
        const char* key;
        bool deleted;
    };
    // The record under the key must have the type of the bind, and a guest record stays even if
    // the types agree, as in the third row.
    const Case cases[] = {
        {"the bind's own record", 51, "fb-1", true},
        {"a guest record under that key", 51, "G_guest", false},
        {"a guest record reported as a guest bind", 1, "G_guest", false},
        {"a record of another type", 52, "fb-1", false},
    };
    mgr::SDKManager& sdk = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are written anew for each row, because the first row deletes fb-1.
        KeyChain().setAccount(1, "G_guest", "guest-pass", "G_guest");
        KeyChain().setAccount(51, "fb-1", "fb-token", "Ann");
        sdk.setGuestBindAccountStatus(false, c.bindType, c.key, "");
        // The 2 does not narrow the lookup to e-mail accounts: the records found through it here
        // have types 51 and 1.
        EXPECT_EQ(KeyChain().getAccount(2, c.key) == nullptr, c.deleted);
        EXPECT_NE(KeyChain().getAccount(2, "G_guest"), nullptr) << "a guest's password exists nowhere else";
        EXPECT_FALSE(sdk.m_HaveBindGuestAccount);
    }
}

// The bind runs in three steps: guestBindAccount keeps the address and password, emailBindResult
// tells the panel, and setGuestBindAccountStatus writes the accounts. The last step depends on
// what the first one kept.
TEST_F(Manager, AnEmailBindSuccessWritesTheEmailAccountOnceAndForgetsThePassword) {
    mgr::SDKManager& sdk = Start();
    KeyChain().setAccount(1, "G_guest", "guest-pass", "G_guest");
    KeyChain().setRecentLoginAccount(1, "G_guest", "guest-pass", std::nullopt);
    Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");

    // Nothing under way: nothing is written, the recent login stays the guest's.
    sdk.setGuestBindAccountStatus(true, 2, "someone@b.com", "whatever");
    EXPECT_EQ(KeyChain().getAccount(2, "someone@b.com"), nullptr);
    EXPECT_EQ(KeyChain().getRecentLoginAccount()->OpenID, "G_guest");

    sdk.guestBindAccount(2, "mail@b.com|mail@b.com|CanaryPw1|CanaryPw1");
    ConsoleCapture console;
    sdk.emailBindResult("nid-9", "CanaryToken", std::nullopt);
    EXPECT_EQ(Take("CALLS"), std::vector<std::string>{"bind 2 nid-9 CanaryToken mail@b.com"});
    // The call passes the id and token of the answer, but the account is stored under the typed
    // address with the typed password as its key.
    sdk.setGuestBindAccountStatus(true, 2, "nid-9", "CanaryToken");
    const auto* email = KeyChain().getAccount(2, "mail@b.com");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->type, 2);
    EXPECT_EQ(email->KeyString, "CanaryPw1");
    EXPECT_EQ(email->ExtraString, "mail@b.com");
    const auto* guest = KeyChain().getAccount(1, "G_guest");
    // The guest record keeps its own key, G_guest, but now carries the new password and points to
    // the e-mail account.
    EXPECT_EQ(guest->KeyString, "CanaryPw1");
    EXPECT_EQ(guest->RealOpenId, "mail@b.com");
    EXPECT_EQ(KeyChain().getRecentLoginAccount()->OpenID, "mail@b.com");
    EXPECT_EQ(sdk.CurrentLoginSDKType(), 2);
    EXPECT_TRUE(sdk.bindEmailPwd.empty()) << "used once, then gone";
    EXPECT_FALSE(console.Contains("CanaryToken"));
    EXPECT_FALSE(console.Contains("CanaryPw1"));

    // A failed bind forgets the password too.
    sdk.guestBindAccount(2, "mail@b.com|mail@b.com|CanaryPw2|CanaryPw2");
    sdk.emailBindResult("", "", std::string("taken"));
    // Empty strings print as nothing, so three spaces stand in a row; a nil would have printed
    // "nil".
    EXPECT_EQ(Take("CALLS"), std::vector<std::string>{"bind 0   taken"});
    EXPECT_TRUE(sdk.bindEmailPwd.empty());
}

TEST_F(Manager, LogoutAndUserNamesFollowTheCurrentType) {
    mgr::SDKManager& sdk = Start();
    KeyChain().setAccount(2, "erin@b.com", "pw", "erin@b.com");
    mgr::Global_Line_SignIn::DisplayName = "Line Ann";
    mgr::Global_FacebookSDK::FacebookDisplayName.clear();
    // Type 1 takes its name from the script texts, type 2 from the key chain and 55 from the
    // provider's static name. Types 0 and 54, and Facebook with an empty name, fall back to the
    // fixed text.
    const std::pair<int32_t, const char*> names[] = {{0, "unknow name"}, {54, "unknow name"}, {1, "Tourist"},
                                                     {2, "erin@b.com"}, {55, "Line Ann"}, {51, "unknow name"}};
    for (const auto& [type, name] : names) {
        sdk.recordRecentLoginType(type);
        ConsoleCapture console;
        sdk.requestLoginInUserName();
        EXPECT_EQ(Take("CALLS"), std::vector<std::string>{std::string("name ") + name});
        EXPECT_TRUE(console.Contains("SDKManager.requestLoginInUserName, type:" + std::to_string(type) + " userName:" + name));
    }
    // The display names are static and outlive this test, so they are set again for whatever runs
    // next.
    mgr::Global_Line_SignIn::DisplayName.clear();
    mgr::Global_FacebookSDK::FacebookDisplayName = "Facebook No Name";

    // With a recent login stored, the check after Logout shows that the record is removed and not
    // merely absent from the start.
    KeyChain().setRecentLoginAccount(2, "erin@b.com", "pw", std::nullopt);
    sdk.chooseSDK(2, false);
    sdk.Logout();
    EXPECT_EQ(sdk.CurrentLoginSDKType(), 0);
    EXPECT_EQ(GameConfig::PlatformType, 0);
    EXPECT_EQ(KeyChain().getRecentLoginAccount(), nullptr);
    EXPECT_EQ(host::Activity::Current().CallsOf("logout").size(), 1u);
}

TEST_F(Manager, TheConfigurationTextIsAppliedButNeverLogged) {
    mgr::SDKManager& sdk = Start();
    ConsoleCapture console;
    sdk.OnReadFileBack(R"({"GameName": "CanaryGame"})");
    EXPECT_EQ(GameConfig::GameName, "CanaryGame");
    // The log names the file only; its content shows up in GameConfig.
    EXPECT_TRUE(console.Contains("OnReadFileBack: config.cfg"));
    EXPECT_FALSE(console.Contains("CanaryGame"));
}

TEST_F(Manager, AQuitThroughAnAdapterThatCannotQuitStillAsksAndEnds) {
    mgr::SDKManager& sdk = Start();
    sdk.chooseSDK(54, true);  // the outside adapter, no provider selected
    gm_->PressedQuit = true;
    sdk.quit();
    // The box may need a few frames to appear. The limit of three steps makes a missing box fail
    // the assertion below instead of looping forever.
    for (int i = 0; i < 3 && ui_->MsgBoxCount() == 0; ++i) engine::Engine::Step();
    ASSERT_EQ(ui_->MsgBoxCount(), 1);
    ui_->TopMsgBox()->GetComponent<Com::Vossa::Framework::MsgBox>()->OnCancel();
    // Cancelling must clear the flag set above and leave the engine running.
    EXPECT_FALSE(gm_->PressedQuit);
    EXPECT_FALSE(engine::Engine::HasQuit());
}

}  // namespace
}  // namespace sdktest
