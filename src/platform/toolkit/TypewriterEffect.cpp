/*
 * Reveals a label's text a few code points at a time. ResetToBeginning decodes the text and only
 * marks the run as due; the next Update sets the counters to zero and starts showing characters.
 * From then on each Update spends the elapsed time on as many characters as it covers, and Finish
 * closes the run, whether Update reaches the end or a caller cuts it short.
 */
#include "platform/toolkit/TypewriterEffect.h"

#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UILabel.h"
#include "platform/toolkit/Utf8.h"

namespace toolkit {

TypewriterEffect* TypewriterEffect::current = nullptr;

UILabel* TypewriterEffect::Label() {
    if (!label_) label_ = engine::Ref<UILabel>(GetComponent<UILabel>());
    return label_.get();
}

void TypewriterEffect::Awake() { Label(); }

void TypewriterEffect::ResetToBeginning(std::string_view text) {
    // Has to precede the new text, because Finish writes fullText_ to the label and runs the
    // handlers of the old run.
    if (active_) Finish();
    reset_ = true;
    active_ = true;
    nextChar_ = 0;
    fullText_ = DecodeUtf8(UILabel::ReplaceLineBreakEscapes(text));
}

void TypewriterEffect::ResetToBeginning() {
    const UILabel* l = Label();
    ResetToBeginning(l ? l->text() : std::string());
}

void TypewriterEffect::Finish() {
    if (!active_) return;
    // Cleared before the handlers run, so a handler can call ResetToBeginning without entering
    // Finish a second time.
    active_ = false;
    reset_ = false;
    offset_ = fullText_.size();
    if (UILabel* l = Label()) l->set_text(EncodeUtf8(fullText_));
    TypewriterEffect* previous = current;
    current = this;
    struct Restore {
        TypewriterEffect* previous;
        ~Restore() { TypewriterEffect::current = previous; }
    } restore{previous};
    onFinished();
}

float TypewriterEffect::DelayAfter(char32_t cp) const {
    // A rate of 20 gives 0.05 s. Zero or less means no basic wait, so text without extra delays
    // appears in a single frame.
    float d = charsPerSecond > 0 ? 1.0f / static_cast<float>(charsPerSecond) : 0.0f;
    if (cp == U'.' || cp == U'!' || cp == U'?') d += delayOnPeriod;
    if (cp == U'\n') d += delayOnNewLine;
    return d;
}

void TypewriterEffect::Update() {
    if (!active_) return;
    if (reset_) {
        reset_ = false;
        offset_ = 0;
        nextChar_ = 0;
    } else {
        // Time overshot stays in nextChar_ as a negative remainder and is used up by the loop
        // below. At 20 characters a second, with 0.05 s left and a frame of 0.12 s, it falls to
        // -0.07; two characters show and 0.03 s remains.
        nextChar_ -= engine::Time::unscaledDeltaTime();
    }
    const size_t before = offset_;
    // A little slack, so that delays summed in floats do not lose a frame to rounding.
    while (offset_ < fullText_.size() && nextChar_ <= 1e-5f) nextChar_ += DelayAfter(fullText_[offset_++]);
    if (offset_ != before || offset_ == 0) {
        if (UILabel* l = Label()) l->set_text(EncodeUtf8(std::u32string_view(fullText_).substr(0, offset_)));
    }
    if (offset_ >= fullText_.size()) Finish();
}

void TypewriterEffect::Bind(engine::TypeBuilder<TypewriterEffect>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .Property("charsPerSecond", &TypewriterEffect::charsPerSecond)
        .Property("delayOnPeriod", &TypewriterEffect::delayOnPeriod)
        .Property("delayOnNewLine", &TypewriterEffect::delayOnNewLine)
        .ReadOnly("isActive", &TypewriterEffect::isActive)
        .Method("ResetToBeginning", engine::Overload<void(std::string_view)>(&TypewriterEffect::ResetToBeginning))
        .Method("ResetToBeginning", engine::Overload<void()>(&TypewriterEffect::ResetToBeginning))
        .Method("PauseTypeEffect", &TypewriterEffect::PauseTypeEffect)
        .Method("Finish", &TypewriterEffect::Finish)
        .StaticReadOnly("current", [] { return TypewriterEffect::current; });
    BindDelegate(b, "onFinished", &TypewriterEffect::onFinished);
}

}  // namespace toolkit
