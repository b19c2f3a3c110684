// Util's preference keys and operations, and the screen-ratio helpers.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/Const.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "support/EngineFixture.h"

using Com::Vossa::Framework::Utils::Const;
using Com::Vossa::Framework::Utils::Rect;
using Com::Vossa::Framework::Utils::Util;
using engine::PlayerPrefs;

namespace {

class UtilPrefsTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        Util::SetUserId("");
        EngineTest::TearDown();
    }
};

TEST_F(UtilPrefsTest, KeysCarryThePrefixAndTheUserId) {
    struct Case {
        const char* userId;
        const char* name;
        const char* accountKey;
        const char* appKey;
    };
    for (const Case& c : {Case{"12345", "x", "Fenwaxbrookdale_12345_x", "Fenwaxbrookdale_x"},
                          Case{"", "x", "Fenwaxbrookdale__x", "Fenwaxbrookdale_x"},
                          Case{"u_9", "lanType", "Fenwaxbrookdale_u_9_lanType", "Fenwaxbrookdale_lanType"}}) {
        Util::SetUserId(c.userId);
        EXPECT_EQ(Util::GetKey(c.name), c.accountKey);
        EXPECT_EQ(Util::GetAppKey(c.name), c.appKey);
    }
}

TEST_F(UtilPrefsTest, AccountAndAppValuesAreSeparate) {
    Util::SetUserId("12345");
    Util::SetInt("x", 5, true);
    EXPECT_EQ(PlayerPrefs::GetInt("Fenwaxbrookdale_12345_x"), 5);
    EXPECT_EQ(Util::GetInt("x", false), 0);
    EXPECT_EQ(Util::GetInt("x", false, 7), 7);
    EXPECT_FALSE(Util::HasKey("x", false));
    EXPECT_TRUE(Util::HasKey("x", true));
    Util::SetUserId("999");
    EXPECT_EQ(Util::GetInt("x", true), 0) << "another account";
}

TEST_F(UtilPrefsTest, WritesAreSavedAtOnceRemovalIsNot) {
    Util::SetInt("i", 42, false);
    Util::SetFloat("f", 2.5f, false);
    Util::SetString("s", std::string("a\0b", 3), false);
    Util::SetString("gone", "still here", false);
    Util::RemoveData("gone", false);
    EXPECT_FALSE(Util::HasKey("gone", false));
    EXPECT_EQ(Util::GetString("gone", false), "");
    ResetEngine();  // a crash: what was not saved is lost
    EXPECT_EQ(Util::GetInt("i", false), 42);
    EXPECT_EQ(Util::GetFloat("f", 0, false), 2.5f);
    EXPECT_EQ(Util::GetString("s", false), std::string("a\0b", 3));
    EXPECT_EQ(Util::GetString("gone", false), "still here");
}

TEST_F(UtilPrefsTest, AWriteReplacesAValueOfAnotherType) {
    Util::SetString("v", "text", false);
    Util::SetInt("v", 3, false);
    EXPECT_EQ(Util::GetInt("v", false), 3);
    EXPECT_EQ(Util::GetString("v", false), "");
    EXPECT_EQ(Util::GetFloat("absent", 1.5f, false), 1.5f);
}

class UtilScreenTest : public testsupport::EngineTest {};

TEST_F(UtilScreenTest, ViewportFitsThePortraitPictureToTheScreen) {
    struct Case {
        int w, h;
        float scale;
        bool low, high;
        Rect viewport;
    };
    const Case cases[] = {
        {1080, 1920, 1.0f, false, false, {0, 0, 1, 1}},
        {1536, 2048, 0.75f, true, false, {0.125f, 0, 0.75f, 1}},
        {1080, 2340, 1.21875f, false, true, {0, 0.0897436f, 1, 0.820513f}},
        {750, 1334, 1.0005f, false, false, {0, 0.00024987f, 1, 0.9995f}},
        {2048, 1536, 0.421875f, true, false, {0.2890625f, 0, 0.421875f, 1}},
    };
    for (const Case& c : cases) {
        engine::Screen::SetResolution(c.w, c.h);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(Util::GetScreenScale(), c.scale, 1e-4) << at;
        EXPECT_EQ(Util::IsLowHWRate(), c.low) << at;
        EXPECT_EQ(Util::IsHighHWRate(), c.high) << at;
        const Rect r = Util::GetCameraViewport();
        EXPECT_NEAR(r.x, c.viewport.x, 1e-4) << at;
        EXPECT_NEAR(r.y, c.viewport.y, 1e-4) << at;
        EXPECT_NEAR(r.width, c.viewport.width, 1e-4) << at;
        EXPECT_NEAR(r.height, c.viewport.height, 1e-4) << at;
    }
}

TEST_F(UtilScreenTest, DeviceClassAndTarget) {
    EXPECT_EQ(Util::GetDevice(), "i6");
    EXPECT_EQ(Util::GetDeviceSize().x, 750);
    EXPECT_EQ(Util::GetDeviceSize().y, 1334);
    struct Case {
        engine::PlatformKind platform;
        const char* target;
    };
    for (const Case& c : {Case{engine::PlatformKind::Android, "Android"}, Case{engine::PlatformKind::IOS, "iOS"},
                          Case{engine::PlatformKind::Editor, "StandaloneWindows64"}}) {
        engine::AppSettings s;
        s.platform = c.platform;
        ResetEngine(s);
        EXPECT_EQ(Util::GetTargetDevice(), c.target);
    }
}

}  // namespace
