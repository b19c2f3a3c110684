#pragma once
// A material: a shader with named float and texture properties (nothing is drawn; the values are
// kept for whoever reads them back).
#include <map>
#include <string>

#include "platform/engine/Assets.h"
#include "platform/engine/Object.h"

namespace engine {

template <class T>
class TypeBuilder;

class Material : public Object {
public:
    explicit Material(Shader* shader) : shader_(shader) {}
    Shader* shader() const { return shader_.get(); }

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetTexture(const std::string& name, Object* texture) { textures_[name] = Ref<Object>(texture); }
    Object* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const { return floats_.contains(name) || textures_.contains(name); }

    static void Bind(TypeBuilder<Material>& b);

private:
    Ref<Shader> shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Ref<Object>> textures_;
};

}  // namespace engine
