#pragma once
// A draw call: the batch of a panel's widgets that share material, texture and shader, drawn with
// a dynamic material made for it (nothing is drawn; the batch is kept as data). Panels fill theirs
// in LateUpdate (UIPanel::FillAllDrawCalls).
//
// Shaders are found through a loader the content layer installs (the resource manager's shader
// table), else among the shaders the engine knows. The dynamic material takes the base shader, or
// under n clipping panels its clipped variant "Hidden/<base> <n>" when there is one.
//
// A new render queue goes to the dynamic material; a draw call without one passes it to the
// material of its effect widget (Partical), so that an effect drawn by its own renderer sorts with
// the batch it belongs to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {
class Material;
class Shader;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIWidget;

class UIDrawCall : public engine::Object {
public:
    using ShaderLoader = std::function<engine::Shader*(const std::string& name)>;
    static constexpr const char* kDefaultShader = "Unlit/Transparent Colored";

    UIDrawCall();
    ~UIDrawCall() override;

    // An empty loader goes back to the engine's own lookup.
    static void SetShaderLoader(ShaderLoader loader);
    // Null when neither the loader nor the engine has it.
    static engine::Shader* LoadShader(const std::string& name);

    engine::Ref<UIWidget> Partical;

    int renderQueue() const { return renderQueue_; }
    void set_renderQueue(int q);
    engine::Material* dynamicMaterial() const { return dynamicMaterial_.get(); }
    // Makes the dynamic material for a batch of that shader name under clipCount clipping panels.
    void CreateMaterial(const std::string& shaderName, int clipCount);

    std::vector<engine::Ref<UIWidget>> widgets;
    engine::Ref<engine::Object> baseMaterial;
    engine::Ref<engine::Object> mainTexture;
    std::string shader;

    static void Bind(engine::TypeBuilder<UIDrawCall>& b);

private:
    int renderQueue_ = 3000;
    std::unique_ptr<engine::Material> dynamicMaterial_;
};

}  // namespace toolkit
