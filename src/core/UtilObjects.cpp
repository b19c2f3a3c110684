// Util: scene objects and components.
#include "core/Util.h"

#include "platform/engine/Resources.h"

namespace Com::Vossa::Framework::Utils {

engine::GameObject* Util::InitObject(const engine::Prefab* asset, engine::Transform* parent, const std::string& name) {
    if (!asset) return nullptr;
    engine::GameObject* go = engine::Instantiate(*asset, parent ? &parent->gameObject() : nullptr);
    if (!go) return nullptr;
    go->transform().localScale = {1, 1, 1};
    go->transform().localPosition = {0, 0, 0};
    go->set_name(name);
    return go;
}

engine::Component* Util::AddComponent(engine::GameObject* go, const std::string& assembly, const std::string& classname) {
    if (!go) return nullptr;
    return go->AddComponent(assembly + "." + classname);
}

void Util::ChangeLayerRecursively(engine::Transform* t, int32_t layer) {
    if (!t) return;
    engine::GameObject& go = t->gameObject();
    go.set_layer(layer);
    for (const auto& child : go.children()) ChangeLayerRecursively(&child->transform(), layer);
}

}  // namespace Com::Vossa::Framework::Utils
