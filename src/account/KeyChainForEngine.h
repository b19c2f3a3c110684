#pragma once
// The key chain in the engine's preference store: one JSON object under "keychain.authDict", a
// member per record in store order, each record's fields in declaration order, KeyString protected
// at rest (AccountSecrets). Every change is written whole and saved at once.
//
// Loading: an absent store is an empty one. A store that cannot be read as such an object is kept
// as it was under kBackupKey, and an empty store is written in its place. A clear KeyString of an
// older store is read as it is and protected at the next write; one that cannot be decrypted (its
// key missing or replaced for a while) reads as the empty text, with a warning, and is written back
// exactly as stored until a new value replaces it, so it reads again once its key is back.
#include <memory>
#include <string>
#include <vector>

#include "account/KeyChain.h"

namespace Vossa::EngineSDK::Extension {

class KeyChainForEngine final : public IKeyChain {
public:
    static constexpr const char* kStoreKey = "keychain.authDict";
    static constexpr const char* kBackupKey = "keychain.authDict.unreadable";
    // 0001-01-01 to 1970-01-01 in 100-ns ticks.
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

    KeyChainForEngine();

    void setAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                    const std::optional<std::string>& pExtraString,
                    const std::optional<std::string>& pRealOpenId = std::nullopt) override;
    innerAuth* getAccount(int32_t pType, const std::string& pAccount) override;
    innerAuth* getRecentUsedAccount(int32_t pType) override;
    void setRecentLoginAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                               const std::optional<std::string>& pExtraString) override;
    innerAuth* getRecentLoginAccount() override;
    void setRecentLoginGoogleGameSevices(bool pLoginSuccess) override;
    innerAuth* getRecentLoginGoogleGameSevices() override;
    int64_t GetLastLoginTimestamp(const std::string& account) override;
    void DeleteAccountRecord(const std::string& pkey) override;
    void clearAccount(int32_t pType) override;
    void forgetAccount(int32_t pType, const std::string& pAccount) override;
    bool CheckIsRealName(const std::string& account) override { return true; }
    void MarkAsRealNamed(const std::string& account) override;
    void Save() override;
    std::vector<std::pair<std::string, std::string>> Enumerate() const override;
    std::vector<const innerAuth*> InHouseAccounts() const override;

    // Record keys in store order.
    std::vector<std::string> Keys() const;
    innerAuth* Find(const std::string& key);
    // The local clock now, in ticks.
    static int64_t NowTicks();
    // The store's text as it would be written now (tests, benchmarks).
    std::string Serialize();

private:
    struct Entry {
        std::string key;
        std::unique_ptr<innerAuth> record;
        // The protected form last written or read, and the clear KeyString it holds: an unchanged
        // secret is not encrypted again at every save.
        std::string sealedFor;
        std::string sealed;
        // The sealed text could not be decrypted: the empty KeyString stands for it until replaced.
        bool unreadable = false;
    };
    void Load();
    innerAuth& Add(const std::string& key);
    Entry* FindEntry(const std::string& key);
    // Gives a record a new secret: a sealed text that could not be read is given up only here.
    innerAuth& Replace(const std::string& key, const std::string& keyString);
    void Erase(const std::string& key);

    std::vector<Entry> authDict_;
};

}  // namespace Vossa::EngineSDK::Extension
