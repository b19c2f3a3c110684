#include "platform/engine/Material.h"

#include "platform/engine/Assets.h"
#include "platform/engine/TypeBuilder.h"

namespace engine {

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.f : it->second;
}

Object* Material::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void Material::Bind(TypeBuilder<Material>& b) {
    b.ReadOnly("shader", &Material::shader)
        .Method("SetFloat", [](Material& m, const std::string& n, float v) { m.SetFloat(n, v); })
        .Method("GetFloat", [](Material& m, const std::string& n) { return m.GetFloat(n); })
        .Method("SetTexture", [](Material& m, const std::string& n, Object* t) { m.SetTexture(n, t); })
        .Method("GetTexture", [](Material& m, const std::string& n) { return m.GetTexture(n); })
        .Method("HasProperty", [](Material& m, const std::string& n) { return m.HasProperty(n); });
}

}  // namespace engine
