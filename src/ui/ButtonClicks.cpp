// The game's click rules for every toolkit button: a minimum real-time interval between accepted
// clicks, the button's `click` delegate before its ordinary handlers, then "PlayOnClick" to the
// button's object.
#include "ui/ButtonClicks.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/toolkit/UIButton.h"

namespace Com::Vossa::Framework::UI {

namespace {

void DispatchClick(toolkit::UIButton& button) {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (now - button.lastClickTime < button.clickInterval) return;
    button.lastClickTime = now;
    if (toolkit::UIButton::current != nullptr || !button.isEnabled()) return;
    engine::Ref<toolkit::UIButton> self = &button;
    button.click(&button.gameObject());
    if (!self) return;
    button.ExecuteOnClick();
    if (!self) return;
    button.gameObject().SendMessage("PlayOnClick");
}

}  // namespace

void InstallButtonClickRules() { toolkit::UIButton::SetClickDispatcher(&DispatchClick); }

}  // namespace Com::Vossa::Framework::UI
