#pragma once
// How the toolkit's draw calls find their shaders: through a loader the content layer installs (the
// resource manager's shader table), else among the shaders the engine knows.
#include <functional>
#include <string>

namespace engine {
class Shader;
}  // namespace engine

namespace toolkit {

class UIDrawCall {
public:
    using ShaderLoader = std::function<engine::Shader*(const std::string& name)>;
    // An empty loader goes back to the engine's own lookup.
    static void SetShaderLoader(ShaderLoader loader);
    // Null when neither the loader nor the engine has it.
    static engine::Shader* LoadShader(const std::string& name);
};

}  // namespace toolkit
