/*
 * Registers the collider as a component type without adding properties to it.
 */
#include "platform/engine/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

void BoxCollider::Bind(TypeBuilder<BoxCollider>& b) { b.Base<Component>().AsComponent(); }

}  // namespace engine
