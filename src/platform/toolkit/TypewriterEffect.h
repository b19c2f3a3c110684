#pragma once
// Types a label's text out character by character.
//
// Typing runs only after a restart: ResetToBeginning(text) finishes a run that is active (the full
// old text shows and the finished handlers run), then takes `text` (backslash-n pairs read as line
// feeds, as labels read them) and starts typing it from the first character. Enabling the object
// does not start or reset anything. PauseTypeEffect(true) freezes the visible text,
// PauseTypeEffect(false) goes on from the same character.
//
// Timing, by unscaled frame time: the first character shows in the first frame of a run; after each
// character the next one waits 1 / charsPerSecond seconds, plus delayOnPeriod after '.', '!' or '?',
// plus delayOnNewLine after a line feed. When the last character shows, the run finishes: the
// effect becomes inactive and onFinished runs with `current` set to it.
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UILabel;

class TypewriterEffect : public engine::Component {
public:
    int charsPerSecond = 20;
    float delayOnPeriod = 0;
    float delayOnNewLine = 0;
    EventDelegate onFinished;

    // The effect whose finished handlers are running.
    static TypewriterEffect* current;

    bool isActive() const { return active_; }
    void ResetToBeginning(std::string_view text);
    // Restarts with the label's current text.
    void ResetToBeginning();
    void PauseTypeEffect(bool pause) { active_ = !pause; }
    // Shows the whole text at once and ends the run (when one is active).
    void Finish();

    void Awake() override;
    void Update() override;

    static void Bind(engine::TypeBuilder<TypewriterEffect>& b);

private:
    UILabel* Label();
    float DelayAfter(char32_t cp) const;

    engine::Ref<UILabel> label_;
    std::u32string fullText_;
    size_t offset_ = 0;
    float nextChar_ = 0;
    bool active_ = false;
    bool reset_ = false;
};

}  // namespace toolkit
