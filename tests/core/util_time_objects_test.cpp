// Util's time stamps, its component and scene-object helpers, and the reload confirmation.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/Util.h"
#include "platform/engine/BoneAnimation.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Messages.h"
#include "platform/engine/Reachability.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Tweens.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UISprite.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using Com::Vossa::Framework::Utils::ConfirmDialog;
using Com::Vossa::Framework::Utils::LocalDateTime;
using Com::Vossa::Framework::Utils::Util;
using engine::GameObject;

namespace {

// Runs a test body in a fixed time zone given as a POSIX TZ text, then restores the zone.
class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        had_ = std::getenv("TZ") != nullptr;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(UtilTime, StampsAsLocalTime) {
    struct Case {
        const char* tz;
        const char* stamp;
        LocalDateTime local;
    };
    for (const Case& c : {Case{"UTC0", "0", {1970, 1, 1, 0, 0, 0, 0}},
                          Case{"ICT-7", "1700000000123", {2023, 11, 15, 5, 13, 20, 123}},
                          Case{"EST5", "1700000000123", {2023, 11, 14, 17, 13, 20, 123}},
                          Case{"UTC0", "-1", {1969, 12, 31, 23, 59, 59, 999}}}) {
        ZoneScope zone(c.tz);
        EXPECT_EQ(Util::GetTime(c.stamp), c.local) << c.tz << " " << c.stamp;
    }
    EXPECT_THROW(Util::GetTime("12x"), std::invalid_argument);
}

TEST(UtilTime, SameDayFollowsTheLocalCalendar) {
    // 2023-11-14 20:00 UTC and 2023-11-15 01:00 UTC.
    const char* evening = "1699992000000";
    const char* night = "1700010000000";
    {
        ZoneScope zone("UTC0");
        EXPECT_FALSE(Util::IsTimeSameDay(evening, night));
    }
    {
        ZoneScope zone("EST5");  // both on the 14th
        EXPECT_TRUE(Util::IsTimeSameDay(evening, night));
    }
    EXPECT_TRUE(Util::IsTimeSameDay(evening, evening));
}

TEST(UtilTime, NowInMillisecondsAndTicks) {
    ZoneScope zone("ICT-7");
    const int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
    const int64_t now = Util::GetTime();
    const int64_t ticks = std::stoll(Util::getTimestamp());
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 1000);
    // Local ticks: 100 ns units from 0001-01-01, seven hours ahead of UTC here.
    const int64_t expected = (now + 7 * 3600 * 1000LL) * 10000 + 621355968000000000LL;
    EXPECT_NEAR(static_cast<double>(ticks), static_cast<double>(expected), 1e7);
}

class Marker : public engine::Component {
public:
    int id = 0;
    static void Bind(engine::TypeBuilder<Marker>& b) { b.Base<engine::Component>().AsComponent(); }
};

class UtilObjectsTest : public testsupport::EngineTest {};

TEST_F(UtilObjectsTest, AddLeavesOneNewComponentAfterTheFrame) {
    GameObject& go = GameObject::Create("Holder");
    go.AddComponent<Marker>()->id = 1;
    go.AddComponent<Marker>()->id = 2;
    Marker* fresh = Util::Add<Marker>(&go);
    ASSERT_NE(fresh, nullptr);
    fresh->id = 3;
    engine::Engine::Step();
    auto left = go.GetComponents<Marker>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->id, 3);
    EXPECT_EQ(Util::Add<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
    EXPECT_NE(Util::Add<Marker>(&go.transform()), nullptr);
}

TEST_F(UtilObjectsTest, GetOnTheObjectOrAChildPath) {
    GameObject& root = GameObject::Create("Root");
    GameObject& a = GameObject::Create("a", &root);
    GameObject& b = GameObject::Create("b", &a);
    Marker* onRoot = root.AddComponent<Marker>();
    Marker* onB = b.AddComponent<Marker>();
    EXPECT_EQ(Util::Get<Marker>(&root), onRoot);
    EXPECT_EQ(Util::Get<Marker>(&root, "a/b"), onB);
    EXPECT_EQ(Util::Get<Marker>(&root.transform(), "a/b"), onB);
    EXPECT_EQ(Util::Get<Marker>(onRoot, "a"), nullptr);
    EXPECT_EQ(Util::Get<Marker>(&root, "a/missing"), nullptr);
    EXPECT_EQ(Util::Get<Marker>(static_cast<GameObject*>(nullptr), ""), nullptr);
}

TEST_F(UtilObjectsTest, LayersAndNamedComponentsAndTemplates) {
    GameObject& root = GameObject::Create("Root");
    GameObject& child = GameObject::Create("c", &root);
    GameObject& grandchild = GameObject::Create("g", &child);
    Util::ChangeLayerRecursively(&root.transform(), 5);
    EXPECT_EQ(root.layer(), 5);
    EXPECT_EQ(grandchild.layer(), 5);
    Util::ChangeLayerRecursively(nullptr, 1);

    // A component type by namespace and name: core's tests know no framework component, so the marker is one.
    static std::once_flag once;
    std::call_once(once, [] { engine::Register<Marker>("UtilTest.Marker"); });
    EXPECT_NE(Util::AddComponent(&root, "UtilTest", "Marker"), nullptr);
    EXPECT_EQ(Util::AddComponent(&root, "Nowhere", "Missing"), nullptr);
    EXPECT_EQ(Util::AddComponent(nullptr, "Engine", "Transform"), nullptr);

    WriteAppFile("Resources/Prefabs/Item.prefab", R"({"name": "Item", "transform": {"position": [3, 4, 5], "scale": [2, 2, 2]}})");
    engine::Prefab* prefab = engine::Resources::LoadPrefab("Prefabs/Item");
    ASSERT_NE(prefab, nullptr);
    GameObject* item = Util::InitObject(prefab, &child.transform(), "Item_7");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), "Item_7");
    EXPECT_EQ(item->parent(), &child);
    EXPECT_EQ(item->transform().localScale, (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(item->transform().localPosition, (engine::Vector3{0, 0, 0}));
}

TEST_F(UtilObjectsTest, SetButtonStateShowsTheStateAtOnceAndSwitchesTheCollider) {
    using State = toolkit::UIButton::State;
    struct Case {
        int state;
        bool withCollider;
        bool colliderBefore;
        State shown;
        bool colliderAfter;
    };
    const Case cases[] = {
        {3, true, true, State::Disabled, false}, {0, true, false, State::Normal, true},
        {2, true, false, State::Pressed, false}, {1, true, true, State::Hover, true},
        {3, false, false, State::Disabled, false},
    };
    for (const Case& c : cases) {
        GameObject& go = GameObject::Create("Btn");
        auto* sprite = go.AddComponent<toolkit::UISprite>();
        auto* button = go.AddComponent<toolkit::UIButton>();
        engine::BoxCollider* collider = c.withCollider ? go.AddComponent<engine::BoxCollider>() : nullptr;
        if (collider) collider->set_enabled(c.colliderBefore);
        engine::Engine::Step();
        Util::SetButtonState(button, c.state);
        EXPECT_EQ(button->state(), c.shown) << c.state;
        if (c.shown == State::Disabled) {
            EXPECT_EQ(sprite->color(), button->disabledColor) << "at once, no colour tween";
        }
        if (collider) {
            EXPECT_EQ(collider->enabled(), c.colliderAfter) << c.state;
        }
    }
    Util::SetButtonState(nullptr, 3);
}

TEST_F(UtilObjectsTest, ResetTweenGroupRewindsEveryTweenOnTheObject) {
    GameObject& go = GameObject::Create("Tweened");
    GameObject& child = GameObject::Create("Child", &go);
    auto* alpha = toolkit::TweenAlpha::Begin(go, 1.0f, 0.0f);
    auto* position = toolkit::TweenPosition::Begin(go, 1.0f, {10, 0, 0});
    auto* below = toolkit::TweenAlpha::Begin(child, 1.0f, 0.0f);
    engine::Engine::Advance(0.5);
    ASSERT_GT(alpha->tweenFactor(), 0.2f);
    Util::ResetTweenGroup(&go.transform(), 7);
    EXPECT_EQ(alpha->tweenFactor(), 0.0f);
    EXPECT_EQ(position->tweenFactor(), 0.0f);
    EXPECT_GT(below->tweenFactor(), 0.2f) << "only the transform's own tweens";
    Util::ResetTweenGroup(nullptr, 0);
}

TEST_F(UtilObjectsTest, GetBoneAnimStateAnswersTheFirstState) {
    struct Case {
        const char* name;
        bool withAnimation;
        std::vector<std::string> clips;
        const char* state;  // null: none
        bool error;
    };
    const Case cases[] = {
        {"no animation", false, {}, nullptr, false},
        {"no states", true, {}, nullptr, true},
        {"two states", true, {"idle", "run"}, "idle", false},
    };
    for (const Case& c : cases) {
        engine::BoneAnimation* anim = nullptr;
        if (c.withAnimation) {
            anim = GameObject::Create("Model").AddComponent<engine::BoneAnimation>();
            anim->set_clips(c.clips);
        }
        testsupport::ConsoleCapture console;
        engine::BoneAnimationState* got = Util::GetBoneAnimState(anim);
        EXPECT_EQ(got ? got->name() : "(none)", c.state ? c.state : "(none)") << c.name;
        EXPECT_EQ(console.Contains(" error GetBoneAnimState states null or len 0"), c.error) << c.name;
    }
    // A template names the clips.
    WriteAppFile("Resources/Prefabs/Model.prefab",
                 R"({"name": "Model", "components": [{"type": "Engine.BoneAnimation", "fields": {"clips": ["walk", "jump"]}}]})");
    engine::Prefab* prefab = engine::Resources::LoadPrefab("Prefabs/Model");
    ASSERT_NE(prefab, nullptr);
    engine::BoneAnimationState* first = Util::GetBoneAnimState(engine::Instantiate(*prefab)->GetComponent<engine::BoneAnimation>());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "walk");
}

TEST_F(UtilObjectsTest, NetworkQueriesFollowTheDevicesReachability) {
    using R = engine::NetworkReachability;
    struct Case {
        R device;
        bool available, wifi, mobile;
    };
    for (const Case& c : {Case{R::NotReachable, false, false, false}, Case{R::ReachableViaCarrierDataNetwork, true, false, true},
                          Case{R::ReachableViaLocalAreaNetwork, true, true, false}}) {
        engine::Reachability::set_internetReachability(c.device);
        EXPECT_EQ(Util::NetAvailable(), c.available) << static_cast<int>(c.device);
        EXPECT_EQ(Util::IsWifi(), c.wifi) << static_cast<int>(c.device);
        EXPECT_EQ(Util::IsMobileNetwork(), c.mobile) << static_cast<int>(c.device);
    }
}

TEST_F(UtilObjectsTest, DebugBuildAndActiveSceneComeFromTheEngine) {
    EXPECT_FALSE(Util::IsDebugBuild());
    engine::AppSettings development;
    development.developmentBuild = true;
    ResetEngine(development);
    EXPECT_TRUE(Util::IsDebugBuild());

    WriteAppFile("login.json", R"([{"name": "LoginRoot"}])");
    WriteAppFile("main.json", R"([{"name": "MainRoot"}])");
    const int32_t start = Util::AcitveScene();
    EXPECT_FALSE(Util::isLogin());
    ASSERT_TRUE(engine::Engine::LoadScene(appFolder_ / "login.json"));
    const int32_t login = Util::AcitveScene();
    EXPECT_TRUE(Util::isLogin());
    ASSERT_TRUE(engine::Engine::LoadScene(appFolder_ / "main.json"));
    EXPECT_FALSE(Util::isLogin());
    EXPECT_NE(login, start);
    EXPECT_NE(Util::AcitveScene(), login);
}

// A dialog that answers when the test says so.
class FakeDialog : public engine::Component, public ConfirmDialog {
public:
    void Init(const std::string& content, std::function<void(int)> onAnswer) override {
        shown = content;
        answer = std::move(onAnswer);
    }
    std::string shown;
    std::function<void(int)> answer;
};

TEST_F(UtilObjectsTest, ConfirmReloadReloadsOnOkOnly) {
    FakeDialog* box = GameObject::Create("MsgBox").AddComponent<FakeDialog>();
    engine::Engine::Step();
    const size_t idle = engine::MainThreadDispatcher::PendingJobs();
    Util::ConfirmReload(engine::Ref<engine::Object>(box), "reload?");
    EXPECT_EQ(box->shown, "reload?");
    ASSERT_TRUE(box->answer);
    box->answer(0);  // Cancel
    EXPECT_EQ(engine::MainThreadDispatcher::PendingJobs(), idle);
    box->answer(ConfirmDialog::kOk);
    EXPECT_EQ(engine::MainThreadDispatcher::PendingJobs(), idle + 1) << "the reload is queued";

    engine::Ref<engine::Object> dead(box);
    engine::Destroy(box->gameObject());
    engine::Engine::Step();
    Util::ConfirmReload(dead, "again");  // nothing happens, nothing breaks
    Util::ConfirmReload(nullptr, "none");
}

TEST_F(UtilObjectsTest, ReloadAndScriptTextCanBePostedFromAnyThread) {
    engine::Engine::Step();
    const size_t idle = engine::MainThreadDispatcher::PendingJobs();
    std::thread worker([] {
        Util::Reload();
        Util::RunOnMainThread("x = 1");
    });
    worker.join();
    EXPECT_EQ(engine::MainThreadDispatcher::PendingJobs(), idle + 2);
    engine::Engine::Step();  // no game manager: the jobs find nothing to do
    EXPECT_EQ(engine::MainThreadDispatcher::PendingJobs(), 0u);
}

}  // namespace
