#include "core/ManagerLookup.h"

namespace Com::Vossa::Framework {

engine::GameObject* ManagerLookup::Object() {
    static engine::Ref<engine::GameObject> object;
    if (!object || object->IsPendingDestroy()) object = engine::GameObject::Find("GameManager");
    return object.get();
}

}  // namespace Com::Vossa::Framework
