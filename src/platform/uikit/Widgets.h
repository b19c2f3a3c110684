#pragma once
// The engine's built-in UI kit: a canvas with its scaler, texts, buttons, toggles, text inputs,
// drop-downs and the event system that dispatches presses and typing to them. Nothing is drawn;
// what a player would see (texts, colours, which objects are active) is kept for code to read.
//
// A button, toggle, input or drop-down takes input only while it is interactable, enabled and
// active in the hierarchy, and only through a live EventSystem (none: the press is refused with a
// warning). A button's template binding is a method name: a press sends it to the nearest object,
// from the button's own upwards, that has a receiver of that name. Main thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/SceneLink.h"

namespace uikit {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
};

class Canvas : public engine::Component {
public:
    static void Bind(engine::TypeBuilder<Canvas>& b);
};

class CanvasScaler : public engine::Component {
public:
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0;
    static void Bind(engine::TypeBuilder<CanvasScaler>& b);
};

class Text : public engine::Component {
public:
    std::string text;
    Color color;
    static void Bind(engine::TypeBuilder<Text>& b);
};

class Selectable : public engine::Component {
public:
    bool interactable = true;
    // Interactable, enabled and active.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // A press the event system dispatched; the selectable is interactable.
    virtual void OnPointerClick() {}
    static void Bind(engine::TypeBuilder<Selectable>& b);
};

class Button : public Selectable {
public:
    toolkit::Delegate<> onClick;
    // The template's binding: a receiver name sent upwards on every press.
    std::string method;
    void OnPointerClick() override;
    static void Bind(engine::TypeBuilder<Button>& b);
};

class Toggle : public Selectable {
public:
    bool isOn() const { return isOn_; }
    void set_isOn(bool on);
    toolkit::Delegate<bool> onValueChanged;
    void OnPointerClick() override { set_isOn(!isOn_); }
    static void Bind(engine::TypeBuilder<Toggle>& b);

private:
    bool isOn_ = false;
};

class InputField : public Selectable {
public:
    enum class ContentType { Standard = 0, Password = 1 };

    const std::string& text() const { return text_; }
    // Also what its text widget shows: for a password one '*' a character.
    void set_text(std::string text);
    ContentType contentType() const { return contentType_; }
    void set_contentType(ContentType type);
    // What the text widget shows now.
    std::string DisplayedText() const;
    toolkit::SceneLink<Text> textComponent;
    toolkit::Delegate<const std::string&> onValueChanged;

    // Gives it the input focus (the event system's selection).
    void ActivateInputField();
    bool isFocused() const;
    void OnPointerClick() override { ActivateInputField(); }
    static void Bind(engine::TypeBuilder<InputField>& b);

private:
    void Refresh();
    std::string text_;
    ContentType contentType_ = ContentType::Standard;
};

class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
    };
    std::vector<OptionData> options;
    toolkit::SceneLink<Text> captionText;
    toolkit::Delegate<int> onValueChanged;

    int value() const { return value_; }
    // Within the options; a change shows the option's text and raises onValueChanged.
    void set_value(int value);
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& labels);
    void RefreshShownValue();
    static void Bind(engine::TypeBuilder<Dropdown>& b);

private:
    int value_ = 0;
};

// The input dispatcher: the scene's current one receives presses, choices and typing.
class EventSystem : public engine::Component {
public:
    static EventSystem* current();
    engine::GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(engine::GameObject* go) { selected_ = engine::Ref<engine::GameObject>(go); }

    // Press and release on the object's first selectable. False (and a warning) when there is no
    // live event system, no selectable or it takes no input now.
    static bool Click(engine::GameObject& go);
    // Appends to the focused input field; false when none has the focus.
    static bool Type(std::string_view text);
    // Picks option i of a drop-down as a player would; false when it takes no input.
    static bool Choose(Dropdown& dropdown, int i);

    void OnEnable() override;
    void OnDestroy() override;
    static void Bind(engine::TypeBuilder<EventSystem>& b);

private:
    engine::Ref<engine::GameObject> selected_;
};

// Turns the platform's pointer and keys into the event system's presses (the player's taps).
class StandaloneInputModule : public engine::Component {
public:
    static void Bind(engine::TypeBuilder<StandaloneInputModule>& b);
};

}  // namespace uikit
