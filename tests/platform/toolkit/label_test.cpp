// Label text metrics: fixed advances per code point and a fixed line height, so every size below is
// computed by hand from TextLayout.h (narrow code points advance fontSize/2, wide ones fontSize).
#include <gtest/gtest.h>

#include <string>

#include "ToolkitTest.h"
#include "platform/toolkit/UILabel.h"

using toolkit::Overflow;
using toolkit::UILabel;

namespace {

class LabelTest : public toolkit_test::ToolkitTest {
protected:
    UILabel& NewLabel() { return *Make("Label").AddComponent<UILabel>(); }
};

TEST_F(LabelTest, LayoutByOverflowMethod) {
    struct Case {
        const char* name;
        std::string text;
        int fontSize;
        float spacingX, spacingY;
        Overflow overflow;
        int width, height, maxLines;
        std::string shown;
        float printedW, printedH;
        int finalW, finalH, finalFont;
    };
    const Case cases[] = {
        // 20 narrow glyphs at 20 px: 20 x 10 = 200 wide, one line of 20.
        {"free, one line", std::string(20, 'a'), 20, 0, 0, Overflow::ResizeFreely, 10, 10, 0, std::string(20, 'a'), 200, 20, 200, 20, 20},
        {"free, spacing", "abcd\nab", 10, 2, 3, Overflow::ResizeFreely, 10, 10, 0, "abcd\nab", 4 * 5 + 3 * 2, 2 * 10 + 3, 26, 23, 10},
        // CJK glyphs advance the full font size.
        {"free, wide glyphs", "\xE4\xBD\xA0\xE5\xA5\xBD", 24, 0, 0, Overflow::ResizeFreely, 10, 10, 0, "\xE4\xBD\xA0\xE5\xA5\xBD", 48, 24, 48, 24, 24},
        {"free, empty", "", 20, 0, 0, Overflow::ResizeFreely, 50, 50, 0, "", 0, 0, 2, 2, 20},
        // Wraps at the last blank that fits: "aaaa bbbb" is 90 wide at 20 px.
        {"height grows", "aaaa bbbb cc", 20, 0, 0, Overflow::ResizeHeight, 100, 10, 0, "aaaa bbbb\ncc", 90, 40, 100, 40, 20},
        {"word broken", "aaaaaaaaaaaa", 20, 0, 0, Overflow::ResizeHeight, 100, 10, 0, "aaaaaaaaaa\naa", 100, 40, 100, 40, 20},
        {"clamp by height", "aaaa bbbb cc", 20, 0, 0, Overflow::ClampContent, 100, 30, 0, "aaaa bbbb", 90, 20, 100, 30, 20},
        {"clamp by lines", "a\nb\nc", 10, 0, 0, Overflow::ClampContent, 100, 100, 2, "a\nb", 5, 20, 100, 100, 10},
        {"clamp below a line", "abc", 20, 0, 0, Overflow::ClampContent, 100, 10, 0, "", 0, 0, 100, 10, 20},
        // 12 glyphs need 20 px → 120 wide; at 16 px they are 96 wide and fit one line of 16.
        {"shrink", "aaaaaaaaaaaa", 20, 0, 0, Overflow::ShrinkContent, 100, 20, 0, "aaaaaaaaaaaa", 96, 16, 100, 20, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UILabel& label = NewLabel();
        label.set_fontSize(c.fontSize);
        label.set_spacingX(c.spacingX);
        label.set_spacingY(c.spacingY);
        label.set_maxLineCount(c.maxLines);
        label.SetDimensions(c.width, c.height);
        label.set_overflowMethod(c.overflow);
        label.set_text(c.text);
        EXPECT_EQ(label.processedText(), c.shown);
        EXPECT_FLOAT_EQ(label.printedSize().x, c.printedW);
        EXPECT_FLOAT_EQ(label.printedSize().y, c.printedH);
        EXPECT_EQ(label.width(), c.finalW);
        EXPECT_EQ(label.height(), c.finalH);
        EXPECT_EQ(label.finalFontSize(), c.finalFont);
    }
}

TEST_F(LabelTest, BackslashNBecomesALineFeedAndEqualTextChangesNothing) {
    UILabel& label = NewLabel();
    label.set_overflowMethod(Overflow::ResizeFreely);
    label.set_fontSize(10);
    label.set_text("a\\nb");
    EXPECT_EQ(label.text(), "a\nb");
    EXPECT_EQ(label.lineCount(), 2);
    EXPECT_EQ(label.height(), 20);

    const int changes = label.changeCount();
    label.set_text("a\nb");  // the same text after the replacement
    label.set_text("a\\nb");
    EXPECT_EQ(label.changeCount(), changes);

    label.set_text("x\\\\ny\\");  // a backslash before the pair stays, a lone one at the end too
    EXPECT_EQ(label.text(), "x\\\ny\\");
}

// Layout is linear in the text: a label holding megabytes lays out at once in every mode.
TEST_F(LabelTest, HugeTextLaysOutInOnePass) {
    std::string words;
    for (int i = 0; i < 200000; ++i) words += "abcd ";  // 1 MB; "abcd abcd" is 90 px at 20 px
    struct Case {
        const char* name;
        std::string text;
        Overflow overflow;
        int height;
        int lines;
        size_t shownBytes;
    };
    const Case cases[] = {
        {"clamped to one line", words, Overflow::ClampContent, 30, 1, 9},
        // The last line keeps the text's closing blank: it still fits.
        {"height grows", words, Overflow::ResizeHeight, 10, 100000, 100000 * 9 + 99999 + 1},
        {"one free line", std::string(1000000, 'a'), Overflow::ResizeFreely, 10, 1, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UILabel& label = NewLabel();
        label.set_fontSize(20);
        label.SetDimensions(100, c.height);
        label.set_overflowMethod(c.overflow);
        label.set_text(c.text);
        EXPECT_EQ(label.lineCount(), c.lines);
        EXPECT_EQ(label.processedText().size(), c.shownBytes);
    }
}

TEST_F(LabelTest, ClampingNeverSplitsACharacter) {
    // Wide glyphs of 20 px in a 50 px wide, one-line label: two fit, the rest is cut between
    // characters, so the shown text is still valid UTF-8.
    UILabel& label = NewLabel();
    label.set_fontSize(20);
    label.SetDimensions(50, 20);
    label.set_overflowMethod(Overflow::ClampContent);
    label.set_text("\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B");
    EXPECT_EQ(label.processedText(), "\xE4\xB8\x80\xE4\xBA\x8C");
    // A damaged byte counts as one replacement character instead of breaking the layout.
    label.set_text("ab\xFF");
    EXPECT_EQ(label.processedText(), "ab\xEF\xBF\xBD");
}

}  // namespace
