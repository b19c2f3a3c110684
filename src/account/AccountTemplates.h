#pragma once
// The account UI's built-in templates: "SDKMain" (the chooser, the registration choice, the busy
// indicator, the mount point), the login page, the two registration pages, the confirm dialog and
// the toast. An app's own Resources/ file of the same name takes their place.
#include <string>

namespace engine {
class GameObject;
}

namespace Vossa::EngineSDK {

// The template made under parent (a root when null) and named after it + "(Clone)"; null, with a
// warning, when there is no template of that name.
engine::GameObject* InstantiateTemplate(const std::string& name, engine::GameObject* parent);

}  // namespace Vossa::EngineSDK
