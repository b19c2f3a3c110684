// The outside sign-in providers over their SDK stand-ins, driven as the scripts drive them (the SDK
// manager's login selection): per provider, what each scripted SDK answer leaves behind: the
// toasts, the account client's busy count, the key chain's record and the login the scripts hear.
#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "account/AccountSecrets.h"
#include "account/VossaHTTP.h"
#include "core/Port.h"
#include "core/Presentation.h"
#include "platform/engine/Engine.h"
#include "platform/sdks/CustomerService.h"
#include "platform/sdks/SignInSdks.h"
#include "sdk/Global_Facebook_Reporter.h"
#include "sdk/Global_GoogleGameServices.h"
#include "sdk/SignInProviders.h"
#include "sdk/SignInScript.h"
#include "account/Localize.h"
#include "support/ConsoleCapture.h"

namespace sdktest {
namespace {

using sdks::Answer;
using testsupport::ConsoleCapture;
using sdks::Outcome;
using ::Vossa::EngineSDK::Core::VossaHTTP;

// The arguments are positional, so a failure has to pass three empty strings before its error
// text: O(Answer::Error, "", "", "", "net down", 7) gives error "net down" and code 7. Fields
// without a parameter, such as givenName, state, bareFault and appleId, keep their defaults until
// a test sets them on the result.
Outcome O(Answer answer, std::string id = {}, std::string token = {}, std::string name = {}, std::string error = {}, int32_t code = 0) {
    Outcome o;
    o.answer = answer;
    o.userId = std::move(id);
    o.token = std::move(token);
    o.name = std::move(name);
    o.error = std::move(error);
    o.code = code;
    return o;
}

// Only the toast text is kept, in the order shown; PopMsg's second argument is dropped and the
// other calls do nothing, so the cases can't notice a change in loading or control handling.
struct Toasts final : Com::Vossa::Framework::IPresentation {
    void PopMsg(const std::string& text, int32_t) override { texts.push_back(text); }
    void ShowLoading(float) override {}
    void HideLoading() override {}
    void DisableControl() override {}
    void EnableControl() override {}
    float Scaling() const override { return 1.0f; }
    std::vector<std::string> texts;
};

// The wait comes first so that no Google worker is still running while the state it uses is
// cleared.
void ResetStandIns() {
    sdks::GoogleSignIn::WaitForWorkers();
    sdks::Facebook::Reset();
    sdks::GoogleSignIn::Reset();
    sdks::Line::Reset();
    sdks::AppleAuth::Reset();
}

// Two numberings run through these tests. chooseSDK and the key chain use the account types 51
// Facebook, 52 Google, 53 Game Center, 55 LINE and 56 Apple, while guestBindAccount takes the
// entrances 5, 6, 10, 8 and 11 for the same providers. Mixing them up would drive another provider
// than the case names.
class Providers : public SdkTest {
protected:
    // Each text is distinct, so a toast shows which key produced it. Those ending in a colon are
    // prefixes to which the provider adds a detail, as in "fb failed:" + "boom". The PlayGames
    // functions append to PG, and tostring turns an absent message into "nil".
    static constexpr const char* kProviderTexts = R"LUA(
GlobalString.login_facebook_login_failed = "fb failed:"
GlobalString.login_facebook_failed_change_password = "fb change password"
GlobalString.login_facebook_login_cancelled = "fb cancelled"
GlobalString.login_facebook_login_success = "fb ok"
GlobalString.share_facebook_failed = "share failed:"
GlobalString.share_facebook_cancelled = "share cancelled"
GlobalString.share_facebook_success = "share ok"
GlobalString.login_facebook_get_userinfo_failed = "fb info failed:"
GlobalString.login_facebook_login_empty_response = "fb empty"
GlobalString.login_google_error = "google error:"
GlobalString.login_google_cancelled = "google cancelled"
GlobalString.login_apple_signin_not_supported = "apple unsupported"
GlobalString.login_apple_signin_tips_cancel = "apple cancelled"
GlobalString.login_apple_signin_tips_error = "apple error:"
PG = {}
PlayGames = {
  login = function(ok, msg) PG[#PG + 1] = "login " .. tostring(ok) .. " " .. tostring(msg) end,
  logout = function(ok, msg) PG[#PG + 1] = "logout " .. tostring(ok) .. " " .. tostring(msg) end,
}
)LUA";

    void SetUp() override {
        SdkTest::SetUp();
        mgr::GlobalProviders::Install({});
        ResetStandIns();
        Com::Vossa::Framework::Presentation::Install(&toasts_);
        Host().DoString(kProviderTexts);
        // The count is static and can only be moved by a difference, so its own negative brings it
        // to zero: a leftover 2 gets -2 added. Without this, the checks for 0 would depend on the
        // test that ran before.
        VossaHTTP::ModifyTaskCount(-VossaHTTP::TaskCount());
        // Both flags are static and outlive a test; one left set would let the next sign-in result
        // be taken for a bind instead of a login.
        mgr::Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind = false;
        mgr::Global_GameCenterSDK::isGameCenterBind = false;
        if (gm_) gm_->forceLog = true;  // the frames below keep full logging on
    }
    // Presentation holds a plain pointer to toasts_, a member of this fixture, so it has to be
    // taken out before the fixture is destroyed.
    void TearDown() override {
        ResetStandIns();
        Com::Vossa::Framework::Presentation::Install(nullptr);
        SdkTest::TearDown();
    }

    // Leaves the manager started, its login hook recording into GOT and the start-up answers
    // delivered. A test that has to act before the Facebook SDK has initialised must call Start
    // itself, since the Settle here would already let that answer in.
    mgr::SDKManager& StartProviders() {
        mgr::SDKManager& sdk = Start();
        Host().DoString(R"(SDK.onLogin = RecordLogin("login"))");
        Settle();  // the social SDK's initialisation answers
        return sdk;
    }
    // Lets every answer arrive: the Google workers end, their hand-over and the SDKs' later frames run.
    void Settle() {
        // One round is not enough, because an answer can start another request: a Facebook login
        // leads to the name lookup, an Apple credential check to a login. In each round the
        // workers end before the frame runs, so that the frame finds their results. A longer chain
        // of requests would need more rounds.
        for (int i = 0; i < 4; ++i) {
            sdks::GoogleSignIn::WaitForWorkers();
            engine::Engine::Step();
        }
    }
    // The newest account record of a type: "id|token|name", or "" when none.
    std::string Stored(int32_t type) {
        // A record without a name still gives its two bars, as "id|token|", so an empty string can
        // only mean that there is no record.
        const auto* r = KeyChain().getRecentUsedAccount(type);
        return r ? r->OpenID + "|" + r->KeyString + "|" + r->ExtraString.value_or("") : "";
    }
    // The recent login is kept apart from the accounts by type, so it is overwritten as well. If
    // it stayed, the next chooseSDK could run as an automatic login instead of a fresh one.
    void Forget() {
        for (int32_t type : {51, 52, 53, 55, 56}) KeyChain().clearAccount(type);
        KeyChain().setRecentLoginAccount(0, "", "", std::nullopt);
    }
    // Reading also empties the list, so each check sees only the toasts since the previous take.
    std::vector<std::string> TakeToasts() { return std::exchange(toasts_.texts, {}); }

    // The script holds pairs of operation and answer, queued in the order given. An empty stored
    // means no record of the type may remain, and an empty got means the scripts must hear of no
    // login.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Outcome>> script;
        std::vector<std::string> toasts;
        std::string stored;
        std::vector<std::string> got;
    };
    // Each case from an empty key chain: a login of the type, then every answer.
    void RunLogins(int32_t type, sdks::OutcomeScript& script, const std::vector<Case>& cases) {
        // One manager serves all cases of the table, so whatever it or a provider keeps outside
        // the key chain carries over from case to case. Some tests use that and check the display
        // name after the run.
        mgr::SDKManager& sdk = StartProviders();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Forget();
            TakeToasts();
            Take("GOT");
            for (const auto& [op, o] : c.script) script.Push(op, o);
            sdk.chooseSDK(type, true);
            Settle();
            EXPECT_EQ(TakeToasts(), c.toasts);
            EXPECT_EQ(VossaHTTP::TaskCount(), 0) << "every raise of the busy count was dropped";
            EXPECT_EQ(Stored(type), c.stored);
            EXPECT_EQ(Take("GOT"), c.got);
            // Answers that the case did not use would otherwise be met first by the next one.
            script.Clear();
        }
    }

    Toasts toasts_;
};

// A Facebook login takes two steps, the login itself and then the lookup of the name. "fb ok"
// belongs to the first, so a failed lookup shows two toasts yet leaves no record and no login. On
// success the name goes into the record, while the name field of the login the scripts hear stays
// empty.
TEST_F(Providers, FacebookLoginOutcomes) {
    // For this network error the toast is a fixed text with nothing added, unlike "boom", which is
    // appended to the general failure text.
    const std::string tigon = "net: CONNECTION_FAILURE: TigonError(3) while connecting";
    // The lookup's toast is put together from three parts: "fb info failed:" from the texts,
    // "Error Response:" from the provider and "nope" from the SDK.
    RunLogins(51, sdks::Facebook::Script(),
              {
                  {"success", {{"login", O(Answer::Success, "fb-7", "fb-tok-7")}, {"graph", O(Answer::Success, "", "", "Ann")}},
                   {"fb ok"}, "fb-7|fb-tok-7|Ann", {"login|51|fb-7|fb-tok-7||"}},
                  {"cancelled", {{"login", O(Answer::Cancel)}}, {"fb cancelled"}, "", {}},
                  {"error", {{"login", O(Answer::Error, "", "", "", "boom")}}, {"fb failed:boom"}, "", {}},
                  {"the password error has its own text", {{"login", O(Answer::Error, "", "", "", tigon)}}, {"fb change password"}, "", {}},
                  {"empty answer", {{"login", O(Answer::Empty)}}, {"fb empty"}, "", {}},
                  {"the name lookup gives no name",
                   {{"login", O(Answer::Success, "fb-8", "fb-tok-8")}, {"graph", O(Answer::Success)}},
                   {"fb ok", "fb info failed:Have no name!"}, "", {}},
                  {"the name lookup fails",
                   {{"login", O(Answer::Success, "fb-9", "fb-tok-9")}, {"graph", O(Answer::Error, "", "", "", "nope")}},
                   {"fb ok", "fb info failed:Error Response:nope"}, "", {}},
                  {"the name lookup has no result",
                   {{"login", O(Answer::Success, "fb-9", "fb-tok-9")}, {"graph", O(Answer::Null)}},
                   {"fb ok", "fb info failed: Result is null!"}, "", {}},
                  {"the name lookup is cancelled",
                   {{"login", O(Answer::Success, "fb-9", "fb-tok-9")}, {"graph", O(Answer::Cancel)}},
                   {"fb ok", "fb info failed:Cancelled Response!"}, "", {}},
                  {"the name lookup answers empty",
                   {{"login", O(Answer::Success, "fb-9", "fb-tok-9")}, {"graph", O(Answer::Empty)}},
                   {"fb ok", "fb info failed:Empty Response!"}, "", {}},
              });
    // The success is the first case, so this also shows that the cancelled and failed logins after
    // it leave the display name alone.
    EXPECT_EQ(mgr::Global_FacebookSDK::FacebookDisplayName, "Ann");
}

TEST_F(Providers, GoogleLoginOutcomes) {
    // A bare fault is an error that is not a sign-in failure of the Google SDK. Its toast carries
    // the exception's type name before the message, where a sign-in failure shows the message
    // alone and leaves out its code, 7 in the table.
    Outcome bare = O(Answer::Error, "", "", "", "odd");
    bare.bareFault = true;
    // The full name and the given name differ on purpose: "Gina" has to reach the record and the
    // login, so using givenName by mistake would show as "G".
    Outcome full = O(Answer::Success, "g-1", "g-id-1", "Gina");
    full.givenName = "G";
    RunLogins(52, sdks::GoogleSignIn::Script(),
              {
                  {"success", {{"signin", full}}, {}, "g-1|g-id-1|Gina", {"login|52|g-1|g-id-1|Gina|"}},
                  {"cancelled", {{"signin", O(Answer::Cancel)}}, {"google cancelled"}, "", {}},
                  {"a sign-in failure", {{"signin", O(Answer::Error, "", "", "", "net down", 7)}}, {"google error:net down"}, "", {}},
                  {"an unexpected fault", {{"signin", bare}}, {"google error:System.AggregateException: odd"}, "", {}},
              });
    EXPECT_EQ(mgr::Global_Google_SignIn_Config::GoogleDisplayName, "Gina");
    // The newest call is checked, and the assertion guards back(), which is undefined on an empty
    // vector.
    const auto configs = sdks::GoogleSignIn::Record().CallsOf("setDefaultConfiguration");
    ASSERT_FALSE(configs.empty());
    EXPECT_EQ(configs.back().args[1], "idToken");
    EXPECT_EQ(configs.back().args[2], "") << "the game sign-in is off";
}

// The end of a Google sign-in travels from a worker thread to the main thread by way of engine
// frames. Until a frame runs, neither the key chain nor the scripts may change, and an end that
// belongs to a superseded sign-in has to be discarded.
TEST_F(Providers, GoogleSignInEndsOnAWorkerAndIsHandedToTheMainThread) {
    mgr::SDKManager& sdk = StartProviders();
    // How the two workers interleave varies from run to run, so the race is repeated. The id
    // differs in each round, which keeps a result of the previous round from passing for the
    // current one.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string id = "g-" + std::to_string(round);
        // Two sign-ins back to back: only the newer one's end counts.
        sdks::GoogleSignIn::Script().Push("signin", O(Answer::Success, "g-old", "t-old", "Old"));
        sdks::GoogleSignIn::Script().Push("signin", O(Answer::Success, id, "t-" + id, "New"));
        sdk.chooseSDK(52, true);
        sdk.chooseSDK(52, true);
        // This wait stands alone, without Settle, because Settle would also run frames and hide
        // whether anything had happened on the worker thread.
        sdks::GoogleSignIn::WaitForWorkers();
        // Both tasks have ended on their workers; nothing of it has run yet.
        EXPECT_EQ(Take("GOT"), std::vector<std::string>{});
        // Comparing one character past the id takes in the bar, so "g-1" can't match a record of
        // "g-10". In round 1 the store still holds "g-0|t-g-0|New", whose first four characters
        // are "g-0|" and not "g-1|".
        EXPECT_NE(Stored(52).substr(0, id.size() + 1), id + "|");
        engine::Engine::Step();
        engine::Engine::Step();
        // Exactly one login is expected for two sign-ins; in round 0 it is
        // "login|52|g-0|t-g-0|New|", and "g-old" must not appear before or after it.
        EXPECT_EQ(Take("GOT"), std::vector<std::string>{"login|52|" + id + "|t-" + id + "|New|"});
        EXPECT_EQ(Stored(52), id + "|t-" + id + "|New");
    }
}

// LINE's own error text is shown as it comes, with no prefix, and the text for a cancelled login
// is not among those the fixture defines.
TEST_F(Providers, LineLoginOutcomes) {
    RunLogins(55, sdks::Line::Script(),
              {
                  {"success", {{"login", O(Answer::Success, "l-1", "l-tok-1", "Lee")}}, {}, "l-1|l-tok-1|Lee", {"login|55|l-1|l-tok-1|Lee|"}},
                  {"error", {{"login", O(Answer::Error, "", "", "", "denied")}}, {"denied"}, "", {}},
                  {"cancelled", {{"login", O(Answer::Cancel)}}, {"User cancelled"}, "", {}},
              });
    // The scopes and their order are part of the request, so a change to either fails here.
    const auto logins = sdks::Line::Record().CallsOf("login");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back().args, (std::vector<std::string>{"profile", "openid"}));
}

TEST_F(Providers, AppleLoginOutcomes) {
    sdks::AppleAuth::SetSupported(true);
    // Apple errors are reported by code: 1000 becomes "apple error:1000". A credential of another
    // kind ends without toast, record or login, but the busy count must still return to zero,
    // which RunLogins checks.
    RunLogins(56, sdks::AppleAuth::Script(),
              {
                  {"first authorisation", {{"login", O(Answer::Success, "a-1", "a-tok-1", "Ann Apple")}}, {}, "a-1|a-tok-1|Ann Apple",
                   {"login|56|a-1|a-tok-1|Ann Apple|"}},
                  {"cancelled", {{"login", O(Answer::Cancel)}}, {"apple cancelled"}, "", {}},
                  {"error", {{"login", O(Answer::Error, "", "", "", "", 1000)}}, {"apple error:1000"}, "", {}},
                  {"not an Apple ID credential", {{"login", [] {
                       // Id, token and name are all filled in, so the appleId flag is the only
                       // reason left for the result to be ignored.
                       Outcome o = O(Answer::Success, "a-2", "a-tok-2", "Bo");
                       o.appleId = false;
                       return o;
                   }()}},
                   {}, "", {}},
              });
}

// With a stored account the provider first asks for the credential's state. An authorised one goes
// on to the quick login, a revoked one to the standard login, and another state ends the attempt
// there.
TEST_F(Providers, AppleWithAStoredAccountChecksItsCredentialFirst) {
    // This hides the fixture's Case, as each row also needs the answer to the state check; then
    // holds the answers to whatever request follows it.
    struct Case {
        const char* name;
        Outcome state;
        std::vector<std::pair<std::string, Outcome>> then;
        std::vector<std::string> toasts;
        std::string stored;
        std::vector<std::string> got;
    };
    // Only states other than authorised are set by hand; the authorised cases rely on the default
    // state of an Outcome.
    Outcome revoked = O(Answer::Success);
    revoked.state = "revoked";
    Outcome transferred = O(Answer::Success);
    transferred.state = "transferred";
    // What happens to the old record depends on how the attempt ends. Success replaces the token
    // but keeps "Ann" when Apple sends an empty name, a cancel leaves the record as it was, and an
    // error removes it, whether it comes from the check (5) or from the quick login (3). The
    // transferred state changes nothing and shows nothing.
    const Case cases[] = {
        {"authorised, Apple no longer sends the name", O(Answer::Success), {{"quick", O(Answer::Success, "a-1", "a-tok-2", "")}}, {},
         "a-1|a-tok-2|Ann", {"login|56|a-1|a-tok-2|Ann|"}},
        {"authorised, the quick login is cancelled", O(Answer::Success), {{"quick", O(Answer::Cancel)}}, {"apple cancelled"},
         "a-1|a-tok-1|Ann", {}},
        {"authorised, the quick login fails", O(Answer::Success), {{"quick", O(Answer::Error, "", "", "", "", 3)}}, {"apple error:3"}, "", {}},
        {"revoked: a standard login", revoked, {{"login", O(Answer::Success, "a-9", "a-tok-9", "Nia")}}, {}, "a-9|a-tok-9|Nia",
         {"login|56|a-9|a-tok-9|Nia|"}},
        {"the check fails", O(Answer::Error, "", "", "", "", 5), {}, {"apple error:5"}, "", {}},
        {"another state", transferred, {}, {}, "a-1|a-tok-1|Ann", {}},
    };
    sdks::AppleAuth::SetSupported(true);
    mgr::SDKManager& sdk = StartProviders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        // Forget has just emptied the recent login too, so only the stored account, not an
        // automatic login, can lead to the credential check.
        KeyChain().setAccount(56, "a-1", "a-tok-1", std::string("Ann"));
        TakeToasts();
        sdks::AppleAuth::Script().Push("state", c.state);
        for (const auto& [op, o] : c.then) sdks::AppleAuth::Script().Push(op, o);
        sdk.chooseSDK(56, true);
        Settle();
        EXPECT_EQ(TakeToasts(), c.toasts);
        EXPECT_EQ(VossaHTTP::TaskCount(), 0);
        EXPECT_EQ(Stored(56), c.stored);
        EXPECT_EQ(Take("GOT"), c.got);
        sdks::AppleAuth::Script().Clear();
    }
}

// Support is left as the reset sets it, off. The same refusal is met on three ways in: a login the
// player chose, an automatic login from the recent record, and a bind.
TEST_F(Providers, AppleOnAnAndroidDeviceIsNotSupported) {
    mgr::SDKManager& sdk = StartProviders();
    KeyChain().setAccount(56, "a-1", "a-tok-1", std::string("Ann"));
    sdk.chooseSDK(56, true);
    Settle();
    EXPECT_EQ(TakeToasts(), std::vector<std::string>{"apple unsupported"});
    // The automatic login of an unsupported platform logs out, keeping the account records.
    KeyChain().setRecentLoginAccount(56, "a-1", "a-tok-1", std::string("Ann"));
    sdk.chooseSDK(56, true);
    Settle();
    // Only the recent login goes, so the automatic attempt is not repeated, while the account
    // itself can still be used.
    EXPECT_EQ(KeyChain().getRecentLoginAccount(), nullptr);
    EXPECT_EQ(Stored(56), "a-1|a-tok-1|Ann");
    EXPECT_TRUE(sdks::AppleAuth::Record().Calls().empty()) << "the service is never asked";
    // A bind has to be answered even when the provider can't start, here with result 0 and the
    // text the toast would show. The three spaces are part of the comparison.
    sdk.guestBindAccount(11, "");
    EXPECT_EQ(Take("CALLS"), std::vector<std::string>{"bind 0   apple unsupported"});
}

TEST_F(Providers, FacebookShortcutAnswersWithTheSdksCurrentToken) {
    mgr::SDKManager& sdk = StartProviders();
    sdks::Facebook::Script().Push("login", O(Answer::Success, "fb-1", "fb-first"));
    sdk.chooseSDK(51, true);
    Settle();
    ASSERT_EQ(Take("GOT"), std::vector<std::string>{"login|51|fb-1|fb-first||"});
    // The SDK refreshes its token; the stored record still holds the first one.
    sdks::Facebook::Script().Push("refresh", O(Answer::Success, "fb-1", "fb-second"));
    sdks::Facebook::RefreshCurrentAccessToken(nullptr);
    Settle();
    // The account record of type 51 stays, and only the recent login is cleared, so the next
    // choice is a fresh one that can still find the stored account.
    KeyChain().setRecentLoginAccount(0, "", "", std::nullopt);
    // The count is taken before the second login and compared afterwards, so the first login's
    // screen is not held against the shortcut.
    const size_t logins = sdks::Facebook::Record().CallsOf("logInWithReadPermissions").size();
    sdk.chooseSDK(51, true);
    Settle();
    EXPECT_EQ(Take("GOT"), std::vector<std::string>{"login|51|fb-1|fb-second||"});
    EXPECT_EQ(sdks::Facebook::Record().CallsOf("logInWithReadPermissions").size(), logins) << "no login screen";
    EXPECT_TRUE(sdks::Facebook::Record().CallsOf("api").size() == 1) << "no second name lookup";
    // The toasts have not been taken since the start, so this single "fb ok" is the first login's
    // and the shortcut shows none.
    EXPECT_EQ(TakeToasts(), std::vector<std::string>{"fb ok"});
}

// Two Facebook accounts are stored, though only "fb-b" is the one logged in, to show that logout
// clears the type and not just the current account. The Google record must survive.
TEST_F(Providers, FacebookLogoutRemovesEveryFacebookRecord) {
    mgr::SDKManager& sdk = StartProviders();
    KeyChain().setAccount(51, "fb-a", "t-a", std::string("A"));
    KeyChain().setAccount(51, "fb-b", "t-b", std::string("B"));
    KeyChain().setAccount(52, "g-a", "t-g", std::string("G"));
    KeyChain().setRecentLoginAccount(51, "fb-b", "t-b", std::string("B"));
    sdk.chooseSDK(51, true);
    Settle();
    // No Settle follows, so the records have to be gone by the time Logout returns; LINE's logout,
    // in contrast, waits for the SDK's answer.
    sdk.Logout();
    EXPECT_EQ(Stored(51), "");
    EXPECT_EQ(Stored(52), "g-a|t-g|G");
    EXPECT_EQ(KeyChain().getRecentLoginAccount(), nullptr);
    EXPECT_FALSE(sdks::Facebook::IsLoggedIn());
}

// A bind or login that gets no answer has raised the busy count and may have set a bind flag. The
// next login has to undo both, or the count would stay above zero and the login's result would be
// treated as a bind.
TEST_F(Providers, ASignInThatNeverAnswersLeavesNeitherTheBusyCountNorABindFlag) {
    mgr::SDKManager& sdk = StartProviders();
    struct Case {
        const char* name;
        std::function<void()> strand;  // a sign-in the SDK never answers
        int32_t type;
        sdks::OutcomeScript* script;
        std::string op;
    };
    // Game Center has no script because its result comes from the host through OnLoginBack; the
    // null pointer tells the loop to queue nothing.
    const Case cases[] = {
        {"Facebook bind", [&] { sdk.guestBindAccount(5, ""); }, 51, &sdks::Facebook::Script(), "login"},
        {"Facebook login", [&] { sdk.chooseSDK(51, true); }, 51, &sdks::Facebook::Script(), "login"},
        {"Google bind", [&] { sdk.guestBindAccount(6, ""); }, 52, &sdks::GoogleSignIn::Script(), "signin"},
        {"Game Center bind", [&] { sdk.guestBindAccount(10, ""); }, 53, nullptr, ""},
        {"LINE bind", [&] { sdk.guestBindAccount(8, ""); }, 55, &sdks::Line::Script(), "login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        if (c.script) c.script->Push(c.op, O(Answer::Never));
        c.strand();
        Settle();
        // The player gives up and logs in anew; that login answers.
        sdk.chooseSDK(c.type, true);
        Settle();
        EXPECT_FALSE(mgr::Global_Google_SignIn_Config::IsGoogleSignInWithGuestBind);
        EXPECT_FALSE(mgr::Global_GameCenterSDK::isGameCenterBind);
        if (c.type == 53) {
            // Game Center's login is the host's: its result arrives as a native login, not a bind.
            sdk.OnLoginBack(R"({"openId":"gc-1","token":"gc-tok","msg":"GameCenterVerify"})");
        }
        const std::vector<std::string> got = Take("GOT");
        // An assertion, since got[0] is read next and a second login would mean that the stranded
        // attempt had also been reported.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].substr(0, 9), "login|" + std::to_string(c.type) + "|");
        EXPECT_EQ(VossaHTTP::TaskCount(), 0);
        Take("CALLS");
        TakeToasts();
    }
    // A native Google result after a bind sign-in that never answered is a login too.
    sdks::GoogleSignIn::Script().Push("signin", O(Answer::Never));
    sdk.guestBindAccount(6, "");
    sdk.chooseSDK(52, true);
    Settle();
    // Drops the login that chooseSDK has just completed, so that the check below sees the native
    // result alone.
    Take("GOT");
    sdk.OnLoginBack(R"({"openId":"g-n","token":"g-ntok","msg":"GoogleSignIn"})");
    EXPECT_EQ(Take("GOT"), std::vector<std::string>{"login|52|g-n|g-ntok||"});
    EXPECT_EQ(Take("CALLS"), std::vector<std::string>{});
}

// A bind that fails at the sign-in must answer the scripts once, with 0 and a message, and must
// not go on to send the bind request.
TEST_F(Providers, AFailedOrCancelledBindSignInReportsZeroAndSendsNoBind) {
    struct Case {
        const char* name;
        int32_t entrance;
        std::function<void()> script;
        std::string call;
    };
    // It is still null while the table is built. The lambdas that use it capture the variable by
    // reference and run after StartProviders has set it; a capture by value would keep the null.
    mgr::SDKManager* sdk = nullptr;
    // The message is mostly the text a login would show as a toast, but not for an empty Facebook
    // answer: a login shows "fb empty", a bind reports "Empty Response!".
    const Case cases[] = {
        {"Facebook cancelled", 5, [] { sdks::Facebook::Script().Push("login", O(Answer::Cancel)); }, "bind 0   fb cancelled"},
        {"Facebook error", 5, [] { sdks::Facebook::Script().Push("login", O(Answer::Error, "", "", "", "x")); }, "bind 0   fb failed:x"},
        {"Facebook empty", 5, [] { sdks::Facebook::Script().Push("login", O(Answer::Empty)); }, "bind 0   Empty Response!"},
        {"Facebook without a name", 5, [] {
             sdks::Facebook::Script().Push("login", O(Answer::Success, "fb-1", "t"));
             sdks::Facebook::Script().Push("graph", O(Answer::Success));
         },
         "bind 0   fb info failed:Have no name!"},
        {"Google cancelled", 6, [] { sdks::GoogleSignIn::Script().Push("signin", O(Answer::Cancel)); }, "bind 0   google cancelled"},
        {"Google error", 6, [] { sdks::GoogleSignIn::Script().Push("signin", O(Answer::Error, "", "", "", "down", 8)); },
         "bind 0   google error:down"},
        {"Google native result without a token", 6, [&] {
             // The SDK's silence keeps the bind open, so the native result without a token is what
             // ends it. The id that did arrive is added to the message, giving "openID:g-1".
             sdks::GoogleSignIn::Script().Push("signin", O(Answer::Never));
             sdk->guestBindAccount(6, "");
             sdk->OnLoginBack(R"({"openId":"g-1","token":null})");
         },
         "bind 0   id or token is null:openID:g-1"},
        {"Game Center without an id", 10, [&] {
             // With no openId in the answer, nothing follows "openID:" in the message.
             sdk->guestBindAccount(10, "");
             sdk->OnLoginBack(R"({"token":"gc-t"})");
         },
         "bind 0   id or token is null:openID:"},
        {"LINE error", 8, [] { sdks::Line::Script().Push("login", O(Answer::Error, "", "", "", "no")); }, "bind 0   no"},
        {"Apple cancelled", 11, [] { sdks::AppleAuth::Script().Push("login", O(Answer::Cancel)); }, "bind 0   apple cancelled"},
        {"Apple error", 11, [] { sdks::AppleAuth::Script().Push("login", O(Answer::Error, "", "", "", "", 4)); }, "bind 0   apple error:4"},
    };
    sdks::AppleAuth::SetSupported(true);
    // This sends requests through the host, where a bind would be recorded as httpRequest; the
    // check for no such call below depends on it.
    GameConfig::androidNativeHttp = true;  // a bind would be a host call
    sdk = &StartProviders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Host calls pile up across the start and the earlier cases, so they are cleared before
        // each one.
        host::Activity::Current().ClearCalls();
        c.script();
        // Some scripts start their bind themselves because a native result has to follow it. They
        // are recognised by entrance 10 or by "native" in the case's name, so the name is more
        // than a label here: renaming that Google case would start a second bind.
        if (c.entrance != 10 && std::string(c.name).find("native") == std::string::npos) sdk->guestBindAccount(c.entrance, "");
        Settle();
        EXPECT_EQ(Take("CALLS"), std::vector<std::string>{c.call});
        EXPECT_TRUE(host::Activity::Current().CallsOf("httpRequest").empty()) << "no bind was sent";
        EXPECT_EQ(VossaHTTP::TaskCount(), 0);
        TakeToasts();
        for (auto* s : {&sdks::Facebook::Script(), &sdks::GoogleSignIn::Script(), &sdks::Line::Script(), &sdks::AppleAuth::Script()}) s->Clear();
    }
}

TEST_F(Providers, LineLogoutClearsTheRecordsEvenWhenLineFails) {
    struct Case {
        const char* name;
        Outcome logout;
        bool logged;
    };
    mgr::SDKManager& sdk = StartProviders();
    for (const Case& c : {Case{"confirmed", O(Answer::Success), false}, Case{"failed", O(Answer::Error, "", "", "", "offline"), true}}) {
        SCOPED_TRACE(c.name);
        KeyChain().setAccount(55, "l-1", "l-t", std::string("Lee"));
        KeyChain().setRecentLoginAccount(55, "l-1", "l-t", std::string("Lee"));
        // With a recent login stored, chooseSDK logs in automatically and asks LINE for the
        // profile. The answer carries the token "l-t2", yet the record is expected to keep "l-t".
        sdks::Line::Script().Push("profile", O(Answer::Success, "l-1", "l-t2", "Lee"));
        sdk.chooseSDK(55, true);
        Settle();
        Take("GOT");
        // Created after the login and anew for each case, so it holds only what the logout prints.
        ConsoleCapture console;
        sdks::Line::Script().Push("logout", c.logout);
        sdk.Logout();
        EXPECT_EQ(Stored(55), "l-1|l-t|Lee") << "only once LINE has answered";
        Settle();
        // A refused logout must clear the records just like a confirmed one, or the player could
        // not leave the account while LINE is unreachable; the failure shows only in the log.
        EXPECT_EQ(Stored(55), "");
        EXPECT_EQ(KeyChain().getRecentLoginAccount(), nullptr);
        EXPECT_EQ(console.Contains("Line Logout error:offline"), c.logged) << testing::PrintToString(console.Texts());
    }
}

TEST_F(Providers, GameCenterErrorsAndLogout) {
    struct Case {
        const char* error;
        bool bind;
        std::vector<std::string> toasts;
    };
    // Codes -999, 2 and -998 each have a text of their own, 17 has none and stays silent, and the
    // last case has no code at all. The silent 17 still logs the player out.
    const Case cases[] = {
        {R"({"gameCenterVerifyCode":"-999"})", false, {"Game center not logined."}},
        {R"({"gameCenterVerifyCode":"2"})", false, {::Localize::login_gamecanter_cancelled()}},
        {R"({"gameCenterVerifyCode":"-998"})", false, {::Localize::login_gamecanter_setting()}},
        {R"({"gameCenterVerifyCode":"17"})", false, {}},
        {R"({"other":1})", true, {}},
    };
    mgr::SDKManager& sdk = StartProviders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The choice comes before the records are written, so they are in place when the error
        // arrives and their removal can be put down to it.
        sdk.chooseSDK(53, true);
        KeyChain().setAccount(53, "gc-1", "gc-t", std::string("G"));
        KeyChain().setAccount(55, "l-1", "l-t", std::string("L"));
        if (c.bind) sdk.guestBindAccount(10, "");
        // Drops what the login and the bind have shown, leaving only the toasts of the error.
        TakeToasts();
        sdk.OnLoginErrorBack(c.error);
        EXPECT_EQ(TakeToasts(), c.toasts);
        // Without a bind under way the player is logged out: the Game Center records go, others stay.
        EXPECT_EQ(Stored(53), c.bind ? "gc-1|gc-t|G" : "");
        EXPECT_EQ(Stored(55), "l-1|l-t|L");
        EXPECT_FALSE(mgr::Global_GameCenterSDK::isGameCenterBind);
        EXPECT_EQ(VossaHTTP::TaskCount(), 0);
    }
}

// The script functions are registered by name and looked up when the host's answer arrives. The
// answer's phase decides between login and logout, and its status decides success.
TEST_F(Providers, PlayGamesAnswersReachTheStoredScriptFunctions) {
    using mgr::Global_GoogleGameServices;
    struct Case {
        const char* answer;
        std::vector<std::string> calls;
        bool signedIn;
        std::string record;  // the key chain's Play Games record after it
    };
    const std::string failed = ::Localize::login_google_games_failed();
    const std::string logoutFailed = ::Localize::logout_google_games_failed();
    // Status 0 is success, and a null status counts as failure just like 1. Login answers leave a
    // record of "0" or "1", logout answers leave none. An absent or unknown phase and text that is
    // not JSON reach no function and change nothing.
    const Case cases[] = {
        {R"({"phase":2,"status":0})", {"login true nil"}, true, "0"},
        {R"({"phase":1,"status":1})", {"login false " + failed}, false, "1"},
        {R"({"phase":1,"status":null})", {"login false " + failed}, false, "1"},
        {R"({"phase":3,"status":1})", {"logout false " + logoutFailed}, false, ""},
        {R"({"phase":3,"status":0})", {"logout true nil"}, false, ""},
        {R"({"status":0})", {}, false, ""},
        {R"({"phase":1001,"status":0})", {}, false, ""},
        {"not json", {}, false, ""},
    };
    StartProviders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Global_GoogleGameServices::IsGoogleGameServicesAuthenticated = false;
        // Both names are registered in every case, so an answer sent to the wrong function would
        // show up in PG. The calls also ask the host to sign in and out, which is why the counts
        // after the loop equal the number of cases.
        Global_GoogleGameServices::loginGameServices("PlayGames.login");
        Global_GoogleGameServices::loginOut("PlayGames.logout");
        // Cleared right before the answer, so a record found afterwards was written by this
        // callback.
        KeyChain().DeleteAccountRecord(::Vossa::EngineSDK::Extension::IKeyChain::RecentLoginGoogleGameSevicesKey);
        Global_GoogleGameServices::OnGoogleGameServicesCallback(c.answer);
        EXPECT_EQ(Take("PG"), c.calls);
        EXPECT_EQ(Global_GoogleGameServices::IsServicesAuthenticated(), c.signedIn);
        const auto* record = KeyChain().getRecentLoginGoogleGameSevices();
        EXPECT_EQ(record ? record->KeyString : "", c.record);
    }
    EXPECT_EQ(host::Activity::Current().CallsOf("googleGameServicesSignIn").size(), std::size(cases));
    EXPECT_EQ(host::Activity::Current().CallsOf("googleGamesServicesSignOut").size(), std::size(cases));
    // The names are static and point to functions that exist only in this test's script host.
    Global_GoogleGameServices::m_LuaLoginInCallbackName.clear();
    Global_GoogleGameServices::m_LuaLogoutCallbackName.clear();
}

TEST_F(Providers, AppEventsBeforeTheSdkHasInitialisedAreDropped) {
    using mgr::Global_Facebook_Reporter;
    // Queued before Start, because starting the manager is what asks the SDK to initialise.
    // StartProviders can't be used, as it would let the answer in.
    sdks::Facebook::Script().Push("init", O(Answer::Success));
    Start();
    // The adapter has asked the SDK to initialise; its answer has not come yet.
    Global_Facebook_Reporter::reportAchievedLevel("3");
    Global_Facebook_Reporter::LogPurchasedEvent(2, "gem", "g1", "USD", 0.99);
    EXPECT_TRUE(sdks::AppEvents::Record().Calls().empty());
    Settle();
    EXPECT_EQ(sdks::Facebook::Record().CallsOf("activateApp").size(), 1u);
    Global_Facebook_Reporter::reportAchievedLevel("4");
    Global_Facebook_Reporter::reportCompleteTutorial("1");
    Global_Facebook_Reporter::LogUnlockedAchievementEvent("first win");
    Global_Facebook_Reporter::LogPurchasedEvent(2, "gem", "g1", "USD", 0.99);
    // Each call is flattened into its method followed by its arguments, so one comparison covers
    // order, names and values.
    std::vector<std::vector<std::string>> sent;
    for (const auto& call : sdks::AppEvents::Record().Calls()) {
        std::vector<std::string> line{call.method};
        line.insert(line.end(), call.args.begin(), call.args.end());
        sent.push_back(line);
    }
    // The early events were dropped and not held back, so no "fb_level=3" appears and the purchase
    // is there once. Numbers are written with six decimals, as in "1.000000", and the price is
    // expected to pass through a float, so its text is computed in the same way.
    EXPECT_EQ(sent, (std::vector<std::vector<std::string>>{
                        {"logEvent", "fb_mobile_level_achieved", "1.000000", "fb_level=4"},
                        {"logEvent", "fb_mobile_tutorial_completion", "1.000000", "fb_success=1"},
                        {"logEvent", "fb_mobile_achievement_unlocked", "1.000000", "fb_description=first win"},
                        {"logPurchase", std::to_string(static_cast<double>(0.99f)), "USD", "fb_num_items=2", "fb_content_type=gem",
                         "fb_content_id=g1"},
                    }));
}

TEST_F(Providers, AFailedSdkInitialisationIsLoggedAndTakesNoEvents) {
    sdks::Facebook::Script().Push("init", O(Answer::Error));
    // The capture has to exist before Start, as anything logged earlier would be lost to it.
    ConsoleCapture console;
    Start();
    Settle();
    EXPECT_TRUE(console.Contains("Failed to Initialize the Facebook SDK"));
    mgr::Global_Facebook_Reporter::reportFacebookEvent("custom", 1);
    EXPECT_TRUE(sdks::AppEvents::Record().Calls().empty());
}

TEST_F(Providers, FacebookShareToastsItsOutcome) {
    // The cast gives null if another kind of provider is installed, and the assertion then stops
    // the test before the pointer is used.
    auto* facebook = dynamic_cast<mgr::FacebookProvider*>(&StartProviders().GlobalSDK()->FacebookSDK());
    ASSERT_NE(facebook, nullptr);
    // The first element names std::pair so that the list's element type can be deduced; the braced
    // elements after it are converted to that type.
    for (const auto& [outcome, toast] : {std::pair{O(Answer::Success), "share ok"}, {O(Answer::Cancel), "share cancelled"},
                                         {O(Answer::Error, "", "", "", "quota"), "share failed:quota"}}) {
        sdks::Facebook::Script().Push("share", outcome);
        facebook->shareFacebook("https://example.org/p", "T", "D", "https://example.org/i.png");
        Settle();
        EXPECT_EQ(TakeToasts(), std::vector<std::string>{toast});
    }
    // Link, texts and picture have to reach the SDK unchanged and in this order.
    EXPECT_EQ(sdks::Facebook::Record().CallsOf("shareLink").back().args,
              (std::vector<std::string>{"https://example.org/p", "T", "D", "https://example.org/i.png"}));
}

TEST_F(Providers, TheDevicesScriptFeedsTheStandIns) {
    struct Case {
        const char* json;
        bool ok;
    };
    // Only the first script is well formed. The others have an answer word that is not known, a
    // provider that is not known, and an array where an object is expected.
    const Case cases[] = {
        {R"({"line":{"login":[{"answer":"error","error":"from host"}]},"apple":{"supported":true},"google":{"webClientId":"1-abcdefabcdefabcdefabcdefabcdefab.apps.googleusercontent.com"}})", true},
        {R"({"line":{"login":{"answer":"sometimes"}}})", false},
        {R"({"twitter":{}})", false},
        {"[1]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Without the reset, the Apple support switched on by the first script would still be
        // there for the rejected ones.
        ResetStandIns();
        EXPECT_EQ(mgr::SignInScript::Apply(c.json), c.ok);
        // The fallback is a success with no error text, so "from host" can only come from the
        // applied script, and an empty text shows that a rejected script queued nothing for LINE.
        EXPECT_EQ(sdks::Line::Script().Take("login", O(Answer::Success)).error, c.ok ? "from host" : "");
        EXPECT_EQ(sdks::AppleAuth::IsCurrentPlatformSupported(), c.ok);
    }
    // The client id comes from the first script and is still there after the rejected ones and the
    // resets. The second id has the right ending but lacks the number and dash in front.
    EXPECT_TRUE(mgr::GoogleProvider::IsClientIdForm(mgr::Global_Google_SignIn_Config::WebClientId));
    EXPECT_FALSE(mgr::GoogleProvider::IsClientIdForm("abc.apps.googleusercontent.com"));
    mgr::Global_Google_SignIn_Config::WebClientId.clear();
}

}  // namespace
}  // namespace sdktest
