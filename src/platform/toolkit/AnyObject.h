#pragma once
// Fields that hold any engine asset (a texture, a material, an audio clip): engine::Object itself is
// not a registered type, so such values cross to and from the scripts by their own registered type.
#include "platform/engine/Object.h"
#include "platform/engine/TypeRegistry.h"

namespace toolkit {

// The engine object a value refers to; null for nil, a dead object or a value of another kind.
inline engine::Object* AnyObject(const engine::Variant& v) {
    const engine::ObjectRef* ref = v.TryObject();
    if (!ref || ref->hold != engine::ObjectRef::Hold::Engine || !ref->IsAlive()) return nullptr;
    return static_cast<engine::ObjectLife*>(ref->holder.get())->object;
}

// The object as a value of its registered type; nil when it is null or of no registered type.
inline engine::Variant AnyObjectValue(engine::Object* o) {
    if (!o || !engine::TypeRegistry::Global().TypeOfObject(*o)) return {};
    return engine::Variant(engine::MakeObjectRef(o));
}

}  // namespace toolkit
