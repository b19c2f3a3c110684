/*
 * Event handlers compare the one configured trigger with the event they stand for and call Play on
 * a match, so a component reacts to a single kind of event. Custom matches no handler, which
 * leaves playing to explicit calls.
 */
#include "platform/toolkit/UIPlaySound.h"

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UITools.h"

namespace toolkit {

// Does not look at trigger, so a direct call plays under any setting.
bool UIPlaySound::Play() { return UITools::PlaySound(audioClip, volume, pitch) != nullptr; }

void UIPlaySound::OnClick() {
    if (trigger == Trigger::OnClick) Play();
}

void UIPlaySound::OnPress(bool pressed) {
    // One callback serves both directions: true is the press, false the release.
    if ((pressed && trigger == Trigger::OnPress) || (!pressed && trigger == Trigger::OnRelease)) Play();
}

void UIPlaySound::OnEnable() {
    if (trigger == Trigger::OnEnable) Play();
}

void UIPlaySound::OnDisable() {
    if (trigger == Trigger::OnDisable) Play();
}

void UIPlaySound::Bind(engine::TypeBuilder<UIPlaySound>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("audioClip", &UIPlaySound::audioClip)
        .Property("trigger", &UIPlaySound::trigger)
        .Property("volume", &UIPlaySound::volume)
        .Property("pitch", &UIPlaySound::pitch)
        .Method("Play", &UIPlaySound::Play)
        .Enum<Trigger>("Trigger", {{"OnClick", Trigger::OnClick},
                                   {"OnPress", Trigger::OnPress},
                                   {"OnRelease", Trigger::OnRelease},
                                   {"Custom", Trigger::Custom},
                                   {"OnEnable", Trigger::OnEnable},
                                   {"OnDisable", Trigger::OnDisable}});
}

}  // namespace toolkit
