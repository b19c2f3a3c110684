#include "platform/engine/Component.h"

#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace engine {

Component::Component() = default;

Component::~Component() {
    ObjectLifetime::StopRoutinesOf(*this);
    detail::UnregisterComponent(*this);
}

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (gameObject_) ObjectLifetime::Sync(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::RegisterMessage(std::string method, MessageHandler handler) {
    messages_[std::move(method)] = std::move(handler);
}

bool Component::ReceiveMessage(const std::string& method, const std::string& arg) {
    auto it = messages_.find(method);
    if (it == messages_.end() || !it->second) return detail::ReceiveByRegistry(*this, method, arg);
    // A copy: the handler may register or replace receivers.
    MessageHandler handler = it->second;
    handler(arg);
    return true;
}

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

}  // namespace engine
