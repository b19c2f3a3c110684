#include "platform/toolkit/TextLayout.h"

#include <algorithm>

namespace toolkit {

float GlyphAdvance(char32_t cp, int fontSize) {
    if (cp == U'\n') return 0;
    const float size = static_cast<float>(fontSize);
    return cp > 0x07FF ? size : size * 0.5f;
}

float LineWidth(std::u32string_view line, const TextMetrics& m) {
    float w = 0;
    size_t glyphs = 0;
    for (char32_t cp : line) {
        if (cp == U'\n') continue;
        w += GlyphAdvance(cp, m.fontSize);
        ++glyphs;
    }
    if (glyphs > 1) w += static_cast<float>(glyphs - 1) * m.spacingX;
    return w;
}

Vector2 PrintedSize(const std::vector<std::u32string>& lines, const TextMetrics& m) {
    if (lines.empty()) return {0, 0};
    float w = 0;
    for (const auto& line : lines) w = std::max(w, LineWidth(line, m));
    const auto n = static_cast<float>(lines.size());
    return {w, n * static_cast<float>(m.fontSize) + (n - 1) * m.spacingY};
}

namespace {

// Advances summed from the left, as LineWidth sums them, so widths compare exactly as before.
float SumAdvances(std::u32string_view s, int fontSize) {
    float w = 0;
    for (char32_t cp : s) w += GlyphAdvance(cp, fontSize);
    return w;
}

float WidthOf(float advances, size_t glyphs, const TextMetrics& m) {
    return glyphs > 1 ? advances + static_cast<float>(glyphs - 1) * m.spacingX : advances;
}

// One pass over the paragraph: the current line's width is kept as it grows, so a paragraph of n
// code points costs O(n), however long its lines.
void WrapParagraph(std::u32string_view para, const TextMetrics& m, float maxWidth, std::vector<std::u32string>& out) {
    std::u32string line;
    float advances = 0;  // of `line`
    for (char32_t cp : para) {
        const float adv = GlyphAdvance(cp, m.fontSize);
        if (maxWidth <= 0 || line.empty() || WidthOf(advances + adv, line.size() + 1, m) <= maxWidth) {
            line += cp;
            advances += adv;
            continue;
        }
        if (cp == U' ') {
            // The blank that would overflow ends the line and is dropped.
            out.push_back(std::move(line));
            line.clear();
            advances = 0;
            continue;
        }
        const size_t blank = line.rfind(U' ');
        if (blank != std::u32string::npos && blank > 0) {
            out.push_back(line.substr(0, blank));
            line = line.substr(blank + 1) + cp;
        } else {
            out.push_back(std::move(line));
            line = std::u32string(1, cp);
        }
        advances = SumAdvances(line, m.fontSize);
        // A carried-over word may itself still be too wide; break it between code points.
        while (line.size() > 1 && WidthOf(advances, line.size(), m) > maxWidth) {
            size_t fit = 1;
            float prefix = GlyphAdvance(line[0], m.fontSize);
            while (fit < line.size()) {
                const float next = prefix + GlyphAdvance(line[fit], m.fontSize);
                if (WidthOf(next, fit + 1, m) > maxWidth) break;
                prefix = next;
                ++fit;
            }
            out.push_back(line.substr(0, fit));
            line = line.substr(fit);
            advances = SumAdvances(line, m.fontSize);
        }
    }
    out.push_back(std::move(line));
}

}  // namespace

std::vector<std::u32string> LayoutLines(std::u32string_view text, const TextMetrics& m, float maxWidth) {
    std::vector<std::u32string> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find(U'\n', start);
        WrapParagraph(text.substr(start, lf == std::u32string_view::npos ? std::u32string_view::npos : lf - start), m, maxWidth, lines);
        if (lf == std::u32string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

}  // namespace toolkit
