#pragma once
// Where an object sits relative to its parent. Every scene object has exactly one, created with it;
// the hierarchy itself (parent, children) lives on GameObject. Nothing is rendered, so this keeps
// only what code reads and writes back.
#include <array>

#include "platform/engine/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

class Transform : public Component {
public:
    Vector3 localPosition;
    Vector3 localScale{1, 1, 1};
    Vector3 localEulerAngles;

    // The parent object's transform, or null for a root.
    Transform* parent() const;
    void SetParent(Transform* parent);
    int childCount() const;
    Transform* GetChild(int index) const;
    // A descendant by "a/b/c" path of child names; null when absent.
    Transform* Find(std::string_view path) const;

    // Column-major 4x4: scale, then rotation (z, then x, then y, in degrees), then position, then
    // the parent's matrix.
    std::array<float, 16> localToWorldMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;

    static void Bind(TypeBuilder<Transform>& b);
};

}  // namespace engine
