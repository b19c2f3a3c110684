// Built-in resources and templates from the app folder, and scene files.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "support/ConsoleCapture.h"
#include "support/EngineFixture.h"

using engine::Component;
using engine::Engine;
using engine::GameObject;
using engine::Resources;

namespace {

// Each test writes its own files into the app folder, loads them through Resources or
// Engine::LoadScene and checks which objects result. TemplateProbe copies its fields when it wakes
// and adds its object's name to this list, so the tests can tell both what was set before Awake
// and in which order objects woke or were destroyed. The list outlives a single test, which is why
// the fixture clears it in SetUp.
std::vector<std::string> woke;

// What a template's fields set, and what Awake saw of them.
class TemplateProbe : public Component {
public:
    int depth = 0;
    std::string title;
    bool flag = false;
    double speed = 0;
    // The -1 here and in childrenAtAwake shows that Awake has not run, since 0 is a valid depth
    // and a valid child count.
    int depthAtAwake = -1;
    std::string titleAtAwake;
    int childrenAtAwake = -1;

    void Awake() override {
        // The copies are taken at this moment, so a field set after Awake would leave its copy at
        // the default and give the wrong order away.
        depthAtAwake = depth;
        titleAtAwake = title;
        childrenAtAwake = transform().childCount();
        woke.push_back(gameObject().name());
    }
    // The prefix lets destructions share the list with wakes, so a test can compare their order.
    void OnDestroy() override { woke.push_back("destroyed " + gameObject().name()); }

    static void Bind(engine::TypeBuilder<TemplateProbe>& b) {
        // These names are the keys a template uses under "fields". A key that is not bound here,
        // such as "nosuchfield", is reported on the console and the component is still made.
        b.Base<Component>()
            .AsComponent()
            .Property("depth", &TemplateProbe::depth)
            .Property("title", &TemplateProbe::title)
            .Property("flag", &TemplateProbe::flag)
            .Property("speed", &TemplateProbe::speed);
    }
};

class ResourcesTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        static std::once_flag once;
        // SetUp runs before every test, but the type is registered once per process.
        std::call_once(once, [] { engine::Register<TemplateProbe>("EngineTest.TemplateProbe"); });
        EngineTest::SetUp();
        woke.clear();
    }
};

struct PathCase {
    const char* asked;
    const char* expectedFile;  // relative to Resources/, or "" for none
};

class ResourcePaths : public ResourcesTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ResourcePaths, Resolve) {
    WriteAppFile("Resources/Prefabs/ZipSceneCtrl.prefab", "{}");
    // Shares its stem with the .prefab above, so a request without an extension has to prefer the
    // .prefab, while one that names .txt must still get this file.
    WriteAppFile("Resources/Prefabs/ZipSceneCtrl.txt", "notes");
    WriteAppFile("Resources/Prefabs/CommonPrefabs/MsgBox_Ok.json", "{}");
    WriteAppFile("Resources/Texts/hello.txt", "hi");
    WriteAppFile("Resources/Lua/main.lua.bytes", "return 1");
    // Lies just outside Resources. The "../secret" cases therefore point at a file that exists,
    // and are refused for leaving the folder, not for finding nothing.
    WriteAppFile("secret.txt", "outside");
    const auto found = Resources::Resolve(GetParam().asked);
    if (*GetParam().expectedFile == '\0') {
        // The message is evaluated only if the expectation fails, which is when found holds a
        // path, so the dereference never meets an empty optional.
        EXPECT_FALSE(found) << found->string();
    } else {
        ASSERT_TRUE(found);
        // Path equality ignores a doubled slash but not a "." element, so for "./Texts//hello.txt"
        // the leading "./" must have been removed.
        EXPECT_EQ(*found, appFolder_ / "Resources" / GetParam().expectedFile);
    }
}

// An extension is not always taken literally: MsgBox_Ok.prefab falls back to the .json of the same
// stem, and main.lua, which already has an extension, still gains .bytes. Absolute paths, paths
// that climb out and the empty path give no result.
INSTANTIATE_TEST_SUITE_P(Cases, ResourcePaths,
                         ::testing::Values(PathCase{"Prefabs/ZipSceneCtrl", "Prefabs/ZipSceneCtrl.prefab"},
                                           PathCase{"Prefabs/ZipSceneCtrl.prefab", "Prefabs/ZipSceneCtrl.prefab"},
                                           PathCase{"Prefabs/ZipSceneCtrl.txt", "Prefabs/ZipSceneCtrl.txt"},
                                           PathCase{"Prefabs/CommonPrefabs/MsgBox_Ok.prefab", "Prefabs/CommonPrefabs/MsgBox_Ok.json"},
                                           PathCase{"Texts/hello", "Texts/hello.txt"},
                                           PathCase{"Lua/main.lua", "Lua/main.lua.bytes"},
                                           PathCase{"./Texts//hello.txt", "Texts/hello.txt"},
                                           PathCase{"Prefabs/Missing", ""},
                                           PathCase{"../secret", ""},
                                           PathCase{"Texts/../../secret.txt", ""},
                                           PathCase{"/etc/passwd", ""},
                                           PathCase{"", ""}));

// The unknown type stands between two probes to show that skipping it does not end the list. The
// probes use the full and the short registered name, and one is disabled. Of the two children, one
// is inactive.
constexpr const char* kPanel = R"({
  "name": "Panel", "tag": "UI", "layer": 5,
  "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
  "components": [
    {"type": "EngineTest.TemplateProbe", "fields": {"depth": 100, "title": "Hello", "flag": true, "speed": 1.5}},
    {"type": "No.Such.Component"},
    {"type": "TemplateProbe", "enabled": false, "fields": {"nosuchfield": 1, "depth": 7}}
  ],
  "children": [
    {"name": "Title", "components": [{"type": "TemplateProbe", "fields": {"title": "child"}}]},
    {"name": "Hidden", "active": false, "components": [{"type": "TemplateProbe"}]}
  ]
})";

TEST_F(ResourcesTest, InstantiateSetsEveryFieldBeforeAnythingWakes) {
    WriteAppFile("Resources/Prefabs/Panel.prefab", kPanel);
    // Instantiate below finds its parent by this name, so the object has to exist first.
    GameObject& gui = GameObject::Create("GUI");
    // Capture starts before the load, so messages from loading and from instantiating are both
    // caught.
    testsupport::ConsoleCapture console;
    engine::Prefab* prefab = Resources::LoadPrefab("Prefabs/Panel");
    ASSERT_NE(prefab, nullptr);
    // Both spellings resolve to the same file and must give the same object, not a second copy.
    EXPECT_EQ(Resources::LoadPrefab("Prefabs/Panel.prefab"), prefab) << "loaded once";
    GameObject* panel = engine::Instantiate(*prefab, "GUI");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "Panel(Clone)");
    EXPECT_EQ(panel->parent(), &gui);
    EXPECT_EQ(panel->tag(), "UI");
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->transform().localPosition, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(panel->transform().localScale, (engine::Vector3{2, 2, 2}));

    auto probes = panel->GetComponents<TemplateProbe>();
    ASSERT_EQ(probes.size(), 2u) << "the unknown type is skipped, the rest kept";
    EXPECT_EQ(probes[0]->depthAtAwake, 100);
    EXPECT_EQ(probes[0]->titleAtAwake, "Hello");
    EXPECT_EQ(probes[0]->childrenAtAwake, 2) << "children exist before the root wakes";
    EXPECT_TRUE(probes[0]->flag);
    EXPECT_EQ(probes[0]->speed, 1.5);
    EXPECT_FALSE(probes[1]->enabled());
    // A disabled component still wakes, with its fields already set.
    EXPECT_EQ(probes[1]->depthAtAwake, 7);

    GameObject* title = panel->FindChild("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetComponent<TemplateProbe>()->titleAtAwake, "child");
    GameObject* hidden = panel->FindChild("Hidden");
    ASSERT_NE(hidden, nullptr);
    // Awake is held back while the object is inactive, so "Hidden" is also missing from the list
    // below.
    EXPECT_FALSE(hidden->GetComponent<TemplateProbe>()->awoken());
    // The root's name appears twice because both of its probes wake, the disabled one included,
    // and they do so before the child.
    EXPECT_EQ(woke, (std::vector<std::string>{"Panel(Clone)", "Panel(Clone)", "Title"}));

    EXPECT_TRUE(console.Contains("No.Such.Component"));
    EXPECT_TRUE(console.Contains("nosuchfield"));
}

TEST_F(ResourcesTest, InstantiateUnderAMissingParentMakesNothing) {
    WriteAppFile("Resources/Prefabs/Panel.prefab", kPanel);
    testsupport::ConsoleCapture console;
    EXPECT_EQ(engine::Instantiate(*Resources::LoadPrefab("Prefabs/Panel"), "NoSuchParent"), nullptr);
    // The parent lookup fails without leaving a half-built panel among the roots.
    EXPECT_TRUE(GameObject::Roots().empty());
}

struct BadTemplate {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* json;
    const char* reason;
};

class BadTemplates : public ResourcesTest, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(BadTemplates, AreRejectedWithTheirReason) {
    WriteAppFile("Resources/Bad.prefab", GetParam().json);
    testsupport::ConsoleCapture console;
    EXPECT_EQ(Resources::LoadPrefab("Bad"), nullptr);
    // The reason is matched as a part of the message. On failure the last console text is shown,
    // with a check for an empty list because back() on one is undefined.
    EXPECT_TRUE(console.Contains(GetParam().reason)) << (console.Texts().empty() ? "" : console.Texts().back());
}

// A structural error rejects the whole template, unlike an unknown component type, which is merely
// skipped. In DeepChild the parent "A" is well formed, yet the bad "active" of its child "B" makes
// the load return null, and the message names the child.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTemplates,
    ::testing::Values(BadTemplate{"NotJson", "{", "not valid JSON"}, BadTemplate{"Array", "[]", "must be a JSON object"},
                      BadTemplate{"NumberName", R"({"name": 5})", "name of an unnamed object is not text"},
                      BadTemplate{"ChildrenObject", R"({"name": "A", "children": {}})", "children of 'A' is not an array"},
                      BadTemplate{"NoType", R"({"name": "A", "components": [{"fields": {}}]})", "has no type name"},
                      BadTemplate{"DeepChild", R"({"name": "A", "children": [{"name": "B", "active": "yes"}]})",
                                  "active of 'B'"},
                      BadTemplate{"ShortVector", R"({"name": "A", "transform": {"scale": [1, 1]}})", "transform.scale"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, TextAssetsAreBinarySafe) {
    // Seven bytes with a NUL in fifth place: reading the file as a C string would end after
    // "\x1bLua".
    const std::string bytes("\x1bLua\0\x01\x02", 7);
    WriteAppFile("Resources/Lua/boot.lua.bytes", bytes);
    engine::TextAsset* text = Resources::LoadText("Lua/boot.lua");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->bytes(), bytes);
    EXPECT_EQ(Resources::LoadText("Lua/none"), nullptr);
    // Unloading ends the asset and the Ref turns false, whereas the raw pointer gives no such sign
    // and must not be used afterwards.
    engine::Ref<engine::TextAsset> ref(text);
    Resources::UnloadAll();
    EXPECT_FALSE(ref);
}

class Scenes : public ResourcesTest {};

TEST_F(Scenes, LoadingANewSceneKeepsOnlyObjectsMarkedToStay) {
    WriteAppFile("scene1.json", R"([
        {"name": "GameManager", "components": [{"type": "TemplateProbe", "fields": {"depth": 1}}]},
        {"name": "Level", "components": [{"type": "TemplateProbe"}]}
    ])");
    WriteAppFile("scene2.json", R"([{"name": "Level2", "components": [{"type": "TemplateProbe"}]}])");
    std::string error;
    ASSERT_TRUE(Engine::LoadScene(appFolder_ / "scene1.json", &error)) << error;
    GameObject* gm = GameObject::Find("GameManager");
    ASSERT_NE(gm, nullptr);
    engine::DontDestroyOnLoad(*gm);
    Engine::Step();
    // Drops the wakes of the first scene, so the list holds just what the second load causes.
    woke.clear();
    ASSERT_TRUE(Engine::LoadScene(appFolder_ / "scene2.json", &error)) << error;
    // Outside a frame the switch happens within the call: the old object is destroyed before the
    // new one wakes. GameManager appears in neither role, so it was not destroyed and rebuilt.
    EXPECT_EQ(woke, (std::vector<std::string>{"destroyed Level", "Level2"}));
    EXPECT_EQ(GameObject::Find("GameManager"), gm);
    EXPECT_EQ(GameObject::Find("Level"), nullptr);
    EXPECT_NE(GameObject::Find("Level2"), nullptr);
}

TEST_F(Scenes, ASceneLoadedDuringAFrameReplacesTheOldOneAtItsEnd) {
    WriteAppFile("a.json", R"([{"name": "A"}])");
    WriteAppFile("b.json", R"([{"name": "B"}])");
    ASSERT_TRUE(Engine::LoadScene(appFolder_ / "a.json"));
    struct Loader : Component {
        std::filesystem::path next;
        bool sawOldSceneAfterLoad = false;
        void Update() override {
            // The path is cleared after the first load, so later updates do not load again.
            if (next.empty()) return;
            Engine::LoadScene(next);
            next.clear();
            // Still inside Update, after LoadScene has returned: "A" must be found here because
            // the switch waits for the end of the frame.
            sawOldSceneAfterLoad = GameObject::Find("A") != nullptr;
        }
    };
    GameObject& keeper = GameObject::Create("Keeper");
    // Without this the load would destroy the loader, which the test still reads after the step.
    engine::DontDestroyOnLoad(keeper);
    Loader* loader = keeper.AddComponent<Loader>();
    loader->next = appFolder_ / "b.json";
    Engine::Step();
    EXPECT_TRUE(loader->sawOldSceneAfterLoad);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_NE(GameObject::Find("B"), nullptr);
}

TEST_F(Scenes, AMalformedSceneChangesNothing) {
    GameObject& existing = GameObject::Create("Existing");
    struct Case {
        const char* content;
        const char* reason;
    };
    // In the last case object 0 is valid and object 1 is not. "A" must not appear even so, which
    // means the whole file is checked before anything is created; the root count at the end would
    // show it.
    for (const Case& c : {Case{"{\"name\": \"A\"}", "JSON array"}, Case{"[1]", "object 0"}, Case{"[", "not valid JSON"},
                          Case{R"([{"name": "A"}, {"children": 3}])", "object 1: children"}}) {
        WriteAppFile("scene.json", c.content);
        // Declared inside the loop so that a message from an earlier case cannot satisfy this one.
        std::string error;
        EXPECT_FALSE(Engine::LoadScene(appFolder_ / "scene.json", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
    std::string error;
    EXPECT_FALSE(Engine::LoadScene(appFolder_ / "none.json", &error));
    EXPECT_TRUE(existing.IsAlive());
    EXPECT_EQ(GameObject::Roots().size(), 1u);
}

}  // namespace
