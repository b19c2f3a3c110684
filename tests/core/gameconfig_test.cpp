#include <gtest/gtest.h>

#include "core/Const.h"
#include "core/GameConfig.h"
#include "support/ConsoleCapture.h"

using testsupport::ConsoleCapture;

namespace {

struct Snapshot {
    std::string Master, GameName, Locale, Language, Platform;
    int RechargeType, PlatformSubType, ChannelID;
    bool QuitInGame;
    std::string WeiboAppKey, WeiboAppSecret, Channel;
    bool SupportShare;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    return {GameConfig::Master,         GameConfig::GameName,        GameConfig::Locale,    GameConfig::Language,
            GameConfig::Platform,       GameConfig::RechargeType(),  GameConfig::PlatformSubType, GameConfig::ChannelID,
            GameConfig::QuitInGame,     GameConfig::WeiboAppKey,     GameConfig::WeiboAppSecret, GameConfig::Channel,
            GameConfig::SupportShare};
}

const Snapshot kAndroidDefaults{"", "KAPH_DROID_CHS", "ZH_CN", "chs", "android", 4, 0, 98, false, "", "", "Android Vossa", true};

struct ConfigCase {
    const char* name;
    const char* text;
    Snapshot expected;
    const char* error;  // the error line logged, or nullptr
};

Snapshot With(Snapshot s, auto&& change) {
    change(s);
    return s;
}

class GameConfigFixtures : public ::testing::TestWithParam<ConfigCase> {
protected:
    void SetUp() override { GameConfig::ResetToDefaults(false); }
};

}  // namespace

TEST_P(GameConfigFixtures, Applies) {
    const auto& c = GetParam();
    ConsoleCapture capture;
    GameConfig::LoadCallback(c.text);
    EXPECT_TRUE(GameConfig::LoadFinished);
    EXPECT_EQ(Take(), c.expected);
    if (c.error) {
        EXPECT_TRUE(capture.Contains(std::string(" error ") + c.error)) << c.name;
    } else {
        for (const auto& l : capture.Lines()) EXPECT_NE(l.type, engine::LogType::Error) << l.text;
    }
    // Neither the file's text nor its values are logged.
    for (const auto& l : capture.Texts()) EXPECT_EQ(l.find("s3cr3t"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GameConfigFixtures,
    ::testing::Values(
        ConfigCase{"valid",
                   R"({"Master":"m1","GameName":"G","Locale":"TH","Language":"th","Platform":"android","RechargeType":3,
                       "PlatformSubType":"7","ChannelID":99.0,"QuitInGame":1,"WeiboAppKey":"s3cr3t","WeiboAppSecret":"s3cr3t2",
                       "Channel":"Store","SupportShare":0,"Unknown":5,"channelid":1})",
                   {"m1", "G", "TH", "th", "android", 3, 7, 99, true, "s3cr3t", "s3cr3t2", "Store", false}, nullptr},
        ConfigCase{"only one key", R"({"ChannelID": 99})", With(kAndroidDefaults, [](Snapshot& s) { s.ChannelID = 99; }), nullptr},
        ConfigCase{"quit flag 2 is off", R"({"QuitInGame": 2})", kAndroidDefaults, nullptr},
        // A bad value is skipped; keys before and after it still apply.
        ConfigCase{"bad value in the middle", R"({"Master":"m2","RechargeType":"abc","ChannelID":100,"SupportShare":true,"Channel":"c"})",
                   With(kAndroidDefaults,
                        [](Snapshot& s) {
                            s.Master = "m2";
                            s.ChannelID = 100;
                            s.Channel = "c";
                        }),
                   "LoadCallback bad value for key RechargeType"},
        ConfigCase{"number out of int32", R"({"ChannelID": 4294967296, "Locale": "X"})",
                   With(kAndroidDefaults, [](Snapshot& s) { s.Locale = "X"; }), "LoadCallback bad value for key ChannelID"},
        ConfigCase{"not JSON", "{not json", kAndroidDefaults, "LoadCallback pobjConfig null"},
        ConfigCase{"an array", R"([{"ChannelID": 99}])", kAndroidDefaults, "LoadCallback pobjConfig null"},
        ConfigCase{"empty text", "", kAndroidDefaults, "LoadCallback null"}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(GameConfig, LateSecondAnswerAppliesAgain) {
    GameConfig::ResetToDefaults(false);
    GameConfig::LoadCallback(R"({"ChannelID": 99, "Master": "first"})");
    GameConfig::LoadCallback(R"({"Master": "second"})");
    EXPECT_EQ(GameConfig::Master, "second");
    EXPECT_EQ(GameConfig::ChannelID, 99);  // a key the second answer lacks keeps its value
}

TEST(GameConfig, PlatformDefaultsAndDerivedValues) {
    GameConfig::ResetToDefaults(true);
    EXPECT_EQ(GameConfig::GameName, "KAPH_IOS_CHS");
    EXPECT_EQ(GameConfig::Platform, "ios");
    EXPECT_EQ(GameConfig::RechargeType(), 2);
    EXPECT_EQ(GameConfig::ChannelID, 97);
    EXPECT_TRUE(GameConfig::QuitInGame);
    EXPECT_EQ(GameConfig::Channel, "App Store");
    EXPECT_FALSE(GameConfig::LoadFinished);

    GameConfig::SetRechargeType(0);
    EXPECT_EQ(GameConfig::RechargeType(), 6);
    for (int type : {0, 1, 2, 51}) {
        GameConfig::setPlatformType(type);
        EXPECT_EQ(GameConfig::IsVossaSDK(), type == 1 || type == 2) << type;
    }
    EXPECT_EQ(GameConfig::httpTimeout, 5);
    EXPECT_EQ(GameConfig::tcpSendTimeout, 1);
    EXPECT_EQ(GameConfig::tcpReceiveTimeout, 2);
    EXPECT_EQ(Com::Vossa::Framework::Utils::Const::AppPrefix, "Fenwaxbrookdale_");
    EXPECT_FLOAT_EQ(Com::Vossa::Framework::Utils::Const::TargetHWRate, 1.7777778f);
    GameConfig::ResetToDefaults(false);
}
