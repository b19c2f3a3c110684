// Scene objects: lookups, the hierarchy, components by type name; time and application values.
#include <gtest/gtest.h>

#include <mutex>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;

namespace {

// Builds small hierarchies directly in code and checks what lookups, reparenting and component
// calls make of them, then checks clock values after frames of known length and application values
// after resets with given settings. Marker and Special are registered under type names so that
// components can be added and found by text as well as by C++ type; Special derives from Marker,
// so a search for the base counts both. Refused calls are checked through their return value or
// unchanged state and often through a captured console message as well.
class Marker : public Component {};
class Special : public Marker {
public:
    static void Bind(engine::TypeBuilder<Special>& b) { b.Base<Marker>().AsComponent(); }
};
// Marker has no Bind member, so this function is handed to Register explicitly, while Special is
// registered through its own static Bind.
void BindMarker(engine::TypeBuilder<Marker>& b) { b.Base<Component>().AsComponent(); }

class SceneObjects : public testsupport::EngineTest {
protected:
    void SetUp() override {
        static std::once_flag once;
        // The fixture is set up for every test, but the types are registered once per process.
        std::call_once(once, [] {
            engine::Register<Marker>("EngineTest.Marker", &BindMarker);
            engine::Register<Special>("EngineTest.Special");
        });
        EngineTest::SetUp();
    }
};

TEST_F(SceneObjects, FindSeesActiveObjectsByNameOrPath) {
    GameObject& gui = GameObject::Create("GUI");
    GameObject& root = GameObject::Create("UIRoot", &gui);
    GameObject& panel = GameObject::Create("Panel", &root);
    GameObject& hiddenParent = GameObject::Create("HiddenParent");
    // A second "Panel", active itself but under a parent that is switched off below, so a search
    // by name has to return the other one.
    GameObject::Create("Panel", &hiddenParent);
    hiddenParent.SetActive(false);
    panel.set_tag("Player");

    struct Case {
        const char* query;
        GameObject* expected;
    };
    // A leading slash ties the path to a root object, so "/UIRoot" fails because UIRoot sits under
    // GUI. Without the slash a path may begin anywhere, which is why "UIRoot/Panel" matches.
    for (const Case& c : {Case{"GUI", &gui}, Case{"Panel", &panel}, Case{"UIRoot/Panel", &panel},
                          Case{"/GUI/UIRoot/Panel", &panel}, Case{"GUI/UIRoot", &root}, Case{"/UIRoot", nullptr},
                          Case{"HiddenParent", nullptr}, Case{"HiddenParent/Panel", nullptr}, Case{"Nothing", nullptr}}) {
        EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;
    }
    EXPECT_EQ(GameObject::FindWithTag("Player"), &panel);
    // Five objects exist. Panel carries another tag and two are inactive, which leaves GUI and
    // UIRoot.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 2u);
    panel.SetActive(false);
    EXPECT_EQ(GameObject::FindWithTag("Player"), nullptr);
    EXPECT_EQ(gui.FindChild("UIRoot/Panel"), &panel) << "FindChild sees inactive children";
}

TEST_F(SceneObjects, ComponentsByTypeAndByRegisteredName) {
    GameObject& go = GameObject::Create("A");
    Marker* marker = go.AddComponent<Marker>();
    Component* special = go.AddComponent("EngineTest.Special");
    ASSERT_NE(special, nullptr);
    EXPECT_NE(dynamic_cast<Special*>(special), nullptr);
    EXPECT_EQ(go.GetComponent("Marker"), marker) << "first of the type or a derived one";
    EXPECT_EQ(go.GetComponent("EngineTest.Special"), special);
    // Asking for Marker also returns the derived Special.
    EXPECT_EQ(go.GetComponents<Marker>().size(), 2u);
    EXPECT_EQ(go.GetComponent("NoSuchType"), nullptr);

    // Capture begins after the failed GetComponent above, so the message checked below has to come
    // from AddComponent.
    testsupport::ConsoleCapture console;
    EXPECT_EQ(go.AddComponent("NoSuchType"), nullptr);
    EXPECT_EQ(go.AddComponent("Engine.GameObject"), nullptr) << "not a component type";
    EXPECT_TRUE(console.Contains("NoSuchType"));

    GameObject& inactive = GameObject::Create("B");
    inactive.AddComponent<Marker>();
    inactive.SetActive(false);
    // Counts the Marker and the Special on A. The Marker on B is left out because its object is
    // inactive.
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>().size(), 2u);
    EXPECT_EQ(GameObject::FindObjectOfType<Special>(), special);
    Special* inChild = GameObject::Create("C", &go).AddComponent<Special>();
    // The object's own component comes before the child's, and the comparison depends on that
    // order.
    EXPECT_EQ(go.GetComponentsInChildren<Special>(), (std::vector<Special*>{static_cast<Special*>(special), inChild}));
}

TEST_F(SceneObjects, ReparentingFollowsActivationAndRefusesCycles) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B", &a);
    GameObject& off = GameObject::Create("Off");
    off.SetActive(false);
    struct Watch : Component {
        int enables = 0, disables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override { ++disables; }
    };
    // Adding the component to an active object calls OnEnable at once, so enables is already 1
    // before any move.
    Watch* w = b.AddComponent<Watch>();
    // Moving under an inactive parent disables the component although b itself was never switched
    // off.
    b.SetParent(&off);
    EXPECT_FALSE(b.activeInHierarchy());
    EXPECT_EQ(w->disables, 1);
    b.SetParent(nullptr);
    EXPECT_TRUE(b.activeInHierarchy());
    // One from being added and one from leaving the inactive parent.
    EXPECT_EQ(w->enables, 2);
    // A, Off and B, which became a root when it was detached.
    EXPECT_EQ(GameObject::Roots().size(), 3u);

    testsupport::ConsoleCapture console;
    GameObject& c = GameObject::Create("C", &b);
    // C is already a child of B, so this would close a loop. It is refused with a message and both
    // parents stay as they were.
    b.SetParent(&c);
    EXPECT_EQ(b.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_TRUE(console.Contains("own hierarchy"));
    EXPECT_EQ(c.transform().parent(), &b.transform());
    EXPECT_EQ(b.transform().GetChild(0), &c.transform());
}

TEST_F(SceneObjects, DontDestroyOnLoadNeedsARootObject) {
    GameObject& a = GameObject::Create("A");
    GameObject& child = GameObject::Create("Child", &a);
    testsupport::ConsoleCapture console;
    engine::DontDestroyOnLoad(child);
    EXPECT_FALSE(child.keepAcrossLoads());
    EXPECT_TRUE(console.Contains("root"));
    // Passing a component marks the object it sits on.
    engine::DontDestroyOnLoad(*a.AddComponent<Marker>());
    EXPECT_TRUE(a.keepAcrossLoads());
}

TEST_F(SceneObjects, ComponentCallbackExceptionsAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("update failed"); }
    };
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    GameObject::Create("T").AddComponent<Thrower>();
    Counter* counter = GameObject::Create("C").AddComponent<Counter>();
    testsupport::ConsoleCapture console;
    Engine::Step();
    // The thrower's exception is caught per callback, so in the same frame the other object still
    // gets its update.
    EXPECT_EQ(counter->updates, 1);
    EXPECT_TRUE(console.Contains("update failed"));
}

class TimeAndApplication : public testsupport::EngineTest {};

TEST_F(TimeAndApplication, FrameTimesFollowTheVirtualClockAndTheTimeScale) {
    Engine::Step(0.5);
    engine::Time::set_timeScale(2.0f);
    // Frame 1 adds 0.5 s at scale 1, and frame 2 adds 0.25 s at scale 2, which is another 0.5 s.
    // Scaled time is therefore 1.0 and unscaled time 0.75.
    Engine::Step(0.25);
    EXPECT_EQ(engine::Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 0.75);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 1.0);
    EXPECT_DOUBLE_EQ(engine::Time::realtimeSinceStartup(), 0.75);
    // A negative scale is held at 0, so scaled time cannot run backwards.
    engine::Time::set_timeScale(-1.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Six frames of 0.3 s make 1.8 s and a seventh covers the remaining 0.2 s, so the clock lands
    // on 0.75 + 2.0. The scale of 0 does not slow real time.
    Engine::Advance(2.0, 0.3);
    EXPECT_DOUBLE_EQ(engine::Time::realtimeSinceStartup(), 2.75);
    EXPECT_EQ(engine::Time::frameCount(), 2 + 7);
}

TEST_F(TimeAndApplication, PathsPlatformAndDeviceComeFromTheRunsSettings) {
    EXPECT_EQ(engine::Application::dataPath(), appFolder_.string());
    EXPECT_EQ(engine::Application::streamingAssetsPath(), (appFolder_ / "StreamingAssets").string());
    EXPECT_EQ(engine::Application::persistentDataPath(), dataFolder_.string());
    EXPECT_EQ(engine::Application::productName(), "app");
    EXPECT_EQ(engine::Application::platform(), engine::PlatformKind::Android);
    EXPECT_FALSE(engine::Application::isEditor());
    EXPECT_TRUE(engine::Application::isPlaying());

    engine::AppSettings editor;
    editor.platform = engine::PlatformKind::Editor;
    editor.version = "2.3.4";
    ResetEngine(editor);
    EXPECT_TRUE(engine::Application::isEditor());
    EXPECT_EQ(engine::Application::version(), "2.3.4");

    engine::Application::set_targetFrameRate(30);
    engine::Screen::set_sleepTimeout(engine::SleepTimeout::NeverSleep);
    engine::Screen::SetResolution(750, 1334);
    engine::SystemInfo::set_deviceUniqueIdentifier("device-1");
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    // NeverSleep is reported as the number -1.
    EXPECT_EQ(engine::Screen::sleepTimeout(), -1);
    EXPECT_EQ(engine::Screen::width(), 750);
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "device-1");
    ResetEngine();
    EXPECT_EQ(engine::Application::targetFrameRate(), -1) << "a reset forgets what the last run recorded";
}

TEST_F(TimeAndApplication, WithoutADataFolderEachResetGetsAFreshTemporaryOne) {
    // Called directly and without settings, because the fixture's ResetEngine supplies a data
    // folder.
    engine::Engine::Reset();
    // Kept as a copy, since the same call gives another path after the next reset.
    const std::string first = engine::Application::persistentDataPath();
    EXPECT_TRUE(std::filesystem::is_directory(first));
    engine::Engine::Reset();
    EXPECT_FALSE(std::filesystem::exists(first)) << "removed by the next reset";
    EXPECT_NE(engine::Application::persistentDataPath(), first);
}

TEST_F(TimeAndApplication, RealTimeFramesArePacedByTheTargetFrameRate) {
    engine::Application::set_targetFrameRate(100);
    const auto start = std::chrono::steady_clock::now();
    engine::RealTimeLimits limits;
    limits.frames = 10;
    EXPECT_EQ(Engine::RunRealTime(limits), 10);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Ten frames at 100 per second take about 0.1 s; the bound is a little lower to leave room for
    // timing. There is no upper bound because a busy machine may take longer.
    EXPECT_GE(elapsed, 0.085);
    EXPECT_TRUE(Engine::HasQuit()) << "the last frame quits";
}

}  // namespace
