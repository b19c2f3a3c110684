// World placement and the camera: where a point of an object lands in the world and on the screen,
// and the render pass of each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

using engine::Vector3;

namespace {

class WorldPlacement : public testsupport::EngineTest {};

void ExpectNear(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
    EXPECT_NEAR(got.z, want.z, 1e-5);
}

}  // namespace

TEST_F(WorldPlacement, ScaleThenRotationZThenXThenYThenPositionThenTheParent) {
    struct Case {
        const char* name;
        Vector3 euler, point, world;
    };
    const std::vector<Case> cases = {
        {"x turns y onto z", {90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y turns z onto x", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {"z turns x onto y", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first, then x: x goes to y under z, and y to z under x.
        {"z before x", {90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        // x first, then y: y goes to z under x, and z to x under y.
        {"x before y", {90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject& go = engine::GameObject::Create("Turned");
        go.transform().localEulerAngles = c.euler;
        ExpectNear(go.transform().TransformPoint(c.point), c.world);
        engine::Destroy(go);
    }
    engine::GameObject& parent = engine::GameObject::Create("Parent");
    parent.transform().localPosition = {10, 0, 0};
    parent.transform().localScale = {2, 2, 2};
    engine::GameObject& child = engine::GameObject::Create("Child", &parent);
    child.transform().localPosition = {1, 0, 0};
    child.transform().localScale = {3, 1, 1};
    ExpectNear(child.transform().TransformPoint({1, 1, 0}), {10 + 2 * (1 + 3), 2, 0});
}

TEST_F(WorldPlacement, TheMainCameraProjectsOrthographicallyAndEachEnabledCameraRendersOncePerFrame) {
    engine::Screen::SetResolution(800, 600);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    engine::GameObject& other = engine::GameObject::Create("Other Camera");
    other.AddComponent<engine::Camera>();
    engine::GameObject& go = engine::GameObject::Create("Main Camera");
    go.set_tag("MainCamera");
    auto* cam = go.AddComponent<engine::Camera>();
    cam->orthographicSize = 3;
    go.transform().localPosition = {1, 1, -10};
    EXPECT_EQ(engine::Camera::main(), cam);
    // 100 pixels a unit, the camera's position at the centre of the screen.
    ExpectNear(cam->WorldToScreenPoint({1, 1, 0}), {400, 300, 10});
    ExpectNear(cam->WorldToScreenPoint({-1, 2.5f, 0}), {200, 450, 10});

    std::vector<std::string> passes;
    int id = engine::Camera::AddPostRenderListener([&](engine::Camera& c) { passes.push_back(c.gameObject().name()); });
    engine::Engine::Step();
    EXPECT_EQ(passes, (std::vector<std::string>{"Other Camera", "Main Camera"}));
    cam->set_enabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    passes.clear();
    engine::Engine::Step();
    EXPECT_EQ(passes, (std::vector<std::string>{"Other Camera"}));
    engine::Camera::RemovePostRenderListener(id);
    passes.clear();
    engine::Engine::Step();
    EXPECT_TRUE(passes.empty());
}
