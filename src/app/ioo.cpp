#include "app/ioo.h"

#include "content/BundleManager.h"
#include "content/ResManager.h"
#include "app/GameManager.h"
#include "core/ManagerLookup.h"
#include "net/NetworkManager.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Utils {

namespace {
engine::Ref<Manager::GameManager> gameManagerRef;
engine::Ref<Manager::BundleManager> bundleManagerRef;
engine::Ref<Manager::ResManager> resManagerRef;
engine::Ref<Net::NetworkManager> networkManagerRef;
engine::Ref<Manager::UIManager> uiManagerRef;
}  // namespace

engine::GameObject* ioo::manager() { return ManagerLookup::Object(); }

Manager::GameManager* ioo::gameManager() { return ManagerLookup::Find(gameManagerRef); }
Manager::BundleManager* ioo::bundleManager() { return ManagerLookup::Find(bundleManagerRef); }
Manager::ResManager* ioo::resManager() { return ManagerLookup::Find(resManagerRef); }

Net::NetworkManager* ioo::networkManager() { return ManagerLookup::Find(networkManagerRef); }
Manager::UIManager* ioo::uiManager() { return ManagerLookup::Find(uiManagerRef); }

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
