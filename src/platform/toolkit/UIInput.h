#pragma once
// A text input field: its value, a caret, and the label that shows the value (or the placeholder
// text while the value is empty and the field is not selected). Pressing the field selects it (the
// UI camera's selection); Insert is what the player types at the caret.
//
// characterLimit (when above 0) bounds a weighted count of the value: every UTF-16 code unit above
// U+07FF counts 2 (U+FFFF excepted), every other unit 1; so a Latin letter is 1, a CJK character 2,
// a character outside the basic plane (two surrogate units) 4. Typing stops at the first character
// that would make the text before the caret, the text after it and that character exceed the
// limit; a value set from outside is cropped to the limit, always between whole characters.
//
// widthLimit (pixels, 0 for none): whenever the shown text is not the placeholder, it is laid out in
// widthLabel, and what that label shows becomes both the shown text and the value (the caret is
// kept within it). Without a widthLabel the field makes one on first use: a copy of its label under
// the same parent, clamping its content to one line, widthLimit wide, at least one line high, and
// inactive (never shown).
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"
#include "platform/toolkit/SceneLink.h"
#include "platform/toolkit/UIEvents.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UILabel;

class UIInput : public engine::Component, public UIEventReceiver {
public:
    // The first label on the object or below it when not set.
    SceneLink<UILabel> label;
    // Taken from the label's text when the field wakes with none.
    std::string defaultText;
    int characterLimit = 0;
    int widthLimit = 0;
    SceneLink<UILabel> widthLabel;
    EventDelegate onChange;
    EventDelegate onSubmit;

    // The field whose onChange or onSubmit handlers are running.
    static UIInput* current;

    const std::string& value() const { return value_; }
    void set_value(std::string_view text);
    bool isSelected() const { return selected_; }
    void set_isSelected(bool on);
    // In characters (code points) from the start of the value.
    int cursorPosition() const { return caret_; }
    void set_cursorPosition(int pos);

    void Insert(std::string_view text);
    // Removes the character before the caret.
    void DeleteBackward();
    void Submit();
    // Shows the value (or the placeholder) in the label again, applying the width limit.
    void UpdateLabel();

    static int CharacterWeight(char32_t cp);
    static int WeightOf(std::u32string_view text);

    void OnSelect(bool selected) override;
    void Awake() override;

    static void Bind(engine::TypeBuilder<UIInput>& b);

private:
    UILabel* ShownLabel();
    UILabel* MeasuringLabel(UILabel& shown);
    void Changed(const std::string& before);

    std::string value_;
    int caret_ = 0;
    bool selected_ = false;
};

}  // namespace toolkit
