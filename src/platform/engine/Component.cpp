/*
 * Implements what a component shares with its scene object and how named messages reach it. Tag,
 * transform and active state are asked of the owning object, while changes of enabled go through
 * ObjectLifetime. A message goes to a handler registered by name first, and otherwise to a bound
 * method found in the type registry.
 */
#include "platform/engine/Component.h"

#include "platform/engine/CallInterface.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/engine/detail/ScriptMembers.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace detail {

// Offers the text as a single argument and returns false, without calling, when the type is
// unregistered, the method is missing or static, or no overload takes one text. Results of the
// call are dropped.
bool ReceiveByRegistry(Component& component, const std::string& method, const std::string& arg) {
    const TypeInfo* type = TypeRegistry::Global().TypeOfObject(component);
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->isStatic) return false;
    const ObjectRef self = MakeObjectRef(&component);
    const Variant args[] = {Variant(arg)};
    VariantArgs callArgs(args);
    if (!m->Choose(callArgs)) return false;
    VariantResults results;
    // The method expects a pointer to the type that owns it, which need not be the component's own
    // type.
    m->Call(self.As(m->owner), callArgs, results);
    return true;
}

}  // namespace detail

Component::Component() = default;

Component::~Component() {
    ObjectLifetime::StopRoutinesOf(*this);
    detail::UnregisterComponent(*this);
}

// Needs an attached object: unlike isActiveAndEnabled, this follows gameObject_ without testing
// it.
Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Runs after the flag is stored, so Sync sees the new state. Without an object only the flag
    // changes.
    if (gameObject_) ObjectLifetime::Sync(*this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::RegisterMessage(std::string method, MessageHandler handler) {
    // A second handler under the same name replaces the first; an empty one makes ReceiveMessage
    // fall back to the registry.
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

void Component::Bind(TypeBuilder<Component>& b) {
    detail::BindObjectMembers(b);
    // A component is named after its object.
    b.ReadOnly("name", [](Component& c) { return c.gameObject().name(); })
        .ReadOnly("gameObject", [](Component& c) { return &c.gameObject(); })
        .ReadOnly("transform", [](Component& c) { return &c.transform(); })
        .ReadOnly("tag", [](Component& c) { return c.tag(); })
        .Property("enabled", [](Component& c) { return c.enabled(); }, [](Component& c, bool on) { c.set_enabled(on); })
        .ReadOnly("isActiveAndEnabled", [](Component& c) { return c.isActiveAndEnabled(); })
        .Method("GetComponent", [](Component& c, std::string type) { return c.gameObject().GetComponent(type); })
        .Method("StopAllRoutines", &Component::StopAllRoutines);
}

}  // namespace engine
