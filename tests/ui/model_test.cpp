// The character-model host over real bundles: set-up through the resource manager, the per-frame
// pipeline on the virtual clock, motions with priorities, the ordered events, taps and drags
// through the UI camera, the draw and colour matrices, and the registry.
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/UICamera.h"
#include "support/ConsoleCapture.h"
#include "ui/model/LAppDefine.h"
#include "ui/model/LAppModelProxy.h"

using namespace uitest;

namespace {

constexpr float kW = 400, kH = 800;  // the model's canvas

const char* kModelData = R"({"canvas": {"width": 400, "height": 800},
  "parameters": [{"id": "PARAM_ANGLE_X", "min": -100, "max": 100, "default": 0},
                 {"id": "PARAM_ANGLE_Y", "min": -100, "max": 100, "default": 0},
                 {"id": "PARAM_ANGLE_Z", "min": -100, "max": 100, "default": 0},
                 {"id": "PARAM_HAIR", "min": -10, "max": 10, "default": 0}],
  "parts": [{"id": "ARM_A", "opacity": 1}, {"id": "ARM_B", "opacity": 1}],
  "drawables": [{"id": "D_HEAD", "points": [[100, 0], [300, 200]]},
                {"id": "D_BODY", "points": [[50, 300], [350, 800]]}]})";

json Description() {
    return {{"model", "haru.moc"},
            {"textures", {"tex/t0"}},
            {"expressions", {{{"name", "smile"}, {"file", "exp/smile.json"}}, {{"name", "angry"}, {"file", "exp/angry.json"}}}},
            {"hit_areas", {{{"name", "head"}, {"id", "D_HEAD"}}, {{"name", "body"}, {"id", "D_BODY"}}}},
            {"init_param", {{{"id", "PARAM_HAIR"}, {"val", 2}}}},
            {"init_parts_visible", {{{"id", "ARM_B"}, {"val", 0.25}}}},
            {"motions",
             {{"tap_body", {{{"file", "mtn/short.mtn"}, {"fade_in", 0}, {"fade_out", 0}}, {{"file", "mtn/long.mtn"}, {"sound", "voice\\hello.wav"}}}},
              {"shake", {{{"file", "mtn/short.mtn"}, {"fade_in", 0}, {"fade_out", 0}}}},
              {"bad", {{{"file", "mtn/missing.mtn"}}, {{"file", "mtn/broken.mtn"}}, {{"file", ""}}}},
              {"escape", {{{"file", "../other/short.mtn"}}, {{"file", "mtn/../../other/short.mtn"}}, {{"file", "/live2d/haru/mtn/short.mtn"}},
                          {{"file", "mtn\\..\\..\\other\\short.mtn"}}}}}}};
}

class Models : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        engine::Screen::SetResolution(800, 600);
        engine::GameObject& cam = engine::GameObject::Create("Main Camera");
        cam.set_tag("MainCamera");
        cam.AddComponent<engine::Camera>()->orthographicSize = 3;  // 100 pixels a unit
        Live2dStatic::Live2DJsonDic().clear();
        Live2dStatic::allWorkingSet().clear();
    }
    void TearDown() override {
        engine::Input::set_acceleration({0, 0, -1});
        UiTest::TearDown();
    }

    void AddAsset(const std::string& path, engine::AssetKind kind, const std::vector<std::uint8_t>& bytes) {
        const std::string bundle = engine::bundle::Lower(Com::Vossa::Framework::Utils::BundleUtils::ResPath(path));
        const std::string asset = bundle.substr(bundle.find_last_of('/') + 1);
        testsupport::Put(appFolder_ / "StreamingAssets" / bundle, engine::bundle::Write({{asset, kind, bytes}}));
        bundles_.push_back({bundle, {}});
    }
    void AddText(const std::string& path, const std::string& text) { AddAsset(path, engine::AssetKind::Text, testsupport::ToBytes(text)); }

    // The model files under live2d/haru/, and one motion outside that folder.
    void BootWithModel(const json& description = Description(), const std::function<void()>& moreAssets = nullptr) {
        AddText("live2d/haru/haru.model.json", description.dump());
        AddText("live2d/haru/haru.moc.bytes", kModelData);
        AddAsset("live2d/haru/tex/t0.png", engine::AssetKind::Texture, engine::Texture2D(2, 2).EncodeToPNG());
        AddText("live2d/haru/exp/smile.json", R"({"fade_in": 0, "fade_out": 0, "params": [{"id": "PARAM_ANGLE_Y", "val": 5}]})");
        AddText("live2d/haru/exp/angry.json", R"({"fade_in": 0, "fade_out": 0, "params": [{"id": "PARAM_ANGLE_Y", "val": -5}]})");
        AddText("live2d/haru/mtn/short.mtn.bytes", "$fps=10\nPARAM_HAIR=1,1\n");           // 200 ms
        AddText("live2d/haru/mtn/long.mtn.bytes", "$fps=10\nPARAM_HAIR=1,1,1,1,1,1,1,1,1,1\n");  // 1 s
        AddText("live2d/haru/mtn/broken.mtn.bytes", "PARAM_HAIR=one\n");
        AddText("live2d/other/short.mtn.bytes", "$fps=10\nPARAM_HAIR=1\n");
        if (moreAssets) moreAssets();
        Boot();
        Live2dStatic::setJsonPath("Haru", "live2d/haru/haru.model.json");
    }

    // A character as a template makes it: the root named after the template, the host on a child
    // whose mesh (4 x 3 units on its x-z plane) is turned to face the camera.
    LAppModelProxy* Spawn(const std::string& name = "Haru", engine::Vector3 at = {}, bool withAudio = true) {
        engine::GameObject& root = engine::GameObject::Create(name + "(Clone)");
        root.transform().localPosition = at;
        engine::GameObject& child = engine::GameObject::Create("model", &root);
        child.transform().localEulerAngles = {-90, 0, 0};
        if (withAudio) child.AddComponent<engine::AudioSource>();
        child.AddComponent<engine::MeshFilter>()->bounds.size = {4, 0, 3};
        child.AddComponent<engine::MeshCollider>();
        auto* proxy = child.AddComponent<LAppModelProxy>();
        engine::Engine::Step(0.02);
        return proxy;
    }

    // Screen pixels of a point given across (u) and down (v) the model plane of a model at the origin.
    static toolkit::Vector2 Screen(float u, float v) { return {200 + 400 * u, 450 - 300 * v}; }

    // Every event and action, in the order they came.
    std::vector<std::string> events_;
    void Record(LAppModelProxy* p) {
        p->SetAnimationStartCallback([this](std::string g, int32_t i) { events_.push_back("start " + g + " " + std::to_string(i)); });
        p->SetAnimationEndCallback([this](std::string g) { events_.push_back("end " + g); });
        p->SetExpressionStartCallback([this](std::string n) { events_.push_back("expStart " + n); });
        p->SetExpressionEndCallback([this](std::string n) { events_.push_back("expEnd " + n); });
        p->SetMouthMoveStartCallback([this](std::string g, int32_t i) { events_.push_back("mouthStart " + g + " " + std::to_string(i)); });
        p->SetMouthMoveEndCallback([this](std::string g) { events_.push_back("mouthEnd " + g); });
    }
    LAppModelProxy::Action Note(std::string what) {
        return [this, what] { events_.push_back(what); };
    }
    static void Frames(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.02) engine::Engine::Step(0.02);
    }
};

int Count(const testsupport::ConsoleCapture& console, const std::string& fragment) {
    int n = 0;
    for (const auto& t : console.Texts()) n += t.find(fragment) != std::string::npos;
    return n;
}

float Param(LAppModelProxy* p, const std::string& id) { return p->GetModel()->GetLive2DModelEngine()->getParamFloat(id); }

}  // namespace

TEST(ColourMatrix, PropertiesOfTheHslMatrix) {
    using live2d::Vec3;
    auto near = [](Vec3 a, Vec3 b) { return std::fabs(a.x - b.x) < 1e-4 && std::fabs(a.y - b.y) < 1e-4 && std::fabs(a.z - b.z) < 1e-4; };
    auto str = [](Vec3 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")"; };
    const std::vector<Vec3> colours = {{1, 0, 0}, {0.2f, 0.5f, 0.9f}, {0, 0, 0}, {1, 1, 1}, {0.3f, 0.3f, 0.3f}};

    // Nothing asked: nothing changes.
    for (const Vec3& c : colours) EXPECT_TRUE(near(L2DColorConvertUtil::CreateHslMatrix(0, 0, 0).transform(c), c)) << str(c);

    // Without lightening, greys stay where they are whatever the hue and saturation.
    for (auto [hue, sat] : std::vector<std::pair<float, float>>{{90, 0}, {0, 100}, {45, -60}, {180, 30}, {-120, 100}})
        for (float g : {0.f, 0.25f, 0.6f, 1.f}) {
            Vec3 got = L2DColorConvertUtil::CreateHslMatrix(hue, sat, 0).transform({g, g, g});
            EXPECT_TRUE(near(got, {g, g, g})) << "hue " << hue << " sat " << sat << " grey " << g << " -> " << str(got);
        }

    // Lightening by l maps black to the grey l and leaves white; darkening scales towards black.
    for (float light : {10.f, 50.f, 100.f}) {
        float l = light / 100;
        auto m = L2DColorConvertUtil::CreateHslMatrix(0, 0, light);
        EXPECT_TRUE(near(m.transform({0, 0, 0}), {l, l, l})) << light << ": " << str(m.transform({0, 0, 0}));
        EXPECT_TRUE(near(m.transform({1, 1, 1}), {1, 1, 1})) << light << ": " << str(m.transform({1, 1, 1}));
    }
    EXPECT_TRUE(near(L2DColorConvertUtil::CreateHslMatrix(0, 0, -50).transform({1, 0.5f, 0}), {0.5f, 0.25f, 0}));

    // Full desaturation turns a colour into a grey; a hue turn of 120 degrees moves red to green.
    Vec3 grey = L2DColorConvertUtil::CreateHslMatrix(0, 100, 0).transform({0.9f, 0.3f, 0.3f});
    EXPECT_TRUE(near(grey, {0.5f, 0.5f, 0.5f})) << str(grey);
    Vec3 green = L2DColorConvertUtil::CreateHslMatrix(120, 0, 0).transform({1, 0, 0});
    EXPECT_TRUE(near(green, {0, 1, 0})) << str(green);
}

TEST_F(Models, SetUpLoadsEverythingTheDescriptionNamesThroughTheResourceManager) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    LAppModel* m = p->GetModel();
    ASSERT_TRUE(m->isInitialized());
    EXPECT_FALSE(m->isUpdating());
    EXPECT_EQ(m->modelHomeDir, "live2d/haru/");
    EXPECT_EQ(m->canvasWidth, kW);
    EXPECT_EQ(m->canvasHeight, kH);
    ASSERT_TRUE(m->GetLive2DModelEngine());
    ASSERT_TRUE(m->GetLive2DModelEngine()->getTexture(0));
    EXPECT_EQ(m->GetLive2DModelEngine()->getTexture(0)->width(), 2);
    ASSERT_EQ(m->expressions.size(), 2u);
    EXPECT_EQ(m->expressions[0].first, "smile");
    Frames(0.1);
    EXPECT_EQ(Param(p, "PARAM_HAIR"), 2);  // the initial value holds across frames
    EXPECT_EQ(m->GetLive2DModelEngine()->getPartsOpacity("ARM_B"), 0.25f);
    EXPECT_EQ(p->m_Obj.get(), engine::GameObject::Find("Haru(Clone)"));
    ASSERT_EQ(Live2dStatic::allWorkingSet().size(), 1u);
    EXPECT_EQ(Live2dStatic::allWorkingSet()[0].get(), p);
    EXPECT_GT(m->GetLive2DModelEngine()->updateCount(), 0);
    EXPECT_GT(m->GetLive2DModelEngine()->drawCount(), 0);  // after the cameras' render pass
    EXPECT_FALSE(m->asVoice->playOnAwake);
}

TEST_F(Models, RenderModeOneDrawsDuringTheUpdateToo) {
    BootWithModel(Description(), [this] {
        AddText("live2d/solo/solo.model.json", R"({"model": "solo.moc"})");
        AddText("live2d/solo/solo.moc.bytes", "{\"render_mode\": 1, " + std::string(kModelData).substr(1));
    });
    Live2dStatic::setJsonPath("Solo", "live2d/solo/solo.model.json");
    LAppModelProxy* usual = Spawn();
    LAppModelProxy* solo = Spawn("Solo");
    auto draws = [](LAppModelProxy* p) { return p->GetModel()->GetLive2DModelEngine()->drawCount(); };
    const int usualBefore = draws(usual), soloBefore = draws(solo);
    Frames(0.1);  // five frames
    EXPECT_EQ(draws(usual) - usualBefore, 5);
    EXPECT_EQ(draws(solo) - soloBefore, 10);
}

TEST_F(Models, WithoutADescriptionTheModelStaysIdleButRegistersAndDestroys) {
    BootWithModel();
    testsupport::ConsoleCapture console;
    LAppModelProxy* p = Spawn("Nobody", {}, false);
    EXPECT_TRUE(console.Contains("Live2D : AudioSource Component is NULL !"));
    // Nothing is asked of the resource manager for a template without a description.
    for (const auto& line : console.Lines()) EXPECT_NE(line.type, engine::LogType::Error) << line.text;
    EXPECT_TRUE(console.Contains("Live2D : no model description for Nobody"));
    EXPECT_FALSE(p->GetModel()->isInitialized());
    Frames(0.1);
    EXPECT_EQ(p->GetModel()->GetLive2DModelEngine(), nullptr);
    ASSERT_EQ(Live2dStatic::allWorkingSet().size(), 1u);
    bool tapped = false;
    p->SetClickCallback("body", [&] { tapped = true; });
    p->ClickEvent(Screen(0.5f, 0.7f).x, Screen(0.5f, 0.7f).y);  // no hit area, nothing happens
    EXPECT_FALSE(tapped);
    engine::Ref<engine::GameObject> root = p->m_Obj;
    p->Destroy();
    EXPECT_TRUE(Live2dStatic::allWorkingSet().empty());
    EXPECT_EQ(p->GetModel(), nullptr);
    engine::Engine::Step(0.02);
    EXPECT_FALSE(root);
}

TEST_F(Models, NamesThatLeaveTheModelFolderAreRefused) {
    json d = Description();
    d["model"] = "../other/haru.moc";
    BootWithModel(d);
    AddText("live2d/other/haru.moc.bytes", kModelData);
    testsupport::ConsoleCapture console;
    LAppModelProxy* p = Spawn();
    EXPECT_EQ(p->GetModel()->GetLive2DModelEngine(), nullptr);
    EXPECT_TRUE(console.Contains("refused a file outside the model folder: ../other/haru.moc"));
}

TEST_F(Models, MotionPathsThatLeaveTheModelFolderAreRefused) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    for (int no = 0; no < 4; ++no) {
        SCOPED_TRACE(no);
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(p->PlayAnimation("escape", no, LAppDefine::PRIORITY_NORMAL, nullptr, nullptr));
        EXPECT_TRUE(console.Contains("refused a file outside the model folder"));
        EXPECT_EQ(p->GetModel()->mainMotionManager.getReservePriority(), 0);
    }
}

TEST_F(Models, DrawMatrixMapsTheModelCornersOntoTheMeshCorners) {
    BootWithModel();
    LAppModelProxy* p = Spawn("Haru", {1.5f, -0.5f, 2});
    p->transform().localScale = {2, 1, 0.5f};
    p->transform().localEulerAngles = {-90, 30, 10};
    engine::Engine::Step(0.02);
    LAppModel* m = p->GetModel();
    struct Corner {
        float cx, cy;
        live2d::Vec3 local;
    };
    const std::vector<Corner> corners = {{0, 0, m->localP_LT}, {kW, 0, m->localP_RT}, {0, kH, m->localP_LB}, {kW, kH, {2, 0, -1.5f}}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
        live2d::Vec3 drawn = m->matrixHitArea.transform({c.cx, c.cy, 0});
        engine::Vector3 mesh = p->transform().TransformPoint({c.local.x, c.local.y, c.local.z});
        EXPECT_NEAR(drawn.x, mesh.x, 1e-4);
        EXPECT_NEAR(drawn.y, mesh.y, 1e-4);
        EXPECT_NEAR(drawn.z, mesh.z, 1e-4);
    }
}

TEST_F(Models, PriorityTable) {
    BootWithModel();
    struct Case {
        int playing, asked;
        bool started;
    };
    // The long motion plays at `playing`; then another is asked for at `asked`.
    const std::vector<Case> cases = {{1, 1, false}, {1, 2, true}, {1, 3, true}, {2, 1, false}, {2, 2, false},
                                     {2, 3, true},  {3, 2, false}, {3, 3, true}, {0, 1, true},  {0, 0, false}};
    LAppModelProxy* p = Spawn();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "playing " << c.playing << ", asked " << c.asked);
        p->GetModel()->mainMotionManager.stopAllMotions();
        Frames(0.04);
        if (c.playing) {
            ASSERT_TRUE(p->PlayAnimation("tap_body", 1, c.playing, nullptr, nullptr));
        }
        Frames(0.04);
        testsupport::ConsoleCapture console;
        EXPECT_EQ(p->PlayAnimation("tap_body", 0, c.asked, nullptr, nullptr), c.started);
        EXPECT_EQ(console.Contains("Do not play because book already playing, or playing a motion already.mtn/short.mtn"), !c.started);
    }
}

TEST_F(Models, AMotionThatCannotBeReadReleasesItsReservation) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    for (int no : {0, 1}) {
        testsupport::ConsoleCapture console;
        EXPECT_FALSE(p->PlayAnimation("bad", no, 2, nullptr, nullptr));
        EXPECT_TRUE(console.Contains(no == 0 ? "Failed to read the motion.mtn/missing.mtn" : "Failed to read the motion.mtn/broken.mtn"));
        EXPECT_EQ(p->GetModel()->mainMotionManager.getReservePriority(), 0);
    }
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(p->PlayAnimation("bad", 2, 2, nullptr, nullptr));
    EXPECT_FALSE(p->PlayAnimation("nothing", 0, 2, nullptr, nullptr));
    EXPECT_EQ(Count(console, "Motion name is invalid"), 2);
    EXPECT_TRUE(p->PlayAnimation("tap_body", 0, 2, nullptr, nullptr));
}

TEST_F(Models, FadesComeFromTheDescriptionAndDefaultToOneSecond) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    ASSERT_TRUE(p->PlayAnimation("tap_body", 0, 3, nullptr, nullptr));
    ASSERT_TRUE(p->PlayAnimation("tap_body", 1, 3, nullptr, nullptr));
    EXPECT_EQ(p->GetModel()->motions.at("tap_body_0")->getFadeIn(), 0);
    EXPECT_EQ(p->GetModel()->motions.at("tap_body_1")->getFadeIn(), 1000);
    EXPECT_EQ(p->GetModel()->motions.at("tap_body_1")->getFadeOut(), 1000);
}

TEST_F(Models, EventOrderTable) {
    BootWithModel();
    struct Case {
        const char* name;
        std::function<void(Models&, LAppModelProxy*)> run;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"a motion: its start callback before its start action; its end action before its end callback",
         [](Models& t, LAppModelProxy* p) {
             p->PlayAnimation("tap_body", 0, 2, t.Note("endFunc"), t.Note("startFunc"));
             Frames(0.4);
         },
         {"start tap_body 0", "startFunc", "endFunc", "end tap_body"}},
        {"a mouth motion",
         [](Models& t, LAppModelProxy* p) {
             p->PlayMouthAnim("tap_body", 0, 2, t.Note("endFunc"), t.Note("startFunc"));
             Frames(0.4);
         },
         {"mouthStart tap_body 0", "startFunc", "endFunc", "mouthEnd tap_body"}},
        {"the same group twice: one end event, both end actions",
         [](Models& t, LAppModelProxy* p) {
             p->PlayAnimation("tap_body", 0, 3, t.Note("endFunc 1"), nullptr);
             Frames(0.1);
             p->PlayAnimation("tap_body", 0, 3, t.Note("endFunc 2"), nullptr);
             Frames(0.4);
         },
         {"start tap_body 0", "start tap_body 0", "endFunc 1", "endFunc 2", "end tap_body"}},
        {"a motion started from a start callback is delivered in the same pass",
         [](Models& t, LAppModelProxy* p) {
             bool nested = false;
             p->SetAnimationStartCallback([&t, p, &nested](std::string g, int32_t i) {
                 t.events_.push_back("start " + g + " " + std::to_string(i));
                 if (!nested) {
                     nested = true;
                     p->PlayAnimation("tap_body", 1, 3, nullptr, t.Note("nested startFunc"));
                 }
             });
             p->PlayAnimation("tap_body", 0, 2, nullptr, t.Note("outer startFunc"));
             p->SetAnimationStartCallback([](std::string, int32_t) {});
         },
         {"start tap_body 0", "nested startFunc", "start tap_body 1", "outer startFunc"}},
        {"expressions: the start action before the start callback; replaced ends",
         [](Models& t, LAppModelProxy* p) {
             p->PlayExpression("smile", t.Note("smile endFunc"), t.Note("smile startFunc"));
             Frames(0.1);
             p->PlayExpression("angry", nullptr, t.Note("angry startFunc"));
             Frames(0.1);
             p->PlayExpression("nothing", t.Note("never"), t.Note("never"));
             Frames(0.1);
         },
         {"smile startFunc", "expStart smile", "angry startFunc", "expStart angry", "smile endFunc", "expEnd smile"}},
        {"stopped: no end until the model runs again",
         [](Models& t, LAppModelProxy* p) {
             p->PlayAnimation("tap_body", 0, 2, t.Note("endFunc"), nullptr);
             p->StopAnimation();
             Frames(0.5);
             t.events_.push_back("--");
             p->PlayMouthAnim("tap_body", 0, 2, nullptr, nullptr);
             Frames(0.4);
         },
         {"start tap_body 0", "--", "mouthStart tap_body 0", "endFunc", "end tap_body", "mouthEnd tap_body"}},
        {"the mouth queue emptied at once",
         [](Models& t, LAppModelProxy* p) {
             p->PlayMouthAnim("tap_body", 1, 2, t.Note("endFunc"), nullptr);
             Frames(0.1);
             p->StopMouthAnim();
             Frames(0.06);
             t.events_.push_back("--");
         },
         {"mouthStart tap_body 1", "endFunc", "mouthEnd tap_body", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LAppModelProxy* p = Spawn();
        Record(p);
        events_.clear();
        c.run(*this, p);
        EXPECT_EQ(events_, c.events);
        p->Destroy();
        engine::Engine::Step(0.02);
    }
}

TEST_F(Models, TheEventQueueRecoversFromAFailingCallback) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    Record(p);
    p->SetAnimationStartCallback([](std::string, int32_t) { throw std::runtime_error("boom"); });
    testsupport::ConsoleCapture console;
    EXPECT_TRUE(p->PlayAnimation("tap_body", 0, 2, nullptr, nullptr));
    EXPECT_TRUE(console.Contains("boom"));
    EXPECT_FALSE(p->GetModel()->queue.drainDisabled);
    EXPECT_TRUE(p->GetModel()->queue.eventQueueEntries.empty());
    Frames(0.4);
    p->PlayExpression("smile", nullptr, nullptr);
    EXPECT_EQ(events_, (std::vector<std::string>{"end tap_body", "expStart smile"}));
}

TEST_F(Models, FailingScriptActionsLeaveNoReservationOrEventBehind) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    Record(p);
    auto fail = [] { throw std::runtime_error("action fault"); };
    testsupport::ConsoleCapture console;
    EXPECT_TRUE(p->PlayAnimation("tap_body", 0, 2, fail, fail));
    EXPECT_EQ(p->GetModel()->mainMotionManager.getReservePriority(), 0);
    EXPECT_TRUE(p->PlayMouthAnim("tap_body", 0, 2, Note("mouth endFunc"), nullptr));
    p->CustomSetParamsOpen(fail);
    Frames(0.4);
    // The failing end action did not keep the other one, the end events or the frame's update back.
    EXPECT_EQ(events_, (std::vector<std::string>{"start tap_body 0", "mouthStart tap_body 0", "mouth endFunc", "end tap_body", "mouthEnd tap_body"}));
    EXPECT_TRUE(console.Contains("action fault"));
    EXPECT_GT(p->GetModel()->GetLive2DModelEngine()->updateCount(), 0);
    EXPECT_TRUE(p->PlayAnimation("tap_body", 0, 2, nullptr, nullptr));
}

TEST_F(Models, RandomExpressionsFollowTheTablesInsertionOrder) {
    json d = Description();
    d["expressions"] = {{{"name", "zeta"}, {"file", "exp/smile.json"}}, {{"name", "alpha"}, {"file", "exp/angry.json"}}};
    BootWithModel(d);
    LAppModelProxy* p = Spawn();
    Record(p);
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        p->GetModel()->rand.seed(seed);
        std::mt19937 copy(seed);
        float r = std::uniform_real_distribution<float>(0, 1)(copy);
        const char* expected = r < 0.5f ? "zeta" : "alpha";
        events_.clear();
        p->PlayRandomExpression(nullptr, nullptr);
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.front(), std::string("expStart ") + expected) << "seed " << seed;
    }
}

TEST_F(Models, RandomExpressionWithoutExpressionsDoesNothing) {
    json d = Description();
    d.erase("expressions");
    BootWithModel(d);
    LAppModelProxy* p = Spawn();
    Record(p);
    p->PlayRandomExpression(Note("end"), Note("start"));
    Frames(0.1);
    EXPECT_TRUE(events_.empty());
}

TEST_F(Models, TapsThroughTheUiCameraReachTheHitAreas) {
    BootWithModel();
    struct Case {
        const char* name;
        toolkit::Vector2 at;
        bool touchOpen, parentActive;
        std::string hit;
    };
    const std::vector<Case> cases = {
        {"head", Screen(0.5f, 0.1f), true, true, "head"},
        {"body", Screen(0.5f, 0.7f), true, true, "body"},
        {"beside both", Screen(0.05f, 0.1f), true, true, ""},
        {"off the model", {780, 20}, true, true, ""},
        {"touch closed", Screen(0.5f, 0.7f), false, true, ""},
        {"parent inactive", Screen(0.5f, 0.7f), true, false, ""},
    };
    engine::GameObject& button = engine::GameObject::Create("Button");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LAppModelProxy* p = Spawn();
        std::string hit;
        p->SetClickCallback("head", [&] { hit = "head"; });
        p->SetClickCallback("body", [&] { hit = "body"; });
        p->SetClickCallback("nowhere", [&] { hit = "nowhere"; });
        p->TouchOpen(c.touchOpen);
        if (!c.parentActive) p->m_Obj->SetActive(false);
        toolkit::UICamera::Tap(&button, c.at);
        EXPECT_EQ(hit, c.hit);
        p->Destroy();
        engine::Engine::Step(0.02);
    }
}

TEST_F(Models, ATapOnTheProjectedLeftTopCornerIsMinusOneOne) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    testsupport::ConsoleCapture console;
    p->ClickEvent(Screen(0, 0).x, Screen(0, 0).y);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onPlane[0], 0);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onPlane[1], 0);
    EXPECT_TRUE(console.Contains("tapEvent view x:-1 y:1"));
    p->ClickEvent(Screen(1, 1).x, Screen(1, 1).y);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onModelCanvas[0], kW);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onModelCanvas[1], kH);
}

TEST_F(Models, AModelSeenEdgeOnKeepsItsLastTouchPoint) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    p->ClickEvent(Screen(0.25f, 0.5f).x, Screen(0.25f, 0.5f).y);
    ASSERT_FLOAT_EQ(p->GetModel()->touchPos_onPlane[0], 0.25f);
    // Turned edge-on, the plane projects onto a line: the solve has no answer.
    p->transform().localEulerAngles = {0, 0, 0};
    p->ClickEvent(400, 300);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onPlane[0], 0.25f);
    EXPECT_FLOAT_EQ(p->GetModel()->touchPos_onPlane[1], 0.5f);
    EXPECT_TRUE(std::isfinite(p->GetModel()->touchPos_onModelCanvas[0]));
}

TEST_F(Models, ATapActionThatDestroysAnotherModelLeavesTheWalkSafe) {
    BootWithModel();
    struct Case {
        int actor, victim;
        std::vector<int> hits;  // taps each of the three models heard
    };
    // A model destroyed before its turn hears nothing; one destroyed after it still counts its tap;
    // either way every other model hears the tap once.
    for (const Case& c : std::vector<Case>{{0, 1, {1, 0, 1}}, {1, 0, {1, 1, 1}}, {2, 1, {1, 1, 1}}, {0, 2, {1, 1, 0}}}) {
        SCOPED_TRACE(testing::Message() << c.actor << " destroys " << c.victim);
        std::vector<LAppModelProxy*> models = {Spawn(), Spawn(), Spawn()};
        std::vector<int> hits(3, 0);
        for (int i = 0; i < 3; ++i)
            models[i]->SetClickCallback("body", [&, i] {
                ++hits[i];
                if (i == c.actor) models[c.victim]->Destroy();
            });
        Live2dStatic::ClickEvent(Screen(0.5f, 0.7f));
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(Live2dStatic::allWorkingSet().size(), 2u);
        for (LAppModelProxy* m : models)
            if (m->m_Obj) m->Destroy();
        engine::Engine::Step(0.02);
    }
}

TEST_F(Models, ADestroyedModelLeavesTheRegistry) {
    BootWithModel();
    LAppModelProxy* byScript = Spawn();
    LAppModelProxy* byEngine = Spawn();
    ASSERT_EQ(Live2dStatic::allWorkingSet().size(), 2u);
    byScript->Destroy();
    EXPECT_EQ(Live2dStatic::allWorkingSet().size(), 1u);
    engine::Destroy(*byEngine->m_Obj);
    engine::Engine::Step(0.02);
    EXPECT_TRUE(Live2dStatic::allWorkingSet().empty());
    Live2dStatic::ClickEvent(Screen(0.5f, 0.7f));  // nothing left to reach
}

TEST_F(Models, DragsSteerTheFaceOnlyWhenFollowing) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    engine::GameObject& a = engine::GameObject::Create("A");
    auto drag = [&](toolkit::Vector2 to) {
        toolkit::UICamera::Press(&a, Screen(0.5f, 0.5f));
        toolkit::UICamera::Move(to, &a);
        Frames(3);
    };
    drag(Screen(1, 0));
    EXPECT_EQ(Param(p, "PARAM_ANGLE_X"), 0);
    p->TouchFollow(true);
    testsupport::ConsoleCapture console;
    drag(Screen(1, 0));
    EXPECT_TRUE(console.Contains("Dragging, ----------pos:600 y: 450"));
    // Right edge, top: the face turns right and up, with the body a little.
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_X"), 30, 0.01);
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_Y"), 30, 0.01);  // the top is canvas height / width = 2, held to 1
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_Z"), -30, 0.01);
    toolkit::UICamera::Release(Screen(1, 0), &a);
    EXPECT_TRUE(console.Contains("Dragging end, ----------pos"));
    Frames(3);
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_X"), 0, 0.01);
}

TEST_F(Models, PipelineFiguresOnTheVirtualClock) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    p->AutoBreath(true);
    p->AccelerationOpen(true);
    engine::Input::set_acceleration({0.2f, 0, -1});
    p->GetModel()->setLipSync(true);
    p->GetModel()->setLipSyncValue(0.5f);
    p->CustomSetParamsOpen([p] { p->GetModel()->GetLive2DModelEngine()->addToParamFloat("PARAM_HAIR", 3); });
    for (int i = 0; i < 37; ++i) engine::Engine::Step(0.05);
    double now = engine::Time::time() * 1000;
    double t = 2 * M_PI * now / 1000;
    float ax = p->GetModel()->accelX;
    EXPECT_FLOAT_EQ(ax, 0.2f);  // steady, so the smoother has caught up
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_X"), 0.5 * 15 * std::sin(t / 6.5345) + 0.5 * 90 * ax, 1e-3);
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_Y"), 0.5 * 8 * std::sin(t / 3.5345), 1e-3);
    EXPECT_NEAR(Param(p, "PARAM_ANGLE_Z"), 0.5 * 10 * std::sin(t / 5.5345) + 0.5 * 10 * ax, 1e-3);
    EXPECT_NEAR(Param(p, "PARAM_BODY_ANGLE_X"), 0.5 * 4 * std::sin(t / 15.5345), 1e-3);
    EXPECT_NEAR(Param(p, "PARAM_BREATH"), 0.5 + 0.5 * std::sin(t / 3.2345), 1e-4);
    EXPECT_NEAR(Param(p, "PARAM_MOUTH_OPEN_Y"), 0.4, 1e-5);  // weight 0.8 from 0
    EXPECT_EQ(Param(p, "PARAM_HAIR"), 5);  // 2 saved, 3 added each frame on top
    p->AutoBreath(false);
    p->AccelerationOpen(false);
    p->CustomSetParamsOpen(nullptr);
    engine::Engine::Step(0.05);
    EXPECT_EQ(Param(p, "PARAM_ANGLE_X"), 0);
    EXPECT_EQ(Param(p, "PARAM_HAIR"), 2);
}

TEST_F(Models, EyesBlinkOnlyWhileNoMotionMovesTheModel) {
    BootWithModel();
    LAppModelProxy* p = Spawn();  // first update at 0.02 s: the first blink is due at 4.02 s
    p->AutoBlinkEyes(true);
    Frames(3.88);
    ASSERT_TRUE(p->PlayAnimation("tap_body", 1, 3, nullptr, nullptr));  // one second
    Frames(0.4);
    EXPECT_EQ(Param(p, "PARAM_EYE_L_OPEN"), 1) << "at " << engine::Time::time();
    Frames(0.72);  // the motion ended at about 4.92 s; the blink that was due starts
    EXPECT_LT(Param(p, "PARAM_EYE_L_OPEN"), 0.9f) << "at " << engine::Time::time();
    EXPECT_EQ(Param(p, "PARAM_EYE_L_OPEN"), Param(p, "PARAM_EYE_R_OPEN"));
}

TEST_F(Models, AJoltStartsAShakeMotion) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    Record(p);
    p->AccelerationOpen(true);
    testsupport::ConsoleCapture console;
    for (int i = 0; i < 4; ++i) {
        engine::Input::set_acceleration({i % 2 ? 1.f : -1.f, 0, -1});
        engine::Engine::Step(0.02);
    }
    EXPECT_TRUE(console.Contains("shake event"));
    EXPECT_TRUE(console.Contains("Shake Event"));
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front(), "start shake 0");
}

TEST_F(Models, AMotionWithASoundPlaysItsVoiceOnTheModelsSource) {
    BootWithModel();
    LAppModelProxy* p = Spawn();
    testsupport::ConsoleCapture console;
    ASSERT_TRUE(p->PlayAnimation("tap_body", 1, 2, nullptr, nullptr));
    EXPECT_TRUE(console.Contains("Start motion : mtn/long.mtn  voice : live2d/hello.wav"));
    ASSERT_TRUE(p->PlayAnimation("tap_body", 0, 3, nullptr, nullptr));
    EXPECT_TRUE(console.Contains("Start motion : mtn/short.mtn"));
    EXPECT_FALSE(console.Contains("Start motion : mtn/short.mtn  voice"));
}

TEST_F(Models, ScriptsDriveTheModelAndAFailingScriptCallbackLeavesTheQueueWorking) {
    BootWithModel();
    Spawn();
    testsupport::ConsoleCapture console;
    Host().DoString(R"LUA(
local proxy = Engine.GameObject.Find("Haru(Clone)").transform:Find("model"):GetComponent("LAppModelProxy")
DemoProxy = proxy
proxy:SetAnimationStartCallback(function(group, index)
    LOG[#LOG + 1] = "start " .. group .. " " .. index
    error("a fault in the script")
end)
proxy:SetAnimationEndCallback(function(group) LOG[#LOG + 1] = "end " .. group end)
proxy:SetExpressionStartCallback(function(name) LOG[#LOG + 1] = "expStart " .. name end)
-- Each call first, then its answer into the log: the start callback writes to the log meanwhile.
local started = proxy:PlayAnimation("tap_body", 0, 2, function() LOG[#LOG + 1] = "endFunc" end)
LOG[#LOG + 1] = tostring(started)
local again = proxy:PlayAnimation("tap_body", 0, 2)
LOG[#LOG + 1] = tostring(again)
proxy:PlayExpression("smile")
LOG[#LOG + 1] = #L2DColorConvertUtil.CreateHslMatrix(0, 0, 0)
)LUA");
    Frames(0.4);
    EXPECT_EQ(TakeLog(), "start tap_body 0 true false expStart smile 16 endFunc end tap_body");
    EXPECT_TRUE(console.Contains("a fault in the script"));
    Host().DoString(R"LUA(
DemoProxy:GetModel():setLipSync(true)
DemoProxy:GetModel():setLipSyncValue(1)
)LUA");
    engine::Engine::Step(0.02);
    EXPECT_FLOAT_EQ(Param(Live2dStatic::allWorkingSet()[0].get(), "PARAM_MOUTH_OPEN_Y"), 0.8f);
}
