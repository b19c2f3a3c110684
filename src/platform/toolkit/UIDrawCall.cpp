/*
 * Looks up shaders and builds a batch's dynamic material, keeping its render queue in step with
 * the draw call. The loader is shared by all draw calls.
 */
#include "platform/toolkit/UIDrawCall.h"

#include "platform/engine/Assets.h"
#include "platform/engine/Material.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIWidget.h"

namespace toolkit {

namespace {
UIDrawCall::ShaderLoader& Loader() {
    // A function-local static is constructed on first use, so a loader can be installed even
    // during static initialisation.
    static UIDrawCall::ShaderLoader loader;
    return loader;
}
}  // namespace

UIDrawCall::UIDrawCall() = default;
// Defined here because destroying the unique_ptr needs the complete Material type, which the
// header only declares.
UIDrawCall::~UIDrawCall() = default;

void UIDrawCall::SetShaderLoader(ShaderLoader loader) { Loader() = std::move(loader); }

engine::Shader* UIDrawCall::LoadShader(const std::string& name) {
    if (Loader())
        if (engine::Shader* s = Loader()(name)) return s;
    return engine::Shader::Find(name);
}

void UIDrawCall::CreateMaterial(const std::string& shaderName, int clipCount) {
    const std::string base = shaderName.empty() ? kDefaultShader : shaderName;
    engine::Shader* shader = nullptr;
    // Two clipping panels and an empty name ask for "Hidden/Unlit/Transparent Colored 2"; if that
    // is not found, the base shader is used.
    if (clipCount > 0) shader = LoadShader("Hidden/" + base + " " + std::to_string(clipCount));
    if (!shader) shader = LoadShader(base);
    // Replaces and destroys any earlier material, so pointers obtained from dynamicMaterial() must
    // not be kept across this call.
    dynamicMaterial_ = std::make_unique<engine::Material>(shader);
    dynamicMaterial_->set_name(base + " (DrawCall)");
    dynamicMaterial_->set_renderQueue(renderQueue_);
}

void UIDrawCall::set_renderQueue(int q) {
    if (renderQueue_ == q) return;
    renderQueue_ = q;
    if (dynamicMaterial_) {
        dynamicMaterial_->set_renderQueue(q);
    } else if (Partical) {
        if (auto* m = dynamic_cast<engine::Material*>(Partical->material())) m->set_renderQueue(q);
    }
}

void UIDrawCall::Bind(engine::TypeBuilder<UIDrawCall>& b) {
    b.StaticMethod("LoadShader", [](const std::string& name) { return LoadShader(name); })
        .Property("Partical", [](UIDrawCall& d) { return d.Partical.get(); }, [](UIDrawCall& d, UIWidget* w) { d.Partical = w; });
}

}  // namespace toolkit
