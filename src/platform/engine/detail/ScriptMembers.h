#pragma once
// Script members that several engine classes share, for their Bind functions. Not for use outside
// src/platform/engine.
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine::detail {

// Every scene object and component. (engine::Object itself is not registered: scripts only ever
// hold scene objects, components and assets.)
template <class T>
void BindObjectMembers(TypeBuilder<T>& b) {
    b.Method("GetInstanceID", [](T& o) { return o.GetInstanceID(); })
        .StaticMethod("Destroy", [](T* o) { Destroy(o); })
        .StaticMethod("DestroyImmediate", [](T* o) {
            if (o) DestroyImmediate(*o);
        })
        .StaticMethod("DontDestroyOnLoad", [](T* o) {
            if (o) DontDestroyOnLoad(*o);
        });
}

// Every asset is known by its name.
template <class T>
void BindAssetName(TypeBuilder<T>& b) {
    b.ReadOnly("name", [](T& o) { return o.name(); });
}

}  // namespace engine::detail
