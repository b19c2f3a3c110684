/*
 * Turns the component's enabled state into a DisableControl and EnableControl pair on the UI
 * manager; the component itself holds no state.
 */
#include "ui/Shield.h"

#include "core/ManagerLookup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::UI {

namespace {
// Looked up afresh on both enabling and disabling; null means the call is skipped.
Manager::UIManager* ShieldTarget() {
    Manager::UIManager* ui = ManagerLookup::Find<Manager::UIManager>();
    return ui && engine::GameObject::FindWithTag("Msg") ? ui : nullptr;
}
}  // namespace

void Shield::OnEnable() {
    if (Manager::UIManager* ui = ShieldTarget()) ui->DisableControl();
}

// Also on destruction: the engine disables a component before destroying it.
void Shield::OnDisable() {
    if (Manager::UIManager* ui = ShieldTarget()) ui->EnableControl();
}

void Shield::Bind(engine::TypeBuilder<Shield>& b) { b.Base<engine::Component>().AsComponent(); }

}  // namespace Com::Vossa::Framework::UI
