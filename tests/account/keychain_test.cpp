// The key chain over the real preference store (SQLite in the test's data folder) and the real
// key file: record rules, the stored format, protection at rest, and damaged stores.
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "account/AccountTest.h"
#include "core/Platform.h"
#include "core/Util.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"

namespace accounttest {
namespace {

using ext::IKeyChain;
using ext::KeyChainForEngine;
using Com::Vossa::Framework::Utils::Platform;

class KeyChainTest : public AccountTest {
protected:
    nlohmann::ordered_json Stored() const {
        return nlohmann::ordered_json::parse(Platform::KeyChainGet(KeyChainForEngine::kStoreKey), nullptr, false);
    }
    // The engine restarted on the same data folder: only what was saved survives.
    void Restart() {
        ResetEngine();
        ext::AccountSecrets::ForgetKeys();
    }
};

TEST_F(KeyChainTest, RecordRules) {
    KeyChainForEngine kc;
    // One record per account name, whatever its type.
    kc.setAccount(2, "alice", "pw2", "alice", std::nullopt);
    kc.setAccount(1, "alice", "pw1", "alice", std::string("alice@example.com"));
    ASSERT_EQ(kc.Keys(), std::vector<std::string>{"alice"});
    EXPECT_EQ(kc.getAccount(2, "alice")->type, 1);
    EXPECT_EQ(*kc.getAccount(1, "alice")->RealOpenId, "alice@example.com");
    EXPECT_EQ(kc.getAccount(1, "nobody"), nullptr);

    // A recent login of type 51 is newer than the account's own record.
    kc.setAccount(51, "fb-1", "fbtoken", std::string("Fay"));
    kc.setRecentLoginAccount(51, "fb-1", "fbtoken", std::string("Fay"));
    EXPECT_EQ(kc.getAccount(51, ""), kc.getRecentLoginAccount());
    EXPECT_EQ(kc.getRecentUsedAccount(51), kc.Find("fb-1"));
    EXPECT_EQ(kc.getAccount(53, "fb-1"), nullptr);
    EXPECT_EQ(bridge_.loginTypes, std::vector<int32_t>{51});

    // The Play Games record is an ordinary type-54 record for these look-ups.
    kc.setRecentLoginGoogleGameSevices(false);
    EXPECT_EQ(kc.getRecentUsedAccount(54), kc.getRecentLoginGoogleGameSevices());
    EXPECT_EQ(kc.getRecentLoginGoogleGameSevices()->KeyString, "1");

    // Enumeration, newest first: the recent-login account appears twice.
    const auto pairs = kc.Enumerate();
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].first, "RecentLoginGoogleGameSevices");
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"fb-1", "fbtoken"}));
    EXPECT_EQ(pairs[2], (std::pair<std::string, std::string>{"fb-1", "fbtoken"}));
    EXPECT_EQ(pairs[3].first, "alice");

    // Type 0 removes the recent login, writes anyway and is still recorded.
    kc.setRecentLoginAccount(0, "", "", std::nullopt);
    kc.setRecentLoginAccount(0, "", "", std::nullopt);
    EXPECT_EQ(kc.getRecentLoginAccount(), nullptr);
    EXPECT_EQ(bridge_.loginTypes, (std::vector<int32_t>{51, 0, 0}));

    // Clearing a type takes the recent login of that type with it.
    kc.setAccount(2, "bob", "pw", "bob", std::nullopt);
    kc.setRecentLoginAccount(2, "bob", "pw", std::nullopt);
    kc.clearAccount(2);
    EXPECT_EQ(kc.Find("bob"), nullptr);
    EXPECT_EQ(kc.getRecentLoginAccount(), nullptr);
    EXPECT_NE(kc.Find("alice"), nullptr);
    kc.DeleteAccountRecord("alice");
    kc.DeleteAccountRecord("alice");
    EXPECT_EQ(kc.Find("alice"), nullptr);
    kc.MarkAsRealNamed("fb-1");
    EXPECT_TRUE(kc.Find("fb-1")->isRealnamed);
    EXPECT_TRUE(kc.CheckIsRealName("anyone"));
}

TEST_F(KeyChainTest, TimestampsAreComparedAsNumbers) {
    // Hand-written stamps of different lengths: as texts "9" would be the newest.
    Platform::KeyChainSet(KeyChainForEngine::kStoreKey, R"({
        "old": {"RealOpenId": null, "type": 2, "timestamp": "9", "isRealnamed": false, "OpenID": "old", "KeyString": "a", "ExtraString": null},
        "new": {"RealOpenId": null, "type": 2, "timestamp": "10", "isRealnamed": false, "OpenID": "new", "KeyString": "b", "ExtraString": null},
        "tie": {"RealOpenId": null, "type": 2, "timestamp": "10", "isRealnamed": false, "OpenID": "tie", "KeyString": "c", "ExtraString": null},
        "bad": {"RealOpenId": null, "type": 2, "timestamp": "x", "isRealnamed": false, "OpenID": "bad", "KeyString": "d", "ExtraString": null}})");
    KeyChainForEngine kc;
    EXPECT_EQ(kc.getRecentUsedAccount(2)->OpenID, "new");  // first met wins the tie
    const auto pairs = kc.Enumerate();
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].first, "new");
    EXPECT_EQ(pairs[2].first, "old");
    EXPECT_EQ(pairs[3].first, "bad");
    // Stamps written now are local-clock ticks since 0001-01-01.
    kc.setAccount(2, "now", "p", std::nullopt);
    const int64_t seconds = kc.GetLastLoginTimestamp("now");
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    EXPECT_NEAR(seconds, static_cast<int64_t>(t) + local.tm_gmtoff, 2);
    EXPECT_EQ(kc.GetLastLoginTimestamp("missing"), 0);
}

TEST_F(KeyChainTest, StoredFormatKeepsNoClearSecret) {
    const std::string password = "Pa55+w0rd&secret=clear";
    {
        KeyChainForEngine kc;
        kc.setAccount(2, "carol", password, std::string("carol"), std::string("carol@example.com"));
        kc.setRecentLoginAccount(2, "carol", password, std::nullopt);
    }
    const nlohmann::ordered_json stored = Stored();
    ASSERT_TRUE(stored.is_object());
    const auto& record = stored["carol"];
    std::vector<std::string> fields;
    for (const auto& [k, v] : record.items()) fields.push_back(k);
    EXPECT_EQ(fields, (std::vector<std::string>{"RealOpenId", "type", "timestamp", "isRealnamed", "OpenID", "KeyString", "ExtraString"}));
    EXPECT_EQ(record["type"], 2);
    EXPECT_EQ(record["RealOpenId"], "carol@example.com");
    EXPECT_TRUE(record["KeyString"].get<std::string>().starts_with("gcm1:"));
    EXPECT_TRUE(stored["RecentLoginInAccount"]["ExtraString"].is_null());

    // Saved at once: a restarted engine reads the clear value back; the database file on disk
    // holds no clear password.
    Restart();
    KeyChainForEngine again;
    EXPECT_EQ(again.Find("carol")->KeyString, password);
    EXPECT_EQ(again.getRecentLoginAccount()->KeyString, password);
    const std::string db = testsupport::Slurp(dataFolder_ / "prefs.sqlite");
    ASSERT_FALSE(db.empty());
    EXPECT_EQ(db.find("Pa55+w0rd"), std::string::npos);
    EXPECT_NE(db.find("carol@example.com"), std::string::npos);

    // The key lives in its own file, readable by the owner only.
    struct stat st {};
    ASSERT_EQ(stat(ext::AccountSecrets::KeyFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(std::filesystem::path(ext::AccountSecrets::KeyFilePath()).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(KeyChainTest, AnyTextSurvivesTheStore) {
    const std::string name = "q\"uo\\te\n\t\x01 é 中 😀";
    {
        KeyChainForEngine kc;
        kc.setAccount(2, name, "p\"w\\", std::string("bad \xff byte"), std::string("/slash</"));
    }
    KeyChainForEngine kc;
    ASSERT_NE(kc.Find(name), nullptr);
    EXPECT_EQ(kc.Find(name)->OpenID, name);
    EXPECT_EQ(kc.Find(name)->KeyString, "p\"w\\");
    EXPECT_EQ(*kc.Find(name)->RealOpenId, "/slash</");
    EXPECT_EQ(*kc.Find(name)->ExtraString, "bad \xEF\xBF\xBD byte");  // not UTF-8: replaced, the store stays readable
    EXPECT_EQ(Platform::KeyChainGet(KeyChainForEngine::kBackupKey), "");
}

TEST_F(KeyChainTest, OlderAndDamagedStores) {
    testsupport::ConsoleCapture console;
    struct Case {
        const char* name;
        std::function<void()> prepare;  // writes the store before the key chain loads it
        std::function<void(KeyChainForEngine&)> check;
    };
    const std::string clearStore =
        R"({"dave":{"RealOpenId":null,"type":2,"timestamp":"5","isRealnamed":true,"OpenID":"dave","KeyString":"old-clear-pw","ExtraString":"dave"}})";
    const std::vector<Case> cases = {
        {"clear value of an older store", [&] { Platform::KeyChainSet(KeyChainForEngine::kStoreKey, clearStore); },
         [&](KeyChainForEngine& kc) {
             EXPECT_EQ(kc.Find("dave")->KeyString, "old-clear-pw");
             EXPECT_TRUE(kc.Find("dave")->isRealnamed);
             kc.setAccount(2, "erin", "pw", std::nullopt);  // the next write protects every record
             EXPECT_EQ(Platform::KeyChainGet(KeyChainForEngine::kStoreKey).find("old-clear-pw"), std::string::npos);
         }},
        {"value that does not decrypt",
         [&] {
             {
                 KeyChainForEngine kc;
                 kc.setAccount(2, "frank", "frank-pw", std::nullopt);
             }
             std::filesystem::remove(ext::AccountSecrets::KeyFilePath());
             ext::AccountSecrets::ForgetKeys();
         },
         [&](KeyChainForEngine& kc) {
             ASSERT_NE(kc.Find("frank"), nullptr);
             EXPECT_EQ(kc.Find("frank")->KeyString, "");
             EXPECT_TRUE(console.Contains("A protected account secret could not be read"));
         }},
        {"not JSON", [&] { Platform::KeyChainSet(KeyChainForEngine::kStoreKey, "{broken"); },
         [&](KeyChainForEngine& kc) {
             EXPECT_TRUE(kc.Keys().empty());
             EXPECT_EQ(Platform::KeyChainGet(KeyChainForEngine::kBackupKey), "{broken");
             EXPECT_EQ(Platform::KeyChainGet(KeyChainForEngine::kStoreKey), "{}");
         }},
        {"wrong shape", [&] { Platform::KeyChainSet(KeyChainForEngine::kStoreKey, R"({"x":{"type":"two"}})"); },
         [&](KeyChainForEngine& kc) {
             EXPECT_TRUE(kc.Keys().empty());
             EXPECT_EQ(Platform::KeyChainGet(KeyChainForEngine::kBackupKey), R"({"x":{"type":"two"}})");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::PlayerPrefs::DeleteAll();
        c.prepare();
        KeyChainForEngine kc;
        c.check(kc);
    }
}

TEST_F(KeyChainTest, ASecretWithoutItsKeyIsWrittenBackAsStored) {
    testsupport::ConsoleCapture console;
    const std::filesystem::path keyFile = ext::AccountSecrets::KeyFilePath();
    const std::filesystem::path away = keyFile.string() + ".away";
    {
        KeyChainForEngine kc;
        kc.setAccount(1, "G_0001", "guest-pw", std::string("G_0001"));
        kc.setRecentLoginAccount(1, "G_0001", "guest-pw", std::nullopt);
        kc.setAccount(2, "lena", "lena-pw", std::string("lena"));
    }
    const nlohmann::ordered_json before = Stored();

    // The key is gone for a while: the secrets read as empty, and saves caused by other records,
    // which make a new key, must not write "" over them.
    std::filesystem::rename(keyFile, away);
    Restart();
    {
        KeyChainForEngine kc;
        EXPECT_EQ(kc.Find("G_0001")->KeyString, "");
        EXPECT_TRUE(console.Contains("A protected account secret could not be read"));
        kc.setAccount(2, "lena", "lena-new-pw", std::string("lena"));  // a new value replaces its sealed text
        kc.setAccount(51, "fb-1", "fb-token", std::string("Fay"));
        kc.Save();
    }
    const nlohmann::ordered_json during = Stored();
    for (const char* key : {"G_0001", "RecentLoginInAccount"})
        EXPECT_EQ(during[key]["KeyString"], before[key]["KeyString"]) << key;
    EXPECT_NE(during["lena"]["KeyString"], before["lena"]["KeyString"]);
    Restart();
    {
        KeyChainForEngine kc;
        EXPECT_EQ(kc.Find("lena")->KeyString, "lena-new-pw");  // under the interim key
        kc.MarkAsRealNamed("G_0001");
    }

    // The old key is back: the guest signs in again.
    std::filesystem::rename(away, keyFile);
    Restart();
    KeyChainForEngine kc;
    EXPECT_EQ(kc.Find("G_0001")->KeyString, "guest-pw");
    EXPECT_EQ(kc.getRecentLoginAccount()->KeyString, "guest-pw");
    EXPECT_TRUE(kc.Find("G_0001")->isRealnamed);
}

TEST_F(KeyChainTest, TheTokenPreferenceIsProtectedToo) {
    using Com::Vossa::Framework::Utils::Util;
    Util::SetString("vossaToken", "clear-legacy-token", false);
    EXPECT_EQ(ext::AccountSecrets::GetProtectedPreference("vossaToken"), "clear-legacy-token");
    ext::AccountSecrets::SetProtectedPreference("vossaToken", "tok+en/=");
    EXPECT_TRUE(Util::GetString("vossaToken", false).starts_with("gcm1:"));
    EXPECT_EQ(ext::AccountSecrets::GetProtectedPreference("vossaToken"), "tok+en/=");
    // Two protections of one value differ (fresh nonce), and a changed byte is refused.
    const std::string a = ext::AccountSecrets::Protect("same"), b = ext::AccountSecrets::Protect("same");
    EXPECT_NE(a, b);
    std::string tampered = a;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ext::AccountSecrets::Reveal(tampered), "");
    EXPECT_EQ(ext::AccountSecrets::Protect(""), "");
}

}  // namespace
}  // namespace accounttest
