#pragma once
// Mesh stand-ins: a mesh filter keeps only the bounds of its mesh (in the object's local space),
// which is what code that places things on a mesh reads; a mesh collider carries nothing.
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {

struct Bounds {
    Vector3 center;
    Vector3 size;
};

class MeshFilter : public Component {
public:
    Bounds bounds;
    static void Bind(TypeBuilder<MeshFilter>& b);
};

class MeshCollider : public Component {
public:
    static void Bind(TypeBuilder<MeshCollider>& b);
};

}  // namespace engine
