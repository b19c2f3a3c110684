#include "ui/UITemplates.h"

#include "content/BundleManager.h"
#include "app/GameManager.h"
#include "app/ioo.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"

namespace Com::Vossa::Framework::UI {

using Utils::ioo;

bool TemplatesFromResources() {
    Manager::GameManager* gm = ioo::gameManager();
    return engine::Application::isEditor() && gm && gm->IsLocalDebug();
}

void LoadTemplateAsync(const std::string& path, const std::string& resPath, CallbackAsset cb) {
    if (TemplatesFromResources()) {
        engine::Object* prefab = engine::Resources::LoadPrefab(path);
        if (cb) cb(prefab);
        return;
    }
    Manager::BundleManager* bundles = ioo::bundleManager();
    if (!bundles) {
        if (cb) cb(nullptr);
        return;
    }
    bundles->LoadAssetAsync(resPath, std::move(cb));
}

bool IsTemplateLoading(const std::string& resPath) {
    if (TemplatesFromResources()) return false;
    Manager::BundleManager* bundles = ioo::bundleManager();
    return bundles && bundles->isLoading(resPath);
}

void UnloadTemplate(const std::string& resPath) {
    if (TemplatesFromResources()) return;
    if (Manager::BundleManager* bundles = ioo::bundleManager()) bundles->UnLoadAsset(resPath);
}

}  // namespace Com::Vossa::Framework::UI
