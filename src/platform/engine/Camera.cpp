/*
 * Keeps the list of enabled cameras and runs the post-render listeners for them. OnEnable and
 * OnDisable maintain the list, main searches it, and RenderCameras walks a copy of it. The list
 * holds Refs that test false once their camera is gone, so readers prune it first.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

namespace {
struct Cameras {
    std::vector<Ref<Camera>> enabled;
    std::map<int, Camera::PostRender> listeners;
    int nextId = 1;
};
Cameras& C() {
    static Cameras c;
    return c;
}
void Prune() {
    auto& e = C().enabled;
    e.erase(std::remove_if(e.begin(), e.end(), [](const Ref<Camera>& c) { return !c; }), e.end());
}
}  // namespace

Camera* Camera::main() {
    Prune();
    for (const auto& c : C().enabled)
        if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c.get();
    return nullptr;
}

// With a screen 720 pixels high and orthographicSize 5, one unit is 720 / 10 = 72 pixels, so a
// point one unit right of the eye lands at w / 2 + 72. A size of zero or less gives scale 0 and
// puts x and y at the screen's centre.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 eye = transform().TransformPoint({0, 0, 0});
    float h = static_cast<float>(Screen::height());
    float w = static_cast<float>(Screen::width());
    float perUnit = orthographicSize > 0 ? h / (2 * orthographicSize) : 0;
    return {w / 2 + (world.x - eye.x) * perUnit, h / 2 + (world.y - eye.y) * perUnit, world.z - eye.z};
}

int Camera::AddPostRenderListener(PostRender listener) {
    int id = C().nextId++;
    C().listeners.emplace(id, std::move(listener));
    return id;
}

void Camera::RemovePostRenderListener(int id) { C().listeners.erase(id); }

void Camera::OnEnable() { C().enabled.emplace_back(this); }

void Camera::OnDisable() {
    auto& e = C().enabled;
    e.erase(std::remove_if(e.begin(), e.end(), [this](const Ref<Camera>& c) { return !c || c.get() == this; }), e.end());
}

void detail::RenderCameras() {
    Prune();
    if (C().listeners.empty()) return;
    // A listener may add or remove listeners, or disable cameras, while the pass runs.
    std::vector<Ref<Camera>> cameras = C().enabled;
    for (const auto& cam : cameras) {
        // Ids are gathered anew per camera, so a listener added during one camera's turn is first
        // heard at the next.
        std::vector<int> ids;
        for (const auto& [id, _] : C().listeners) ids.push_back(id);
        for (int id : ids) {
            if (!cam) break;
            auto it = C().listeners.find(id);
            if (it == C().listeners.end()) continue;
            // A copy, since a listener that removes itself would otherwise destroy the function
            // while it runs.
            Camera::PostRender listener = it->second;
            listener(*cam);
        }
    }
}

void Camera::Bind(TypeBuilder<Camera>& b) {
    b.Base<Component>().AsComponent().Property("orthographicSize", &Camera::orthographicSize).StaticReadOnly("main", &Camera::main);
}

}  // namespace engine
