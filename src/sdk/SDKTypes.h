#pragma once
// The numbers and records every part of sign-in, binding and payment speaks in: login platform
// types, the account service's account types, guest-bind entrances, payment platforms, share
// targets, push states, the social report names, and the records the scripts receive for a login,
// a payment and the native user information.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

struct LoginPlatformType {
    static constexpr int32_t Nothing = 0;
    static constexpr int32_t VossaTourist = 1;
    static constexpr int32_t Vossa = 2;
    static constexpr int32_t Facebook = 51;
    static constexpr int32_t Google = 52;
    static constexpr int32_t GameCenter = 53;
    // Only the key chain's Play Games record carries it; no login selects it.
    static constexpr int32_t GoogleGameServices = 54;
    static constexpr int32_t Line = 55;
    static constexpr int32_t Apple = 56;

    // Types 1 and 2: the in-house account client.
    static bool IsInHouse(int32_t type) { return type == VossaTourist || type == Vossa; }

    static void Bind(engine::TypeBuilder<LoginPlatformType>& b);
};

struct ThirdLoginAccountType {
    static constexpr int32_t Vossa = 2;
    static constexpr int32_t Guest = 3;
    static constexpr int32_t Facebook = 5;
    static constexpr int32_t Google = 6;
    static constexpr int32_t Line = 8;
    static constexpr int32_t GameCenter = 10;
    static constexpr int32_t Apple = 11;

    // The account type of a login platform type; -1 for every type without one.
    static int32_t FromLoginType(int64_t loginType);
};

struct RechargePlatformType {
    static constexpr int32_t Nothing = 0;
    static constexpr int32_t IOS_Sandbox = 1;
    static constexpr int32_t IOS = 2;
    static constexpr int32_t Google_Sandbox = 3;
    static constexpr int32_t Google = 4;

    static void Bind(engine::TypeBuilder<RechargePlatformType>& b);
};

namespace Com::Vossa::Framework::Manager {

struct GlobalGuestBindEntrance {
    static constexpr int32_t Nothing = -1;
    static constexpr int32_t GuestBindEmail = 2;
    static constexpr int32_t GuestBindGuest = 3;
    static constexpr int32_t GuestBindFacebook = 5;
    static constexpr int32_t GuestBindGoogle = 6;
    static constexpr int32_t GuestBindLine = 8;
    static constexpr int32_t GuestBindGameCenter = 10;
    static constexpr int32_t GuestBindApple = 11;
};

enum class GlobalShareType : int32_t { Nothing = 0, Facebook = 1, Twitter = 2, Instagram = 3, Line = 4 };

struct PushStoreState {
    static constexpr int32_t DayPushStateKey = 1;
    static constexpr int32_t NightPushStateKey = 2;
    static constexpr int32_t OpenPush = 0;
    static constexpr int32_t ClosePush = 1;
};

struct Report_Facebook_EventName {
    static constexpr const char* Achievement = "Achievement";
    static constexpr const char* Chapter = "Chapter";
    static constexpr const char* Purchased_First = "Purchased_First";
    static constexpr const char* Purchased_Click = "Purchased_Click";
};

struct Report_Facebook_ParmentsName {
    static constexpr const char* Num_Chapter = "Num_Chapter";
};

struct Report_Facebook_ParmentsValue {
    static constexpr const char* SuccessCode = "1";
    static constexpr const char* FailedCode = "0";
    static constexpr const char* Facebook = "Facebook";
    static constexpr const char* Google = "Google";
    static constexpr const char* Email = "Email";
    static constexpr const char* GameCenter = "GameCenter";
    static constexpr const char* PhoneNumber = "PhoneNumber";
    static constexpr const char* Tourists = "Tourists";
    static constexpr const char* Line = "Line";
};

// A login handed to the scripts' login and switch-account callbacks.
struct CustomLoginRet {
    int32_t flag = 0;          // the scripts' own
    int32_t loginType = 0;     // the scripts' own
    int32_t platformType = 0;  // outside providers: the current login type; in-house logins: 0
    std::string openId;        // the account id
    std::string openKey;       // the account token
    std::string pf;            // the scripts' own
    std::string pfKey;         // the scripts' own
    std::string payKey;        // the scripts' own
    std::string vossaExtra;    // extra login data
    std::string displayName;

    static void Bind(engine::TypeBuilder<CustomLoginRet>& b);
};

// A payment result handed to the scripts' recharge callback. It says what the store reported; only
// the game server's check of the receipt proves a payment.
struct CustomPayRet {
    int32_t rechargeType = 0;
    std::optional<std::string> productID;
    std::optional<std::string> orderID;
    std::optional<std::string> receiptDetail;
    std::optional<std::string> extraData;

    // rechargeType when set, else the configured payment platform.
    int32_t RechargeType() const;
    void set_RechargeType(int32_t value) { rechargeType = value; }

    static void Bind(engine::TypeBuilder<CustomPayRet>& b);
};

// The native user information handed to the scripts' user-info callback.
struct CustomSdkUserInfo {
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> nick;
    std::optional<std::string> avatar;
    std::optional<std::string> sex;
    std::optional<std::string> area;

    static void Bind(engine::TypeBuilder<CustomSdkUserInfo>& b);
};

// Report records of the Play Games bridge: a leaderboard score and an achievement step.
struct ScoreReportStruct {
    ScoreReportStruct(std::string board, int64_t value) : boardStr(std::move(board)), score(value) {}
    std::string boardStr;
    int64_t score = 0;
    int32_t RereportCount = 0;
};

struct AchievementReportStruct {
    AchievementReportStruct(std::string key, int32_t steps) : reportKey(std::move(key)), step(steps) {}
    std::string reportKey;
    int32_t step = 0;
    int32_t RereportCount = 0;
};

}  // namespace Com::Vossa::Framework::Manager
