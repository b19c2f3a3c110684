/*
 * Edits a text value at a caret and keeps its label in step. set_value, Insert and DeleteBackward
 * share one path: decode the UTF-8 value to code points, change it, store value and caret, call
 * UpdateLabel, then let Changed compare with the old value and run onChange. UpdateLabel has to
 * come before Changed, because the width limit can shorten the value once more. Character counts
 * and caret positions refer to code points, not bytes.
 */
#include "platform/toolkit/UIInput.h"

#include <algorithm>

#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/Utf8.h"

namespace toolkit {

UIInput* UIInput::current = nullptr;

namespace {

// The longest prefix (whole characters) whose weight stays within limit.
std::u32string Crop(std::u32string text, int limit) {
    if (limit <= 0) return text;
    // With limit 5, two Latin letters and two CJK characters weigh 6, so the last one is dropped.
    // The cut falls at the first character that does not fit, even if a lighter one follows.
    int total = 0;
    size_t keep = 0;
    for (; keep < text.size(); ++keep) {
        total += UIInput::CharacterWeight(text[keep]);
        if (total > limit) break;
    }
    text.resize(keep);
    return text;
}

}  // namespace

int UIInput::CharacterWeight(char32_t cp) {
    if (cp > 0xFFFF) return 4;  // two surrogate units, each above U+07FF
    if (cp > 0x07FF && cp != 0xFFFF) return 2;
    return 1;
}

int UIInput::WeightOf(std::u32string_view text) {
    int w = 0;
    for (char32_t cp : text) w += CharacterWeight(cp);
    return w;
}

UILabel* UIInput::ShownLabel() {
    if (UILabel* l = label.Get(*this)) return l;
    // A link that holds a path is left alone even when it gives no label; otherwise the label
    // found is stored, so later calls need no search.
    if (!label.HasPath()) {
        if (UILabel* found = gameObject().GetComponentInChildren<UILabel>(true)) label = found;
    }
    return label.get();
}

void UIInput::Awake() {
    if (UILabel* l = ShownLabel(); l && defaultText.empty()) defaultText = l->text();
}

void UIInput::Changed(const std::string& before) {
    // Compares the final values, so typing that the limits reject entirely raises no event.
    if (value_ == before) return;
    UIInput* previous = current;
    current = this;
    // The destructor puts the previous field back even if a handler throws, and lets calls nest: a
    // handler may set another field's value and still find its own field in current afterwards.
    struct Restore {
        UIInput* previous;
        ~Restore() { UIInput::current = previous; }
    } restore{previous};
    onChange();
}

void UIInput::set_value(std::string_view text) {
    const std::string before = value_;
    const std::u32string cropped = Crop(DecodeUtf8(text), characterLimit);
    value_ = EncodeUtf8(cropped);
    // The caret is only pulled back, not moved to the end: at 5 it becomes 2 when the value
    // becomes "hi", and stays at 5 for a longer text.
    caret_ = std::min(caret_, static_cast<int>(cropped.size()));
    UpdateLabel();
    Changed(before);
}

void UIInput::set_cursorPosition(int pos) {
    const int length = static_cast<int>(DecodeUtf8(value_).size());
    caret_ = std::clamp(pos, 0, length);
}

void UIInput::set_isSelected(bool on) {
    // Selecting a field that is already selected must not throw the caret to the end.
    if (on == selected_) return;
    // Set before UpdateLabel, which reads it to choose between value and placeholder.
    selected_ = on;
    if (on) caret_ = static_cast<int>(DecodeUtf8(value_).size());
    UpdateLabel();
}

void UIInput::OnSelect(bool selected) { set_isSelected(selected); }

void UIInput::Insert(std::string_view text) {
    const std::string old = value_;
    const std::u32string v = DecodeUtf8(value_);
    const auto caret = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(v.size())));
    std::u32string before = v.substr(0, caret);
    const std::u32string after = v.substr(caret);
    int weight = WeightOf(before) + WeightOf(after);
    for (char32_t cp : DecodeUtf8(text)) {
        const int w = CharacterWeight(cp);
        // With limit 5, value "abcd" and caret 2, a CJK character would make 6, so typing stops
        // there and a Latin letter after it is not tried.
        if (characterLimit > 0 && weight + w > characterLimit) break;
        before.push_back(cp);
        weight += w;
    }
    // Set to just after the inserted text before UpdateLabel runs, which may pull it back to what
    // fits the width.
    caret_ = static_cast<int>(before.size());
    value_ = EncodeUtf8(before + after);
    UpdateLabel();
    Changed(old);
}

void UIInput::DeleteBackward() {
    std::u32string v = DecodeUtf8(value_);
    // At the start of the value there is nothing to remove, and neither label nor onChange is
    // touched.
    if (caret_ <= 0 || v.empty()) return;
    const std::string old = value_;
    const auto caret = static_cast<size_t>(std::min(caret_, static_cast<int>(v.size())));
    // Erases one whole code point: "abc" with the caret at 2 becomes "ac" with the caret at 1.
    v.erase(caret - 1, 1);
    caret_ = static_cast<int>(caret) - 1;
    value_ = EncodeUtf8(v);
    UpdateLabel();
    Changed(old);
}

// Only runs the handlers, with current set as in Changed; value and selection stay as they are.
void UIInput::Submit() {
    UIInput* previous = current;
    current = this;
    struct Restore {
        UIInput* previous;
        ~Restore() { UIInput::current = previous; }
    } restore{previous};
    onSubmit();
}

UILabel* UIInput::MeasuringLabel(UILabel& shown) {
    if (UILabel* l = widthLabel.Get(*this)) return l;
    engine::GameObject& go = engine::GameObject::Create(shown.gameObject().name() + " (width)", shown.gameObject().parent());
    go.transform().localPosition = shown.transform().localPosition;
    go.transform().localScale = shown.transform().localScale;
    UILabel* copy = go.AddComponent<UILabel>();
    copy->CopyLayoutFrom(shown);
    copy->set_overflowMethod(Overflow::ClampContent);
    // One line: a wrapped copy would put line feeds into the value.
    copy->set_maxLineCount(1);
    // The shown label's font size is the least height, so a very low label still leaves room for
    // the line.
    copy->SetDimensions(widthLimit, std::max(shown.height(), shown.fontSize()));
    go.SetActive(false);
    // Stored in the link so that the next call finds this label instead of creating another.
    widthLabel = copy;
    return copy;
}

void UIInput::UpdateLabel() {
    UILabel* shownLabel = ShownLabel();
    // A selected empty field shows empty text, so the placeholder disappears as soon as the player
    // enters the field.
    const bool placeholder = value_.empty() && !selected_;
    std::string shown = placeholder ? defaultText : value_;
    if (widthLimit > 0 && shown != defaultText && shownLabel) {
        UILabel* measure = MeasuringLabel(*shownLabel);
        // widthLimit can change after the label was made, so its width is checked on each pass.
        if (measure->width() != widthLimit) measure->set_width(widthLimit);
        if (measure->text() != shown) measure->set_text(shown);
        shown = measure->processedText();
        // The value takes over the fitted text, so characters that did not fit are gone from it
        // and do not return if the limit grows.
        value_ = shown;
        caret_ = std::min(caret_, static_cast<int>(DecodeUtf8(value_).size()));
    }
    if (shownLabel) shownLabel->set_text(shown);
}

void UIInput::Bind(engine::TypeBuilder<UIInput>& b) {
    // Scripts set value through set_value, so cropping and onChange apply. The two limits are
    // plain fields: a new characterLimit acts at the next Insert or set_value, a new widthLimit at
    // the next UpdateLabel.
    b.Base<engine::Component>()
        .AsComponent()
        .Property("value", [](UIInput& i) { return i.value(); }, [](UIInput& i, std::string v) { i.set_value(v); })
        .Property("defaultText", &UIInput::defaultText)
        .Property("characterLimit", &UIInput::characterLimit)
        .Property("widthLimit", &UIInput::widthLimit)
        .Property("isSelected", &UIInput::isSelected, &UIInput::set_isSelected)
        .Property("cursorPosition", &UIInput::cursorPosition, &UIInput::set_cursorPosition)
        .Method("Insert", [](UIInput& i, std::string text) { i.Insert(text); })
        .Method("DeleteBackward", &UIInput::DeleteBackward)
        .Method("Submit", &UIInput::Submit)
        .Method("UpdateLabel", &UIInput::UpdateLabel)
        .StaticReadOnly("current", [] { return UIInput::current; });
    BindLink(b, "label", &UIInput::label);
    BindLink(b, "widthLabel", &UIInput::widthLabel);
    BindDelegate(b, "onChange", &UIInput::onChange);
    BindDelegate(b, "onSubmit", &UIInput::onSubmit);
}

}  // namespace toolkit
