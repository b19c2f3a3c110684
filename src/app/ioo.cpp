#include "app/ioo.h"

#include "content/BundleManager.h"
#include "content/ResManager.h"
#include "app/GameManager.h"
#include "net/NetworkManager.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Utils {

namespace {
engine::Ref<engine::GameObject> managerObject;
engine::Ref<Manager::GameManager> gameManagerRef;
engine::Ref<Manager::BundleManager> bundleManagerRef;
engine::Ref<Manager::ResManager> resManagerRef;
engine::Ref<Net::NetworkManager> networkManagerRef;
engine::Ref<Manager::UIManager> uiManagerRef;
}  // namespace

engine::GameObject* ioo::manager() {
    if (!managerObject || managerObject->IsPendingDestroy()) managerObject = engine::GameObject::Find("GameManager");
    return managerObject.get();
}

Manager::GameManager* ioo::gameManager() { return Lookup(gameManagerRef); }
Manager::BundleManager* ioo::bundleManager() { return Lookup(bundleManagerRef); }
Manager::ResManager* ioo::resManager() { return Lookup(resManagerRef); }

Net::NetworkManager* ioo::networkManager() { return Lookup(networkManagerRef); }
Manager::UIManager* ioo::uiManager() { return Lookup(uiManagerRef); }

Manager::ScriptHost* ioo::luaMgr() {
    Manager::GameManager* gm = gameManager();
    if (!gm || gm->AppWillQuit()) return nullptr;
    return &gm->LuaMgr();
}

// ---- script members ----

void ioo::Bind(engine::TypeBuilder<ioo>& b) {
    b.StaticReadOnly("manager", &ioo::manager).StaticReadOnly("gameManager", &ioo::gameManager)
        .StaticReadOnly("networkManager", &ioo::networkManager)
        .StaticReadOnly("bundleManager", &ioo::bundleManager)
        .StaticReadOnly("resManager", &ioo::resManager)
        .StaticReadOnly("uiManager", &ioo::uiManager);
}

}  // namespace Com::Vossa::Framework::Utils
