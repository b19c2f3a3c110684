#pragma once
// What widgets and panels share: an alpha that multiplies down the hierarchy, and four corners
// (bottom-left, top-left, top-right, bottom-right) in the object's own space and in world space.
#include <array>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

using Corners = std::array<Vector3, 4>;

class UIRect : public engine::Component {
public:
    virtual float alpha() const = 0;
    virtual void set_alpha(float alpha) = 0;
    // alpha × the final alpha of the nearest rectangle on an object above this one.
    float finalAlpha() const;

    virtual Corners localCorners() const = 0;
    // The local corners through the object's local-to-world matrix.
    virtual Corners worldCorners() const;

    // The nearest rectangle on an ancestor object (not this object), or null.
    UIRect* parentRect() const;
    // Called when the object moved to another parent (UITools::MarkParentAsChanged): cached
    // relations are looked up again.
    virtual void ParentHasChanged() {}

    static void Bind(engine::TypeBuilder<UIRect>& b);
};

std::vector<Vector3> CornerList(const Corners& c);

}  // namespace toolkit
