#include "platform/toolkit/UIDrawCall.h"

#include "platform/engine/Assets.h"

namespace toolkit {

namespace {
UIDrawCall::ShaderLoader& Loader() {
    static UIDrawCall::ShaderLoader loader;
    return loader;
}
}  // namespace

void UIDrawCall::SetShaderLoader(ShaderLoader loader) { Loader() = std::move(loader); }

engine::Shader* UIDrawCall::LoadShader(const std::string& name) {
    if (Loader())
        if (engine::Shader* s = Loader()(name)) return s;
    return engine::Shader::Find(name);
}

}  // namespace toolkit
