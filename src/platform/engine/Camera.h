#pragma once
// The camera stand-in: an orthographic camera looking down +z from its object's position, with no
// rotation of its own. Nothing is drawn; a frame's render pass only runs the post-render listeners
// once per enabled camera, after LateUpdate, so that whatever draws itself after the cameras does.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {

class Camera : public Component {
public:
    // Half the height of the view, in world units.
    float orthographicSize = 5;

    // The first enabled camera whose object is tagged "MainCamera", else null.
    static Camera* main();
    // Pixels, origin at the bottom-left of the screen; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;

    using PostRender = std::function<void(Camera&)>;
    static int AddPostRenderListener(PostRender listener);
    static void RemovePostRenderListener(int id);

    void OnEnable() override;
    void OnDisable() override;

    static void Bind(TypeBuilder<Camera>& b);
};

namespace detail {
// The render pass of one frame (the frame loop calls it).
void RenderCameras();
}  // namespace detail

}  // namespace engine
