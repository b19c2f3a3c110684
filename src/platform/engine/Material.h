#pragma once
// A material: a shader with named float, vector, matrix and texture properties, a render queue and
// shader keywords (nothing is drawn; the values are kept for whoever reads them back).
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Object.h"

namespace engine {

template <class T>
class TypeBuilder;

// Not saved with the scene and not editable (the engine's DontSave | NotEditable).
inline constexpr int kHideAndDontSave = 60;

class Material : public Object {
public:
    using Vector = std::array<float, 4>;
    using Matrix = std::array<float, 16>;  // row-major

    explicit Material(Shader* shader) : shader_(shader) {}
    // A new material with every property, keyword and the render queue of source, and its name.
    static std::unique_ptr<Material> CopyOf(const Material& source);

    Shader* shader() const { return shader_.get(); }
    void set_shader(Shader* s) { shader_ = s; }
    int renderQueue() const { return renderQueue_; }
    void set_renderQueue(int q) { renderQueue_ = q; }
    int hideFlags() const { return hideFlags_; }
    void set_hideFlags(int f) { hideFlags_ = f; }
    const std::vector<std::string>& shaderKeywords() const { return keywords_; }
    void EnableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;

    void SetFloat(const std::string& name, float value) { floats_[name] = value; ++writes_; }
    float GetFloat(const std::string& name) const;
    void SetVector(const std::string& name, Vector v) { vectors_[name] = v; ++writes_; }
    Vector GetVector(const std::string& name) const;
    void SetMatrix(const std::string& name, const Matrix& m) { matrices_[name] = m; ++writes_; }
    Matrix GetMatrix(const std::string& name) const;
    void SetTexture(const std::string& name, Object* texture) { textures_[name] = Ref<Object>(texture); ++writes_; }
    Object* GetTexture(const std::string& name) const;
    bool HasProperty(const std::string& name) const;
    // How many times a property was written; a reader can tell "never written" from a zero.
    int writeCount() const { return writes_; }

    static void Bind(TypeBuilder<Material>& b);

private:
    Ref<Shader> shader_;
    int renderQueue_ = 3000;
    int hideFlags_ = 0;
    int writes_ = 0;
    std::vector<std::string> keywords_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector> vectors_;
    std::map<std::string, Matrix> matrices_;
    std::map<std::string, Ref<Object>> textures_;
};

}  // namespace engine
