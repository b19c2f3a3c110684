/*
 * Picks a source for UI templates on every call: TemplatesFromResources decides first, and
 * otherwise the bundle manager is looked up afresh. Without that manager a load still answers with
 * null, the loading query says false and an unload does nothing.
 */
#include "ui/UITemplates.h"

#include "content/BundleManager.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"

namespace Com::Vossa::Framework::UI {


bool TemplatesFromResources() {
    return engine::Application::isEditor() && GameHost::Get().IsLocalDebug();
}

void LoadTemplateAsync(const std::string& path, const std::string& resPath, CallbackAsset cb) {
    if (TemplatesFromResources()) {
        engine::Object* prefab = engine::Resources::LoadPrefab(path);
        // The callback runs here before LoadTemplateAsync returns, so a caller must have its state
        // ready before it asks for the load.
        if (cb) cb(prefab);
        return;
    }
    Manager::BundleManager* bundles = ManagerLookup::Find<Manager::BundleManager>();
    if (!bundles) {
        if (cb) cb(nullptr);
        return;
    }
    bundles->LoadAssetAsync(resPath, std::move(cb));
}

bool IsTemplateLoading(const std::string& resPath) {
    if (TemplatesFromResources()) return false;
    Manager::BundleManager* bundles = ManagerLookup::Find<Manager::BundleManager>();
    return bundles && bundles->isLoading(resPath);
}

void UnloadTemplate(const std::string& resPath) {
    if (TemplatesFromResources()) return;
    if (Manager::BundleManager* bundles = ManagerLookup::Find<Manager::BundleManager>()) bundles->UnLoadAsset(resPath);
}

}  // namespace Com::Vossa::Framework::UI
