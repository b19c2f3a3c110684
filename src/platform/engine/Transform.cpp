/*
 * Answers hierarchy questions by passing them to the owning GameObject, and builds world matrices
 * from the local position, scale and angles. Nothing is cached: localToWorldMatrix walks up
 * through the parents on each call, so a changed field shows up at once, at a cost that grows with
 * depth.
 */
#include "platform/engine/Transform.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent) { gameObject().SetParent(parent ? &parent->gameObject() : nullptr); }

int Transform::childCount() const { return static_cast<int>(gameObject().children().size()); }

// An index below 0 or past the last child gives null; the sign is tested first because the cast
// would turn -1 into a huge value.
Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject().children();
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return &children[static_cast<std::size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* go = gameObject().FindChild(path);
    return go ? &go->transform() : nullptr;
}

namespace {
using M4 = std::array<float, 16>;
// Computes a * b, so b acts on a point first. Element (row, c) is stored at c * 4 + row.
M4 Mul(const M4& a, const M4& b) {
    M4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = v;
        }
    return r;
}
// Axis 0 is x, 1 is y, 2 is z; i and j are the two axes that turn. For axis 2 they are 0 and 1, so
// 90 degrees takes (1, 0, 0) to (0, 1, 0).
M4 Rot(int axis, float degrees) {
    float r = degrees * 3.14159265358979323846f / 180.f, c = std::cos(r), s = std::sin(r);
    M4 m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i * 4 + i] = c;
    m[i * 4 + j] = s;
    m[j * 4 + i] = -s;
    m[j * 4 + j] = c;
    return m;
}
}  // namespace

std::array<float, 16> Transform::localToWorldMatrix() const {
    M4 trs{localScale.x, 0, 0, 0, 0, localScale.y, 0, 0, 0, 0, localScale.z, 0, 0, 0, 0, 1};
    trs = Mul(Rot(2, localEulerAngles.z), trs);
    trs = Mul(Rot(0, localEulerAngles.x), trs);
    trs = Mul(Rot(1, localEulerAngles.y), trs);
    // Position is written after the rotations so that they don't turn it.
    trs[12] = localPosition.x;
    trs[13] = localPosition.y;
    trs[14] = localPosition.z;
    if (Transform* p = parent()) return Mul(p->localToWorldMatrix(), trs);
    return trs;
}

// With scale 2, a z angle of 90, position (10, 0, 0) and no parent, the point (1, 0, 0) becomes
// (2, 0, 0), then (0, 2, 0), then (10, 2, 0), up to float rounding.
Vector3 Transform::TransformPoint(Vector3 v) const {
    M4 m = localToWorldMatrix();
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
}

void Transform::Bind(TypeBuilder<Transform>& b) {
    b.Base<Component>()
        .ReadOnly("parent", [](Transform& t) { return t.parent(); })
        .ReadOnly("childCount", [](Transform& t) { return t.childCount(); })
        .Method("SetParent", &Transform::SetParent)
        .Method("GetChild", &Transform::GetChild)
        .Method("Find", [](Transform& t, std::string path) { return t.Find(path); })
        .Method("SetLocalPosition", [](Transform& t, float x, float y, float z) { t.localPosition = {x, y, z}; })
        .Method("SetLocalScale", [](Transform& t, float x, float y, float z) { t.localScale = {x, y, z}; });
}

}  // namespace engine
