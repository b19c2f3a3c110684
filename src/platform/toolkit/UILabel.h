#pragma once
// A text widget. Sizes follow the fixed metrics of TextLayout.h.
//
// Setting the text first turns every backslash followed by the letter n into a line feed (texts from
// tables and servers write line breaks that way), then changes the text unless it is the same as
// before. The text is laid out at once, by the overflow method:
// - ShrinkContent: wrapped to the width; the font size drops one step at a time (down to 1) until
//   the lines fit the width, the height and maxLineCount;
// - ClampContent: wrapped to the width; lines past maxLineCount or past the height are dropped;
// - ResizeFreely: only line feeds break lines; the widget takes the printed size (rounded up);
// - ResizeHeight: wrapped to the width; the widget's height becomes the printed height.
// processedText is what the label shows: the kept lines joined by line feeds. An empty text has no
// lines (printed size 0 × 0).
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/UIWidget.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace toolkit {

class UIFont;

enum class Overflow { ShrinkContent = 0, ClampContent = 1, ResizeFreely = 2, ResizeHeight = 3 };
enum class Alignment { Automatic = 0, Left = 1, Center = 2, Right = 3, Justified = 4 };

class UILabel : public UIWidget {
public:
    UILabel();
    ~UILabel() override;

    const std::string& text() const { return text_; }
    void set_text(std::string_view text);
    // Backslash-n pairs to line feeds.
    static std::string ReplaceLineBreakEscapes(std::string_view text);

    int fontSize() const { return fontSize_; }
    void set_fontSize(int size);
    UIFont* font() const { return font_.get(); }
    void set_font(UIFont* font);
    Overflow overflowMethod() const { return overflow_; }
    void set_overflowMethod(Overflow o);
    Alignment alignment() const { return alignment_; }
    void set_alignment(Alignment a) { alignment_ = a; }
    float spacingX() const { return spacingX_; }
    void set_spacingX(float s);
    float spacingY() const { return spacingY_; }
    void set_spacingY(float s);
    // 0: any number of lines.
    int maxLineCount() const { return maxLineCount_; }
    void set_maxLineCount(int n);
    bool multiLine() const { return maxLineCount_ != 1; }
    void set_multiLine(bool on) { set_maxLineCount(on ? 0 : 1); }

    const std::string& processedText() const { return processedText_; }
    Vector2 printedSize() const { return printedSize_; }
    // The font size the text is shown at (below fontSize after shrinking).
    int finalFontSize() const { return finalFontSize_; }
    int lineCount() const { return lineCount_; }

    // Lays the text out again.
    void MarkAsChanged() override;
    // Takes the other label's font and layout settings (size, spacing, lines, overflow, pivot,
    // dimensions), not its text.
    void CopyLayoutFrom(const UILabel& other);

    // Every label that exists, for font rebuilds.
    static const std::vector<UILabel*>& all();

    static void Bind(engine::TypeBuilder<UILabel>& b);

private:
    void Layout();

    std::string text_;
    int fontSize_ = 16;
    engine::Ref<UIFont> font_;
    Overflow overflow_ = Overflow::ShrinkContent;
    Alignment alignment_ = Alignment::Automatic;
    float spacingX_ = 0;
    float spacingY_ = 0;
    int maxLineCount_ = 0;

    std::string processedText_;
    Vector2 printedSize_;
    int finalFontSize_ = 16;
    int lineCount_ = 0;
    bool layingOut_ = false;
};

}  // namespace toolkit
