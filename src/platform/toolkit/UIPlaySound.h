#pragma once
// Plays a sound through the toolkit's sound player when its object is clicked, pressed, released,
// enabled or disabled, or when Play is called (Custom). Silent while UITools::soundIsEnable is off.
#include <string>

#include "platform/engine/Component.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIPlaySound : public engine::Component, public UIEventReceiver {
public:
    enum class Trigger { OnClick = 0, OnPress = 1, OnRelease = 2, Custom = 3, OnEnable = 4, OnDisable = 5 };

    std::string audioClip;
    Trigger trigger = Trigger::OnClick;
    float volume = 1;
    float pitch = 1;

    // Whether the player took the sound.
    bool Play();

    void OnClick() override;
    void OnPress(bool pressed) override;
    void OnEnable() override;
    void OnDisable() override;

    static void Bind(engine::TypeBuilder<UIPlaySound>& b);
};

}  // namespace toolkit
