#include "core/ioo.h"

#include "core/GameManager.h"

namespace Com::Vossa::Framework::Utils {

namespace {
engine::Ref<engine::GameObject> managerObject;
engine::Ref<Manager::GameManager> gameManagerRef;
}  // namespace

engine::GameObject* ioo::manager() {
    if (!managerObject || managerObject->IsPendingDestroy()) managerObject = engine::GameObject::Find("GameManager");
    return managerObject.get();
}

Manager::GameManager* ioo::gameManager() { return Lookup(gameManagerRef); }

Manager::ScriptHost* ioo::luaMgr() {
    Manager::GameManager* gm = gameManager();
    if (!gm || gm->AppWillQuit()) return nullptr;
    return &gm->LuaMgr();
}

}  // namespace Com::Vossa::Framework::Utils

// ---- script registration ----

#include "platform/engine/TypeRegistry.h"

namespace Com::Vossa::Framework::Utils {

void ioo::Bind(engine::TypeBuilder<ioo>& b) {
    b.StaticReadOnly("manager", &ioo::manager).StaticReadOnly("gameManager", &ioo::gameManager);
}

VOSSA_REGISTER_TYPE(ioo, "Com.Vossa.Framework.Utils.ioo");

}  // namespace Com::Vossa::Framework::Utils
