#include "platform/engine/Transform.h"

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

Transform* Transform::GetChild(int index) const {
    const auto& children = gameObject().children();
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    return &children[static_cast<std::size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* go = gameObject().FindChild(path);
    return go ? &go->transform() : nullptr;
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
