// Character models against the frame budget.
//   Live2dTwentyModelsFrame: one engine frame with 20 hosted models, each playing a motion of 40
//     curves and an expression, with eye blink, drag easing, breathing, tilt, physics and pose on,
//     and drawn by the cameras' render pass. Counter: budget_ratio = time per frame / 33 ms.
//   Live2dOneModelUpdate: one model's per-frame pipeline alone, for comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Setup.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Mesh.h"
#include "ui/model/LAppModelProxy.h"

namespace {

constexpr int kParams = 40;

std::string ModelData() {
    nlohmann::json params = nlohmann::json::array(), parts = nlohmann::json::array(), drawables = nlohmann::json::array();
    for (int i = 0; i < kParams; ++i) params.push_back({{"id", "PARAM_" + std::to_string(i)}, {"min", -30}, {"max", 30}, {"default", 0}});
    for (const char* id : {"PARAM_ANGLE_X", "PARAM_ANGLE_Y", "PARAM_ANGLE_Z", "PARAM_BODY_ANGLE_X", "PARAM_EYE_L_OPEN", "PARAM_EYE_R_OPEN", "PARAM_HAIR"})
        params.push_back({{"id", id}, {"min", -30}, {"max", 30}, {"default", 0}});
    for (int i = 0; i < 10; ++i) parts.push_back({{"id", "PART_" + std::to_string(i)}, {"opacity", 1}});
    for (int i = 0; i < 30; ++i) drawables.push_back({{"id", "D_" + std::to_string(i)}, {"points", {{i, i}, {i + 50, i + 80}, {i + 10, i + 200}}}});
    return nlohmann::json{{"canvas", {{"width", 1000}, {"height", 1500}}}, {"parameters", params}, {"parts", parts}, {"drawables", drawables}}.dump();
}

std::string Motion() {
    std::string text = "$fps=30\n";
    for (int i = 0; i < kParams; ++i) {
        text += "PARAM_" + std::to_string(i) + "=";
        for (int f = 0; f < 300; ++f) text += std::to_string((f * (i + 1)) % 30) + (f + 1 < 300 ? "," : "\n");
    }
    return text;
}

// A model set up from bytes in memory, as the resource manager would hand them over.
LAppModelProxy* Spawn(int n, const std::string& data, const std::string& motion) {
    engine::GameObject& root = engine::GameObject::Create("Bench" + std::to_string(n));
    engine::GameObject& child = engine::GameObject::Create("model", &root);
    child.transform().localEulerAngles = {-90, 0, 0};
    child.AddComponent<engine::AudioSource>();
    child.AddComponent<engine::MeshFilter>()->bounds.size = {4, 0, 6};
    auto* p = child.AddComponent<LAppModelProxy>();
    LAppModel* m = p->GetModel();
    m->loadModelData(data);
    m->loadExpression("e", R"({"params": [{"id": "PARAM_1", "val": 3}, {"id": "PARAM_2", "val": 0.5, "calc": "mult"}]})");
    m->loadPhysics(R"({"physics_hair": [{"setup": {"length": 0.5, "regist": 2, "mass": 1},
        "src": [{"id": "PARAM_ANGLE_X", "scale": 0.1, "weight": 1}], "targets": [{"id": "PARAM_HAIR", "scale": 1, "weight": 1}]}]})");
    m->loadPose(R"({"parts_visible": [{"group": [{"id": "PART_0"}, {"id": "PART_1"}]}]})");
    m->eyeBlink = std::make_unique<live2d::L2DEyeBlink>();
    m->SetupView(1000, 1500);
    m->setInitialized(true);
    m->motions["idle_0"] = m->loadMotion(motion);
    m->modelSetting = nlohmann::ordered_json{{"motions", {{"idle", {{{"file", "idle.mtn"}}}}}}};
    p->AutoBreath(true);
    p->AccelerationOpen(true);
    p->AutoBlinkEyes(true);
    p->TouchFollow(true);
    p->PlayAnimation("idle", 0, 3, nullptr, nullptr);
    p->PlayExpression("e", nullptr, nullptr);
    return p;
}

void Scene(int models, std::vector<LAppModelProxy*>& out) {
    engine::Console::SetEcho(false);
    engine::Engine::Reset();
    engine::GameObject& cam = engine::GameObject::Create("Main Camera");
    cam.set_tag("MainCamera");
    cam.AddComponent<engine::Camera>();
    const std::string data = ModelData(), motion = Motion();
    for (int i = 0; i < models; ++i) out.push_back(Spawn(i, data, motion));
    // The proxies' first frame looks for a description and finds none; the bytes above stand in.
    engine::Engine::Step();
}

void Live2dTwentyModelsFrame(benchmark::State& state) {
    std::vector<LAppModelProxy*> models;
    Scene(20, models);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::Engine::Step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Keep every model moving: a finished motion starts again, outside the timing.
        for (LAppModelProxy* p : models)
            if (p->GetModel()->mainMotionManager.isFinished()) p->PlayAnimation("idle", 0, 3, nullptr, nullptr);
    }
    if (models.front()->GetModel()->GetLive2DModelEngine()->drawCount() == 0) state.SkipWithError("the models were not drawn");
    state.counters["budget_ratio"] = seconds / static_cast<double>(state.iterations()) / 0.033;
    engine::Engine::Reset();
}
BENCHMARK(Live2dTwentyModelsFrame)->Unit(benchmark::kMicrosecond);

void Live2dOneModelUpdate(benchmark::State& state) {
    std::vector<LAppModelProxy*> models;
    Scene(1, models);
    LAppModel* m = models.front()->GetModel();
    for (auto _ : state) {
        m->Update();
        if (m->mainMotionManager.isFinished()) m->StartMotion("idle", 0, 3, nullptr, nullptr, false);
    }
    engine::Engine::Reset();
}
BENCHMARK(Live2dOneModelUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Com::Vossa::Framework::App::Setup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
