// Util: scene objects and components, and the engine's state.
#include "core/Util.h"

#include "core/Debugger.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoneAnimation.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Console.h"
#include "platform/engine/Material.h"
#include "platform/engine/Reachability.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UITweener.h"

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

void Util::SetButtonState(toolkit::UIButton* button, int32_t state) {
    using State = toolkit::UIButton::State;
    if (!button || state < static_cast<int32_t>(State::Normal) || state > static_cast<int32_t>(State::Disabled)) return;
    button->SetState(static_cast<State>(state), true);
    engine::BoxCollider* collider = button->gameObject().GetComponent<engine::BoxCollider>();
    if (!collider) return;
    if (state == static_cast<int32_t>(State::Disabled)) collider->set_enabled(false);
    else if (state == static_cast<int32_t>(State::Normal)) collider->set_enabled(true);
}

void Util::ResetTweenGroup(engine::Transform* t, int32_t /*index*/) {
    if (!t) return;
    for (toolkit::UITweener* tween : t->gameObject().GetComponents<toolkit::UITweener>()) tween->ResetToBeginning();
}

engine::BoneAnimationState* Util::GetBoneAnimState(engine::BoneAnimation* anim) {
    if (!anim) return nullptr;
    if (anim->states().empty()) {
        Debugger::LogError("GetBoneAnimState states null or len 0");
        return nullptr;
    }
    return anim->states().front().get();
}

// ---- the engine's state ----

bool Util::IsDebugBuild() { return engine::Application::isDebugBuild(); }

bool Util::NetAvailable() { return engine::Reachability::internetReachability() != engine::NetworkReachability::NotReachable; }

bool Util::IsWifi() {
    return engine::Reachability::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool Util::IsMobileNetwork() {
    return engine::Reachability::internetReachability() == engine::NetworkReachability::ReachableViaCarrierDataNetwork;
}

int32_t Util::AcitveScene() { return engine::Scenes::active().handle; }

bool Util::isLogin() { return engine::Scenes::active().name == "login"; }

engine::Material* Util::GetRenderMaterial(engine::Renderer* renderer) {
    if (!renderer) return nullptr;
    if (engine::Material* m = renderer->sharedMaterial()) return m;
    for (engine::Material* m : renderer->sharedMaterials())
        if (m) return m;
    return nullptr;
}

engine::Material* Util::CreateMaterial(engine::Material* material, engine::Shader* shader) {
    static const std::string kSuffix = " (Dynamic)";
    if (!material) {
        engine::Console::Write(engine::LogType::Error, "CreateMaterial: no material to copy");
        return nullptr;
    }
    if (material->name().ends_with(kSuffix)) {
        if (shader) material->set_shader(shader);
        return material;
    }
    std::unique_ptr<engine::Material> copy = engine::Material::CopyOf(*material);
    copy->set_name(material->name() + kSuffix);
    copy->set_hideFlags(engine::kHideAndDontSave);
    if (shader) copy->set_shader(shader);
    // Kept in the asset store, so that it is released like the other materials of the scene.
    return static_cast<engine::Material*>(engine::Assets::Adopt(std::move(copy)));
}

}  // namespace Com::Vossa::Framework::Utils
