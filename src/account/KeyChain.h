#pragma once
// The device's memory of known accounts: one record per account name (of any login type) with
// what signs it in again, plus the record of the most recent login and the outcome of the last
// Play Games sign-in. Records handed out stay owned by the key chain; a caller that changes one
// calls Save(). Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vossa::EngineSDK::Extension {

struct innerAuth {
    std::optional<std::string> RealOpenId;  // the name to log in with when it differs from OpenID
    int32_t type = 0;                       // the login type
    std::string timestamp;                  // 100-ns ticks since 0001-01-01, local clock, decimal
    bool isRealnamed = false;
    std::string OpenID;
    std::string KeyString;  // a password, a provider token or a flag: always the clear value here
    std::optional<std::string> ExtraString;

    // The time stamp as a number; 0 when it is not one.
    int64_t getTimeStamp() const;
};

struct KeyChainForEngineConfig {
    static constexpr const char* LoginSuccess = "0";
    static constexpr const char* LoginFailed = "1";
};

class IKeyChain {
public:
    static constexpr const char* RecentLoginInAccountKey = "RecentLoginInAccount";
    static constexpr const char* RecentLoginGoogleGameSevicesKey = "RecentLoginGoogleGameSevices";

    virtual ~IKeyChain() = default;
    virtual void setAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                            const std::optional<std::string>& pExtraString,
                            const std::optional<std::string>& pRealOpenId = std::nullopt) = 0;
    virtual innerAuth* getAccount(int32_t pType, const std::string& pAccount) = 0;
    virtual innerAuth* getRecentUsedAccount(int32_t pType) = 0;
    virtual void setRecentLoginAccount(int32_t pType, const std::string& pOpenID, const std::string& pKeyString,
                                       const std::optional<std::string>& pExtraString) = 0;
    virtual innerAuth* getRecentLoginAccount() = 0;
    virtual void setRecentLoginGoogleGameSevices(bool pLoginSuccess) = 0;
    virtual innerAuth* getRecentLoginGoogleGameSevices() = 0;
    virtual int64_t GetLastLoginTimestamp(const std::string& account) = 0;
    virtual void DeleteAccountRecord(const std::string& pkey) = 0;
    virtual void clearAccount(int32_t pType) = 0;
    // Removes the records of one type that sign pAccount in (by OpenID or RealOpenId), the
    // recent-login record included.
    virtual void forgetAccount(int32_t pType, const std::string& pAccount) = 0;
    virtual bool CheckIsRealName(const std::string& account) = 0;
    virtual void MarkAsRealNamed(const std::string& account) = 0;
    virtual void Save() = 0;
    // (OpenID, KeyString) of every record, newest first.
    virtual std::vector<std::pair<std::string, std::string>> Enumerate() const = 0;
    // The account records of the in-house logins (types 1 and 2), newest first: no provider's
    // record, no recent-login or Play Games record.
    virtual std::vector<const innerAuth*> InHouseAccounts() const = 0;
};

}  // namespace Vossa::EngineSDK::Extension
