/*
 * Relates a rectangle to the ones above it: opacity is multiplied recursively up the object tree,
 * and world corners are derived from the local ones.
 */
#include "platform/toolkit/UIRect.h"
#include "platform/engine/TypeBuilder.h"

namespace toolkit {

float UIRect::finalAlpha() const {
    const UIRect* parent = parentRect();
    // An alpha of 0.5 under a parent of 0.5 with nothing above it gives 0.25; the topmost
    // rectangle ends the recursion.
    return parent ? alpha() * parent->finalAlpha() : alpha();
}

Corners UIRect::worldCorners() const {
    const Matrix4 m = LocalToWorld(transform());
    Corners c = localCorners();
    for (Vector3& p : c) p = m.MultiplyPoint(p);
    return c;
}

UIRect* UIRect::parentRect() const {
    // Starting at the parent object keeps a rectangle from finding itself, which would make
    // finalAlpha recurse without end.
    for (engine::GameObject* go = gameObject().parent(); go; go = go->parent()) {
        if (UIRect* r = go->GetComponent<UIRect>()) return r;
    }
    return nullptr;
}

std::vector<Vector3> CornerList(const Corners& c) { return {c.begin(), c.end()}; }

void UIRect::Bind(engine::TypeBuilder<UIRect>& b) {
    b.Base<engine::Component>()
        .Property("alpha", [](UIRect& r) { return r.alpha(); }, [](UIRect& r, float a) { r.set_alpha(a); })
        .ReadOnly("finalAlpha", [](UIRect& r) { return r.finalAlpha(); })
        .ReadOnly("localCorners", [](UIRect& r) { return CornerList(r.localCorners()); })
        .ReadOnly("worldCorners", [](UIRect& r) { return CornerList(r.worldCorners()); })
        .Method("ParentHasChanged", &UIRect::ParentHasChanged);
}

}  // namespace toolkit
