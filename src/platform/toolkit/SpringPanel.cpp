/*
 * Eases an object's local position towards a target while its panel's clip offset is shifted the
 * other way. Begin finds or adds the component and arms it, Update passes the frame time to
 * Advance, and Advance does the moving and ends the run.
 */
#include "platform/toolkit/SpringPanel.h"

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIPanel.h"

namespace toolkit {

SpringPanel* SpringPanel::Begin(engine::GameObject& go, Vector3 pos, float strength) {
    SpringPanel* sp = go.GetComponent<SpringPanel>();
    if (!sp) sp = go.AddComponent<SpringPanel>();
    sp->target = pos;
    sp->strength = strength;
    sp->onFinished.Clear();
    sp->set_enabled(true);
    return sp;
}

void SpringPanel::Advance(float dt) {
    engine::Transform& t = transform();
    const Vector3 before = t.localPosition;
    // The exponential makes progress independent of the frame rate: at strength 10, one step of
    // 0.1 s leaves e^-1, about 0.37 of the way, and so do two of 0.05 s.
    const float k = 1.0f - std::exp(-strength * dt);
    Vector3 after = Lerp(before, target, k);
    bool arrived = false;
    if (Length(target - after) < 0.01f) {
        after = target;
        arrived = true;
    }
    t.localPosition = after;
    if (UIPanel* panel = GetComponent<UIPanel>()) {
        // Taken after the snap, so the clip offset also receives the last jump onto the target.
        const Vector3 moved = after - before;
        const Vector2 offset = panel->clipOffset();
        panel->set_clipOffset({offset.x - moved.x, offset.y - moved.y});
    }
    if (arrived) {
        // Disabled before the handlers run, so a handler that enables the spring again is not
        // overruled.
        set_enabled(false);
        onFinished();
    }
}

void SpringPanel::Update() { Advance(engine::Time::unscaledDeltaTime()); }

void SpringPanel::Bind(engine::TypeBuilder<SpringPanel>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("target", &SpringPanel::target)
        .Property("strength", &SpringPanel::strength)
        .StaticMethod("Begin", [](engine::GameObject& go, Vector3 pos, float strength) { return SpringPanel::Begin(go, pos, strength); });
    BindDelegate(b, "onFinished", &SpringPanel::onFinished);
}

}  // namespace toolkit
