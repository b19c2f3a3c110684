// The engine's order of life-cycle callbacks, and the engine's null test after a deferred destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Ref;

namespace {

// Shared by the tests below and outlives each of them, so a test that reads it clears it first;
// otherwise entries of an earlier test would stand in front of its own.
std::vector<std::string> journal;

// Writes "<object>.<callback>" for every callback it hears.
class Recorder : public Component {
public:
    // Optional hook that lets a test act from inside the frame. Left empty it is skipped, since
    // calling an empty std::function throws.
    std::function<void()> onUpdate;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Noted before the hook runs, so whatever the hook causes lands after this entry:
        // "A.Update", then "B.Awake".
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    // Entries carry the object's name alone, so two Recorders on one object could not be told
    // apart.
    void Note(const char* what) { journal.push_back(gameObject().name() + "." + what); }
};

// A frame boundary in the journal.
void Frame() {
    // The bar goes in before the step. Entries that follow it came from that frame or from calls
    // made after it, such as the "A.OnDisable" that SetActive(false) writes between two frames.
    journal.push_back("|");
    Engine::Step(1.0 / 30);
}

// Deactivates the object before the caller can add a component, so a Recorder added afterwards
// does not wake. Adding it first would put "A.Awake" and "A.OnEnable" in the journal.
GameObject& Inactive(const char* name, GameObject* parent = nullptr) {
    GameObject& go = GameObject::Create(name, parent);
    go.SetActive(false);
    return go;
}

// One scenario: run drives the engine, then the whole journal must equal expected, so a missing,
// extra or misplaced callback fails the case. The name also becomes part of the test's name.
struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> expected;
};

const Case kCases[] = {
    {"created active: awake and enabled at once, started before the first update",
     [] {
         GameObject::Create("A").AddComponent<Recorder>();
         // Two frames, because the second shows that Start is not repeated.
         Frame();
         Frame();
     },
     {"A.Awake", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate", "|", "A.Update", "A.LateUpdate"}},
    {"created inactive: hears nothing",
     [] {
         Inactive("A").AddComponent<Recorder>();
         Frame();
         Frame();
     },
     {"|", "|"}},
    {"activated later: wakes on activation, starts in the next frame",
     [] {
         GameObject& a = Inactive("A");
         a.AddComponent<Recorder>();
         Frame();
         // Awake and OnEnable come from inside this call, hence before the second bar; Start waits
         // for the frame itself.
         a.SetActive(true);
         Frame();
     },
     {"|", "A.Awake", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate"}},
    {"activating a parent wakes its children after it",
     [] {
         GameObject& p = Inactive("P");
         // The child gets its Recorder before the parent does, so the expected order, P before C,
         // can't come from the order in which the components were added.
         GameObject::Create("C", &p).AddComponent<Recorder>();
         p.AddComponent<Recorder>();
         p.SetActive(true);
     },
     {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}},
    {"a child inactive itself stays asleep when its parent activates",
     [] {
         GameObject& p = Inactive("P");
         // P carries no Recorder, so the bar is the sole entry unless C wakes by mistake.
         Inactive("C", &p).AddComponent<Recorder>();
         p.SetActive(true);
         Frame();
     },
     {"|"}},
    {"a disabled component wakes but neither enables nor starts until enabled",
     [] {
         GameObject& a = Inactive("A");
         Recorder* r = a.AddComponent<Recorder>();
         // Disabled while the object still sleeps, so that activation yields Awake alone. Enabling
         // it later writes OnEnable at once, before the second bar, and Start follows in that
         // frame.
         r->set_enabled(false);
         a.SetActive(true);
         Frame();
         r->set_enabled(true);
         Frame();
     },
     {"A.Awake", "|", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate"}},
    {"deactivate and reactivate: no second Awake or Start",
     [] {
         GameObject& a = GameObject::Create("A");
         a.AddComponent<Recorder>();
         Frame();
         a.SetActive(false);
         Frame();
         a.SetActive(true);
         Frame();
     },
     {"A.Awake", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable", "|", "A.OnEnable", "|",
      "A.Update", "A.LateUpdate"}},
    {"a component added during Update wakes at once and starts in the next frame",
     [] {
         GameObject& a = GameObject::Create("A");
         Recorder* r = a.AddComponent<Recorder>();
         r->onUpdate = [r] {
             // Makes the hook fire once. Without this the second frame would create another B, and
             // its Awake and OnEnable would break the expected list.
             r->onUpdate = nullptr;
             GameObject::Create("B").AddComponent<Recorder>();
         };
         // Drops the Awake and OnEnable that AddComponent has just written, so the expected list
         // begins with the bar.
         journal.clear();
         Frame();
         Frame();
     },
     {"|", "A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "|", "B.Start", "A.Update", "B.Update",
      "A.LateUpdate", "B.LateUpdate"}},
    {"destroy takes effect at the end of the frame",
     [] {
         GameObject& a = GameObject::Create("A");
         a.AddComponent<Recorder>();
         journal.clear();
         Frame();
         // Called between frames, yet A still gets the Update and LateUpdate of the next one
         // before it goes. The third frame then leaves nothing but its bar.
         engine::Destroy(a);
         Frame();
         Frame();
     },
     {"|", "A.Start", "A.Update", "A.LateUpdate", "|", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy", "|"}},
    {"destroying a parent disables, then destroys, the whole hierarchy",
     [] {
         GameObject& p = GameObject::Create("P");
         p.AddComponent<Recorder>();
         GameObject::Create("C", &p).AddComponent<Recorder>();
         journal.clear();
         // Names P alone; C goes along as its child. Neither has started yet, and both still get
         // Start and a full frame first. Both OnDisable calls precede the first OnDestroy.
         engine::Destroy(p);
         Frame();
     },
     {"|", "P.Start", "C.Start", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate", "P.OnDisable", "C.OnDisable",
      "P.OnDestroy", "C.OnDestroy"}},
    {"an object that never woke is destroyed without callbacks",
     [] {
         GameObject& a = Inactive("A");
         a.AddComponent<Recorder>();
         engine::Destroy(a);
         Frame();
     },
     {"|"}},
    {"destroying a component leaves its object",
     [] {
         GameObject& a = GameObject::Create("A");
         Recorder* r = a.AddComponent<Recorder>();
         // Passes the component, not the object. The Recorder still runs its first frame, and
         // after that the lookup finds nothing while the object lives on.
         engine::Destroy(*r);
         Frame();
         EXPECT_TRUE(a.IsAlive());
         EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
     },
     {"A.Awake", "A.OnEnable", "|", "A.Start", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}},
    {"pause and focus reach awake components of active objects only",
     [] {
         GameObject::Create("A").AddComponent<Recorder>();
         // B never wakes, so it must stay silent in both calls below.
         Inactive("B").AddComponent<Recorder>();
         journal.clear();
         Engine::SetApplicationPause(true);
         Engine::SetApplicationFocus(false);
     },
     {"A.Pause(true)", "A.Focus(false)"}},
    {"quitting inside a frame: the frame ends, then quit callbacks, then destruction",
     [] {
         GameObject& a = GameObject::Create("A");
         Recorder* r = a.AddComponent<Recorder>();
         Inactive("B").AddComponent<Recorder>();
         // Quit is requested from the middle of the frame; "A.LateUpdate" ahead of "A.Quit" shows
         // that the frame is finished first. B never woke and so leaves no entry, not even on
         // destruction.
         r->onUpdate = [] { engine::Application::Quit(); };
         journal.clear();
         Frame();
         EXPECT_FALSE(engine::Application::isPlaying());
         // A step after quitting reports false. It is called directly, so no second bar is
         // written, and any callback it made would spoil the comparison.
         EXPECT_FALSE(Engine::Step());
     },
     {"|", "A.Start", "A.Update", "A.LateUpdate", "A.Quit", "A.OnDisable", "A.OnDestroy"}},
};

class LifecycleOrder : public testsupport::EngineTest, public ::testing::WithParamInterface<Case> {};

TEST_P(LifecycleOrder, FollowsTheEngine) {
    journal.clear();
    GetParam().run();
    EXPECT_EQ(journal, GetParam().expected);
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so
// other characters become underscores: "created inactive: hears nothing" turns into
// "created_inactive__hears_nothing". Two case names that differ in punctuation alone would
// collide.
INSTANTIATE_TEST_SUITE_P(Cases, LifecycleOrder, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast is needed because std::isalnum is undefined for negative values, and plain char may
    // be signed.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

class Destruction : public testsupport::EngineTest {};

TEST_F(Destruction, HandlesTestNullOnlyAfterTheFrameEnds) {
    GameObject& parent = GameObject::Create("Parent");
    GameObject& child = GameObject::Create("Child", &parent);
    Recorder* recorder = child.AddComponent<Recorder>();
    // One handle each for the parent, its child and the child's component. Destroy is given just
    // the parent, so the other two show that the whole hierarchy goes.
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> recorderRef(recorder);
    // Starts false, so the test also fails if the driver's Update is not reached.
    bool aliveInsideFrame = false;
    Recorder* driver = GameObject::Create("Driver").AddComponent<Recorder>();
    driver->onUpdate = [&] {
        engine::Destroy(parent);
        aliveInsideFrame = parentRef && childRef && recorderRef && parent.IsPendingDestroy();
        // Still found until the frame ends.
        aliveInsideFrame = aliveInsideFrame && GameObject::Find("Child") == &child;
    };
    Engine::Step();
    EXPECT_TRUE(aliveInsideFrame);
    // From here on the plain references and the recorder pointer must not be used; the handles can
    // still be asked.
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(recorderRef.get(), nullptr);
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
}

TEST_F(Destruction, DestroyInsideOnDestroyAndTwiceIsSafe) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    Ref<GameObject> bRef(b);
    struct Chain : Component {
        GameObject* next = nullptr;
        void OnDestroy() override {
            // Runs while the objects of this frame are already being destroyed, so b joins late
            // and must still go in the same step.
            if (next) engine::Destroy(*next);
            engine::Destroy(gameObject());  // already under way: nothing happens
        }
    };
    a.AddComponent<Chain>()->next = &b;
    engine::Destroy(a);
    // Asking twice for the same object must have no further effect.
    engine::Destroy(a);
    Engine::Step();
    EXPECT_FALSE(bRef) << "an object destroyed from OnDestroy goes in the same frame";
}

TEST_F(Destruction, DestroyImmediateDuringUpdateDoesNotDisturbTheFrame) {
    std::vector<GameObject*> victims;
    for (int i = 0; i < 5; ++i) victims.push_back(&GameObject::Create("V" + std::to_string(i)));
    for (GameObject* v : victims) v->AddComponent<Recorder>();
    Recorder* killer = GameObject::Create("K").AddComponent<Recorder>();
    killer->onUpdate = [&] {
        // K was created last, so the victims have had their Update by now but not their
        // LateUpdate. That is why "V4.LateUpdate" is expected zero times.
        for (GameObject* v : victims) engine::DestroyImmediate(*v);
        // The hook runs again in the second step, and the pointers are dead by then; an empty list
        // gives it nothing to destroy.
        victims.clear();
    };
    journal.clear();
    Engine::Step();
    Engine::Step();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "V0.OnDestroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "V4.LateUpdate"), 0);
}

TEST_F(Destruction, ManyDestroyedOutsideAFrameLeaveTheOthersInCreationOrder) {
    // Holes left by destruction between frames must not reorder or lose the components after them.
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(&GameObject::Create("O" + std::to_string(i)));
        objects.back()->AddComponent<Recorder>();
    }
    Engine::Step();
    // Keeps every fourth object: 0, 1 and 2 go, 3 stays, and so on up to 39. Thirty go and ten
    // remain, with gaps between them.
    for (int i = 0; i < 40; ++i)
        if (i % 4 != 3) engine::DestroyImmediate(*objects[static_cast<std::size_t>(i)]);
    // Created while the gaps exist; it must still update last instead of taking an earlier place.
    GameObject::Create("Late").AddComponent<Recorder>();
    // Gives Late its first frame, so the measured one below has no Start in it.
    Engine::Step();
    journal.clear();
    Engine::Step();
    std::vector<std::string> updates;
    // The leading dot matters: "O3.LateUpdate" ends with "Update" but not with ".Update".
    for (const std::string& entry : journal)
        if (entry.ends_with(".Update")) updates.push_back(entry);
    std::vector<std::string> expected;
    for (int i = 3; i < 40; i += 4) expected.push_back("O" + std::to_string(i) + ".Update");
    expected.push_back("Late.Update");
    EXPECT_EQ(updates, expected);
}

class FrameCalls : public testsupport::EngineTest {};

// Per-frame callbacks go to the override the object's own type has, wherever in its bases it is.
TEST_F(FrameCalls, ReachTheOverrideOfTheObjectsType) {
    // Each override writes its own class into the entry, so the journal shows which one was
    // reached, not merely that a call was made.
    struct Base : Component {
        void Update() override { journal.push_back(gameObject().name() + ".Base.Update"); }
    };
    // Has no override of its own, so its Update must arrive in Base.
    struct Inherits : Base {};
    struct Overrides : Base {
        void Update() override { journal.push_back(gameObject().name() + ".Overrides.Update"); }
        void LateUpdate() override { journal.push_back(gameObject().name() + ".Overrides.LateUpdate"); }
    };
    struct OnlyLate : Component {
        void LateUpdate() override { journal.push_back(gameObject().name() + ".OnlyLate.LateUpdate"); }
    };
    GameObject::Create("I").AddComponent<Inherits>();
    GameObject::Create("O").AddComponent<Overrides>();
    GameObject::Create("L").AddComponent<OnlyLate>();
    Engine::Step();
    journal.clear();
    Engine::Step();
    // Updates of all objects come before the first LateUpdate, so O appears twice in a row: last
    // in the one pass, first in the other.
    EXPECT_EQ(journal, (std::vector<std::string>{"I.Base.Update", "O.Overrides.Update", "O.Overrides.LateUpdate",
                                                 "L.OnlyLate.LateUpdate"}));
}

TEST_F(Destruction, ATransformGoesOnlyWithItsObject) {
    GameObject& a = GameObject::Create("A");
    // Aimed at the transform alone, the request changes nothing: after the frame both the object
    // and its Transform are still there.
    engine::Destroy(a.transform());
    Engine::Step();
    EXPECT_TRUE(a.IsAlive());
    EXPECT_NE(a.GetComponent<engine::Transform>(), nullptr);
}

}  // namespace
