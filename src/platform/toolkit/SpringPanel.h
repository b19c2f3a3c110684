#pragma once
// Moves a panel's object towards a target local position, easing out: each frame covers the part
// 1 - e^(-strength · dt) of the remaining way (unscaled frame time). The panel's clip offset moves
// the other way by the same amount, so the visible area stays put while the content moves (as a
// scroll view drag does). Within 0.01 of the target the panel snaps onto it, the component disables
// itself and onFinished runs once.
#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class SpringPanel : public engine::Component {
public:
    Vector3 target;
    float strength = 10;
    EventDelegate onFinished;

    // The spring on go (added when missing), aimed at pos with that strength, enabled, with no
    // finished handlers left from an earlier spring.
    static SpringPanel* Begin(engine::GameObject& go, Vector3 pos, float strength);

    // One step of dt seconds (what Update does with the frame time).
    void Advance(float dt);
    void Update() override;

    static void Bind(engine::TypeBuilder<SpringPanel>& b);
};

}  // namespace toolkit
