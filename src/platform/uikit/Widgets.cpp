/*
 * Holds the behaviour of the UI kit's controls and the event system that drives them. A press
 * enters through Click, which checks the target, selects it and calls its OnPointerClick; typing
 * goes to the input field on the selected object. Setters store the new state and update the
 * linked text before raising onValueChanged, so a handler reads current values. The event system
 * in gCurrent is shared by all of this, and its selection doubles as the input focus.
 */
#include "platform/uikit/Widgets.h"

#include <algorithm>

#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Utf8.h"

namespace uikit {

namespace {
// Set by the first event system that is enabled and cleared when that one is destroyed. Disabling
// leaves it in place, which is why Click also asks whether it is active.
EventSystem* gCurrent = nullptr;

void Refuse(const engine::GameObject& go, std::string_view why) {
    engine::Console::Write(engine::LogType::Warning, "EventSystem: press on " + go.name() + " refused: " + std::string(why));
}
}  // namespace

// Code handlers run before the named method is sent. The climb stops at the first object that
// accepts the message, so receivers further up do not get it; a name nobody accepts only logs a
// warning.
void Button::OnPointerClick() {
    onClick.Invoke();
    if (method.empty()) return;
    for (engine::GameObject* go = &gameObject(); go; go = go->parent())
        if (go->SendMessage(method)) return;
    engine::Console::Write(engine::LogType::Warning, "Button " + gameObject().name() + ": no receiver " + method);
}

void Toggle::set_isOn(bool on) {
    // Setting the same state is silent, so a handler may set the toggle to the value it has just
    // received without starting a loop.
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void InputField::set_text(std::string text) {
    if (text == text_) {
        // An equal text raises no event but is still written to the text widget, whose own text
        // can have been changed or linked since.
        Refresh();
        return;
    }
    text_ = std::move(text);
    Refresh();
    onValueChanged.Invoke(text_);
}

// Changes only how the text is shown; the stored text stays, so onValueChanged is not raised.
void InputField::set_contentType(ContentType type) {
    contentType_ = type;
    Refresh();
}

std::string InputField::DisplayedText() const {
    if (contentType_ != ContentType::Password) return text_;
    // Counts code points, not bytes: an "é" stored as two bytes shows one '*'.
    return std::string(toolkit::DecodeUtf8(text_).size(), '*');
}

// Without a linked text widget the field still keeps its text; there is just nothing to update.
void InputField::Refresh() {
    if (Text* shown = textComponent.Get(*this)) shown->text = DisplayedText();
}

void InputField::ActivateInputField() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

// Focus is not stored in the field but compared with the selection, so selecting another object
// takes it away without telling the field.
bool InputField::isFocused() const {
    EventSystem* es = EventSystem::current();
    return es && es->currentSelectedGameObject() == &gameObject();
}

void Dropdown::set_value(int value) {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. With three options 7 becomes 2 and -1 becomes 0.
    if (options.empty()) value = 0;
    else value = std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    const bool changed = value != value_;
    value_ = value;
    // The caption is rewritten even for an equal value, as the option's text may have changed; the
    // event is raised only for a different index.
    RefreshShownValue();
    if (changed) onValueChanged.Invoke(value_);
}

// Goes back to index 0 without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

// Appends and keeps the chosen index, so after ClearOptions the first new label becomes the
// caption.
void Dropdown::AddOptions(const std::vector<std::string>& labels) {
    for (const std::string& l : labels) options.push_back({l});
    RefreshShownValue();
}

// options is public and can shrink below the chosen index; the caption is then empty.
void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get(*this))
        caption->text = value_ < static_cast<int>(options.size()) ? options[value_].text : std::string();
}

EventSystem* EventSystem::current() { return gCurrent; }

void EventSystem::OnEnable() {
    if (!gCurrent) gCurrent = this;
}

void EventSystem::OnDestroy() {
    if (gCurrent == this) gCurrent = nullptr;
}

// True means the press was dispatched, not that something handled it: a button whose method finds
// no receiver still counts.
bool EventSystem::Click(engine::GameObject& go) {
    EventSystem* es = current();
    if (!es || !es->isActiveAndEnabled()) {
        Refuse(go, "no event system in the scene");
        return false;
    }
    Selectable* s = go.GetComponent<Selectable>();
    if (!s) {
        Refuse(go, "nothing to press there");
        return false;
    }
    if (!s->IsInteractable()) {
        Refuse(go, "not interactable");
        return false;
    }
    engine::Ref<engine::GameObject> pressed(&go);
    // Selected before the press is handled, so handlers already find this object as the current
    // selection.
    es->SetSelectedGameObject(&go);
    s->OnPointerClick();
    return true;
}

// Each call appends the whole text through set_text, so the shown text is updated and the event
// raised once per call, not per character. Empty text raises nothing. A refusal logs no warning.
bool EventSystem::Type(std::string_view text) {
    EventSystem* es = current();
    engine::GameObject* focused = es ? es->currentSelectedGameObject() : nullptr;
    InputField* input = focused ? focused->GetComponent<InputField>() : nullptr;
    if (!input || !input->IsInteractable()) return false;
    input->set_text(input->text() + std::string(text));
    return true;
}

// Refuses an index outside the options, where set_value would clamp it. Choosing the option
// already shown returns true but raises no event.
bool EventSystem::Choose(Dropdown& dropdown, int i) {
    EventSystem* es = current();
    if (!es || !dropdown.IsInteractable() || i < 0 || i >= static_cast<int>(dropdown.options.size())) return false;
    es->SetSelectedGameObject(&dropdown.gameObject());
    dropdown.set_value(i);
    return true;
}

// ---- types ----

void Canvas::Bind(engine::TypeBuilder<Canvas>& b) { b.Base<engine::Component>().AsComponent().Hidden(); }

void CanvasScaler::Bind(engine::TypeBuilder<CanvasScaler>& b) {
    b.Base<engine::Component>().AsComponent().Hidden().Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

void Text::Bind(engine::TypeBuilder<Text>& b) { b.Base<engine::Component>().AsComponent().Hidden().Property("text", &Text::text); }

void Selectable::Bind(engine::TypeBuilder<Selectable>& b) {
    b.Base<engine::Component>().Hidden().Property("interactable", &Selectable::interactable);
}

void Button::Bind(engine::TypeBuilder<Button>& b) {
    b.Base<Selectable>().AsComponent().Hidden().Property("method", &Button::method);
}

// Writes go through set_isOn, so setting the property raises onValueChanged like a press does.
void Toggle::Bind(engine::TypeBuilder<Toggle>& b) {
    b.Base<Selectable>().AsComponent().Hidden().Property(
        "isOn", [](Toggle& t) { return t.isOn(); }, [](Toggle& t, bool on) { t.set_isOn(on); });
}

// Writing text runs set_text with its refresh and event. The content type is passed as a number: 1
// is Password and any other value becomes Standard.
void InputField::Bind(engine::TypeBuilder<InputField>& b) {
    b.Base<Selectable>()
        .AsComponent()
        .Hidden()
        .Property("text", [](InputField& f) { return f.text(); }, [](InputField& f, std::string t) { f.set_text(std::move(t)); })
        .Property(
            "contentType", [](InputField& f) { return static_cast<int>(f.contentType()); },
            [](InputField& f, int t) { f.set_contentType(t == 1 ? ContentType::Password : ContentType::Standard); });
    toolkit::BindLink(b, "textComponent", &InputField::textComponent);
}

void Dropdown::Bind(engine::TypeBuilder<Dropdown>& b) {
    b.Base<Selectable>().AsComponent().Hidden();
    toolkit::BindLink(b, "captionText", &Dropdown::captionText);
}

void EventSystem::Bind(engine::TypeBuilder<EventSystem>& b) { b.Base<engine::Component>().AsComponent().Hidden(); }

void StandaloneInputModule::Bind(engine::TypeBuilder<StandaloneInputModule>& b) {
    b.Base<engine::Component>().AsComponent().Hidden();
}

}  // namespace uikit
