/*
 * Setters store a layout setting and call MarkAsChanged, which runs Layout before it returns, so
 * the printed results match the settings right after a setter. Layout decodes the text, breaks it
 * into lines, trims or shrinks them by the overflow method, then stores the results and may resize
 * the widget. The layingOut_ flag keeps that resize from starting another layout. Separately,
 * constructors and destructors maintain one shared list of the labels that exist.
 */
#include "platform/toolkit/UILabel.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/Font.h"
#include "platform/toolkit/TextLayout.h"
#include "platform/toolkit/Utf8.h"

namespace toolkit {

namespace {

// Built on first use, so a label constructed during static initialisation still finds a list to
// join.
std::vector<UILabel*>& Labels() {
    static std::vector<UILabel*> labels;
    return labels;
}

std::string JoinLines(const std::vector<std::u32string>& lines) {
    std::u32string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The separator goes before each line but the first, so no line feed trails: "ab" and "cd"
        // give "ab", a line feed, "cd".
        if (i) joined.push_back(U'\n');
        joined += lines[i];
    }
    return EncodeUtf8(joined);
}

// The small tolerance absorbs float noise: 32.00005 stays 32 instead of growing the widget to 33,
// while 32.4 still becomes 33.
int RoundUp(float v) { return static_cast<int>(std::ceil(v - 1e-4f)); }

}  // namespace

UILabel::UILabel() { Labels().push_back(this); }

UILabel::~UILabel() { std::erase(Labels(), this); }

const std::vector<UILabel*>& UILabel::all() { return Labels(); }

std::string UILabel::ReplaceLineBreakEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds test comes before the look at the next character, so a lone backslash at the
        // end of the text is copied as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

void UILabel::set_text(std::string_view text) {
    // Converted before the comparison, because text_ holds the converted form; comparing the raw
    // argument would see a change each time a text with escapes is set again.
    std::string t = ReplaceLineBreakEscapes(text);
    if (t == text_) return;
    text_ = std::move(t);
    MarkAsChanged();
}

void UILabel::set_fontSize(int size) {
    // At least 1, because the shrinking loop in Layout counts down and stops at exactly 1;
    // starting from 0 it could step past that end.
    size = std::max(size, 1);
    if (size == fontSize_) return;
    fontSize_ = size;
    MarkAsChanged();
}

void UILabel::set_font(UIFont* font) {
    // There is no equality test here, so assigning the current font also lays the text out again.
    font_ = engine::Ref<UIFont>(font);
    MarkAsChanged();
}

void UILabel::set_overflowMethod(Overflow o) {
    if (o == overflow_) return;
    overflow_ = o;
    MarkAsChanged();
}

void UILabel::set_spacingX(float s) {
    if (s == spacingX_) return;
    spacingX_ = s;
    MarkAsChanged();
}

void UILabel::set_spacingY(float s) {
    if (s == spacingY_) return;
    spacingY_ = s;
    MarkAsChanged();
}

void UILabel::set_maxLineCount(int n) {
    // Negative counts become 0, which means no limit.
    n = std::max(n, 0);
    if (n == maxLineCount_) return;
    maxLineCount_ = n;
    MarkAsChanged();
}

void UILabel::MarkAsChanged() {
    UIWidget::MarkAsChanged();
    // Layout resizes the widget itself; a change notice arriving during that must not lay out
    // again, or the two would call each other.
    if (!layingOut_) Layout();
}

void UILabel::CopyLayoutFrom(const UILabel& o) {
    // The fields are written directly, not through the setters, which would lay out after each one
    // with a half-copied mix of settings.
    font_ = o.font_;
    fontSize_ = o.fontSize_;
    overflow_ = o.overflow_;
    alignment_ = o.alignment_;
    spacingX_ = o.spacingX_;
    spacingY_ = o.spacingY_;
    maxLineCount_ = o.maxLineCount_;
    set_pivot(o.pivot());
    SetDimensions(o.width(), o.height());
    // Lays out this label's own text with the copied settings. Under ResizeFreely that replaces
    // the copied dimensions, under ResizeHeight the copied height.
    MarkAsChanged();
}

void UILabel::Layout() {
    layingOut_ = true;
    const std::u32string text = DecodeUtf8(text_);
    auto layoutAt = [&](int size, float maxWidth) {
        TextMetrics m{size, spacingX_, spacingY_};
        std::vector<std::u32string> lines;
        if (!text.empty()) lines = LayoutLines(text, m, maxWidth);
        return lines;
    };
    const auto w = static_cast<float>(width());
    const auto h = static_cast<float>(height());
    // Cuts the list to maxLineCount_ first and then, if asked, drops lines from the end until the
    // rest fit the height. With size 16, spacingY 4 and height 50, three lines need 3 * 16 + 2 * 4
    // = 56, so two remain at 36.
    auto keepWithin = [&](std::vector<std::u32string>& lines, int size, bool byHeight) {
        if (maxLineCount_ > 0 && lines.size() > static_cast<size_t>(maxLineCount_)) lines.resize(static_cast<size_t>(maxLineCount_));
        if (!byHeight) return;
        // The printed height depends on the line count alone: no need to measure the lines again.
        const TextMetrics m{size, spacingX_, spacingY_};
        auto heightOf = [&](size_t n) {
            const auto k = static_cast<float>(n);
            return n == 0 ? 0.0f : k * static_cast<float>(m.fontSize) + (k - 1) * m.spacingY;
        };
        size_t n = lines.size();
        while (n > 0 && heightOf(n) > h + 1e-3f) --n;
        lines.resize(n);
    };

    int size = fontSize_;
    std::vector<std::u32string> lines;
    switch (overflow_) {
        case Overflow::ResizeFreely:
            // A width of 0 means no wrapping.
            lines = layoutAt(size, 0);
            keepWithin(lines, size, false);
            break;
        case Overflow::ResizeHeight:
            lines = layoutAt(size, w);
            keepWithin(lines, size, false);
            break;
        case Overflow::ClampContent:
            lines = layoutAt(size, w);
            keepWithin(lines, size, true);
            break;
        case Overflow::ShrinkContent:
            // Wraps afresh at each size, since smaller type can change the line breaks. Two
            // unspaced lines at size 16 need 32; in a height of 30 the loop goes on to 15, where
            // two lines need exactly 30.
            for (;; --size) {
                lines = layoutAt(size, w);
                TextMetrics m{size, spacingX_, spacingY_};
                const Vector2 printed = PrintedSize(lines, m);
                const bool fits = (maxLineCount_ == 0 || lines.size() <= static_cast<size_t>(maxLineCount_)) && printed.y <= h + 1e-3f &&
                                  printed.x <= w + 1e-3f;
                if (fits || size == 1) break;
            }
            // Matters when even size 1 does not fit: the surplus lines are dropped.
            keepWithin(lines, size, true);
            break;
    }

    const TextMetrics m{size, spacingX_, spacingY_};
    finalFontSize_ = size;
    // Measured after trimming, so dropped lines count neither here nor in the size the widget
    // takes.
    printedSize_ = PrintedSize(lines, m);
    lineCount_ = static_cast<int>(lines.size());
    processedText_ = JoinLines(lines);
    if (overflow_ == Overflow::ResizeFreely) {
        SetDimensions(RoundUp(printedSize_.x), RoundUp(printedSize_.y));
    } else if (overflow_ == Overflow::ResizeHeight) {
        SetDimensions(width(), RoundUp(printedSize_.y));
    }
    layingOut_ = false;
}

void UILabel::Bind(engine::TypeBuilder<UILabel>& b) {
    b.Base<UIWidget>()
        .AsComponent()
        .Property("text", [](UILabel& l) { return l.text(); }, [](UILabel& l, std::string t) { l.set_text(t); })
        .Property("fontSize", &UILabel::fontSize, &UILabel::set_fontSize)
        .Property("font", &UILabel::font, &UILabel::set_font)
        .Property("overflowMethod", &UILabel::overflowMethod, &UILabel::set_overflowMethod)
        .Property("alignment", &UILabel::alignment, &UILabel::set_alignment)
        .Property("spacingX", &UILabel::spacingX, &UILabel::set_spacingX)
        .Property("spacingY", &UILabel::spacingY, &UILabel::set_spacingY)
        .Property("maxLineCount", &UILabel::maxLineCount, &UILabel::set_maxLineCount)
        .Property("multiLine", &UILabel::multiLine, &UILabel::set_multiLine)
        .ReadOnly("processedText", [](UILabel& l) { return l.processedText(); })
        .ReadOnly("printedSize", &UILabel::printedSize)
        .ReadOnly("finalFontSize", &UILabel::finalFontSize)
        .ReadOnly("lineCount", &UILabel::lineCount)
        .Enum<Overflow>("Overflow", {{"ShrinkContent", Overflow::ShrinkContent},
                                     {"ClampContent", Overflow::ClampContent},
                                     {"ResizeFreely", Overflow::ResizeFreely},
                                     {"ResizeHeight", Overflow::ResizeHeight}})
        .Enum<Alignment>("Alignment", {{"Automatic", Alignment::Automatic},
                                       {"Left", Alignment::Left},
                                       {"Center", Alignment::Center},
                                       {"Right", Alignment::Right},
                                       {"Justified", Alignment::Justified}});
}

}  // namespace toolkit
