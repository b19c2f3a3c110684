// The platform utility manager: the host's notch and safe-area reports reaching the scripts'
// handlers, the kept safe-area report that Platform::GetSafeArea answers without the host, and the
// safe-area question asked when the device is turned upright while the screen stays turned.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CoreHostTest.h"
#include "core/Platform.h"
#include "core/PlatformUtilManager.h"
#include "core/TestPorts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/host/Orientation.h"

namespace {

using Com::Vossa::Framework::Manager::PlatformUtilManager;
using Com::Vossa::Framework::Utils::Platform;
using host::DeviceOrientation;
using host::Orientation;
using host::ScreenOrientation;

class PlatformUtils : public hosttest::CoreHostTest {
protected:
    void SetUp() override {
        CoreHostTest::SetUp();
        PlatformUtilManager::safeAreaJson.clear();
        manager_ = engine::GameObject::Create("GameManager").AddComponent<PlatformUtilManager>();
        manager_->Init();
    }
    void TearDown() override {
        Orientation::SetDevice(DeviceOrientation::Portrait);
        Orientation::SetScreen(ScreenOrientation::Portrait);
        PlatformUtilManager::safeAreaJson.clear();
        CoreHostTest::TearDown();
    }
    static size_t SafeAreaQuestions() { return activity().CallsOf("getSafeArea").size(); }
    void HandleSafeArea() {
        manager_->onSafeAreaChanged = [this](const std::string& s) { safeAreas_.push_back(s); };
    }

    PlatformUtilManager* manager_ = nullptr;
    std::vector<std::string> safeAreas_;
};

TEST_F(PlatformUtils, InitLeavesBothHandlersEmpty) {
    EXPECT_FALSE(manager_->onNotch);
    EXPECT_FALSE(manager_->onSafeAreaChanged);
}

TEST_F(PlatformUtils, ASafeAreaReportIsKeptOnlyWhileAHandlerTakesIt) {
    manager_->OnSafeAreaChangedBack(R"({"top":10})");
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, "");
    HandleSafeArea();
    manager_->OnSafeAreaChangedBack(R"({"top":44})");
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, R"({"top":44})");
    manager_->onSafeAreaChanged = nullptr;
    manager_->OnSafeAreaChangedBack(R"({"top":0})");
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, R"({"top":44})");
    EXPECT_EQ(safeAreas_, std::vector<std::string>{R"({"top":44})"});
}

TEST_F(PlatformUtils, GetSafeAreaAnswersTheKeptReportWithoutAskingTheHost) {
    EXPECT_EQ(Platform::GetSafeArea(), R"({"left":0,"top":0,"right":0,"bottom":0})");
    EXPECT_EQ(SafeAreaQuestions(), 1u);
    HandleSafeArea();
    manager_->OnSafeAreaChangedBack(R"({"top":88})");
    EXPECT_EQ(Platform::GetSafeArea(), R"({"top":88})");
    EXPECT_EQ(SafeAreaQuestions(), 1u);
}

TEST_F(PlatformUtils, ANotchReportReachesItsHandlerOnce) {
    std::vector<std::string> notches;
    manager_->OnNotchBack("dropped: no handler yet");
    manager_->onNotch = [&](const std::string& s) { notches.push_back(s); };
    manager_->OnNotchBack(R"({"height":80})");
    manager_->OnNotchArea(R"({"height":81})");
    EXPECT_EQ(notches, (std::vector<std::string>{R"({"height":80})", R"({"height":81})"}));
}

TEST_F(PlatformUtils, DestroyingTheManagerRemovesTheHandlersAndTheKeptReport) {
    HandleSafeArea();
    manager_->OnSafeAreaChangedBack(R"({"top":44})");
    engine::DestroyImmediate(*manager_);
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, "");
}

TEST_F(PlatformUtils, ReportsAfterTheApplicationQuitsReachNoHandler) {
    auto* game = engine::GameObject::Create("GameHost").AddComponent<coretest::TestGameHost>();
    std::vector<std::string> notches;
    manager_->onNotch = [&](const std::string& s) { notches.push_back(s); };
    HandleSafeArea();
    game->appWillQuit = true;
    manager_->OnNotchBack("{}");
    manager_->OnSafeAreaChangedBack(R"({"top":44})");
    Orientation::SetScreen(ScreenOrientation::LandscapeLeft);
    engine::Engine::Step();
    EXPECT_TRUE(notches.empty());
    EXPECT_TRUE(safeAreas_.empty());
    EXPECT_EQ(PlatformUtilManager::safeAreaJson, "");
    EXPECT_EQ(SafeAreaQuestions(), 0u);
    engine::DestroyImmediate(*game);
}

// Which device orientations, against the screen's, make the manager ask the host again.
TEST_F(PlatformUtils, AnUprightDeviceOverATurnedScreenAsksForTheSafeArea) {
    struct Case {
        DeviceOrientation device;
        ScreenOrientation screen;
        bool asks;
    };
    const Case cases[] = {
        {DeviceOrientation::Portrait, ScreenOrientation::LandscapeLeft, true},
        {DeviceOrientation::PortraitUpsideDown, ScreenOrientation::Portrait, true},
        {DeviceOrientation::Portrait, ScreenOrientation::Portrait, false},
        {DeviceOrientation::PortraitUpsideDown, ScreenOrientation::PortraitUpsideDown, false},
        {DeviceOrientation::LandscapeLeft, ScreenOrientation::Portrait, false},
        {DeviceOrientation::LandscapeRight, ScreenOrientation::Portrait, false},
        {DeviceOrientation::FaceUp, ScreenOrientation::LandscapeLeft, false},
        {DeviceOrientation::FaceDown, ScreenOrientation::LandscapeLeft, false},
        {DeviceOrientation::Unknown, ScreenOrientation::LandscapeLeft, false},
    };
    HandleSafeArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device) * 10 + static_cast<int>(c.screen));
        // Start from agreement, so every case is a fresh turn.
        Orientation::SetDevice(DeviceOrientation::Portrait);
        Orientation::SetScreen(ScreenOrientation::Portrait);
        engine::Engine::Step();
        activity().ClearCalls();
        safeAreas_.clear();
        PlatformUtilManager::safeAreaJson = "stale";
        Orientation::SetDevice(c.device);
        Orientation::SetScreen(c.screen);
        engine::Engine::Step();
        EXPECT_EQ(SafeAreaQuestions(), c.asks ? 1u : 0u);
        EXPECT_EQ(safeAreas_.size(), c.asks ? 1u : 0u);
        // The question goes to the host even though a report was kept.
        EXPECT_EQ(PlatformUtilManager::safeAreaJson, c.asks ? R"({"left":0,"top":0,"right":0,"bottom":0})" : "stale");
    }
}

// Host calls over 10,000 frames: none while the orientation is stable, one per turn while it
// changes, not one per frame of a lasting mismatch.
TEST_F(PlatformUtils, TheSafeAreaIsAskedOncePerTurnNotEveryFrame) {
    HandleSafeArea();
    constexpr int kFrames = 10000;
    for (int i = 0; i < kFrames; ++i) engine::Engine::Step();
    EXPECT_EQ(activity().Calls().size(), 0u) << "stable and upright";

    Orientation::SetDevice(DeviceOrientation::Portrait);
    Orientation::SetScreen(ScreenOrientation::LandscapeLeft);
    for (int i = 0; i < kFrames; ++i) engine::Engine::Step();
    EXPECT_EQ(SafeAreaQuestions(), 1u) << "a mismatch lasting every frame";
    EXPECT_EQ(activity().Calls().size(), SafeAreaQuestions());

    // The device turns every 100 frames between upright, upside down and landscape.
    activity().ClearCalls();
    const DeviceOrientation turns[] = {DeviceOrientation::Portrait, DeviceOrientation::PortraitUpsideDown,
                                       DeviceOrientation::LandscapeRight};
    size_t expected = 0;
    DeviceOrientation last = DeviceOrientation::Portrait;
    for (int i = 0; i < kFrames; ++i) {
        if (i % 100 == 0) {
            const DeviceOrientation next = turns[(i / 100) % 3];
            if (next != last && next != DeviceOrientation::LandscapeRight) ++expected;
            last = next;
            Orientation::SetDevice(next);
        }
        engine::Engine::Step();
    }
    EXPECT_EQ(SafeAreaQuestions(), expected);
    EXPECT_EQ(safeAreas_.size(), expected + 1);
}

}  // namespace
