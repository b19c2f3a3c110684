#pragma once
// The toolkit's text metrics. No glyphs are rasterised; every size is a fixed function of the
// code points, so that label sizes can be computed and asserted:
//
// - advance: a code point up to U+07FF (Latin, Greek, Cyrillic, Arabic...) advances fontSize / 2
//   pixels; any code point above U+07FF (CJK, kana, symbols, emoji) advances fontSize pixels;
// - between two glyphs of a line: spacingX pixels;
// - a line is fontSize pixels high; between two lines: spacingY pixels;
// - a line feed starts a new line and has no width.
// So a line of n narrow glyphs is n·fontSize/2 + (n-1)·spacingX wide, and k lines are
// k·fontSize + (k-1)·spacingY high.
//
// Wrapping to a width breaks a line at its last blank that keeps it within the width (the blank is
// dropped); a word longer than the width is broken between code points. Every line holds at least
// one code point, so a glyph wider than the width stands alone on its line.
#include <string>
#include <vector>

#include "platform/toolkit/Geometry.h"

namespace toolkit {

struct TextMetrics {
    int fontSize = 16;
    float spacingX = 0;
    float spacingY = 0;
};

float GlyphAdvance(char32_t cp, int fontSize);
float LineWidth(std::u32string_view line, const TextMetrics& m);
// Width of the widest line and height of all lines.
Vector2 PrintedSize(const std::vector<std::u32string>& lines, const TextMetrics& m);
// Splits at line feeds and, when maxWidth > 0, wraps each paragraph to maxWidth.
std::vector<std::u32string> LayoutLines(std::u32string_view text, const TextMetrics& m, float maxWidth);

}  // namespace toolkit
