#pragma once
// PNG files read back by an outside decoder (tests/peers/png_pixels.py: zlib and struct only), and
// the screen pattern the engine's framebuffer shows, computed here on its own.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/Peers.h"

namespace testsupport {

struct DecodedPng {
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom
    // (r, g, b) of the pixel at column x, row y from the top.
    std::vector<int> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * channels;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

inline std::optional<DecodedPng> DecodePng(const std::string& file) {
    const std::string out = RunCommand(std::string(Python()) + " " + PeerScript("png_pixels.py") + " '" + file + "'");
    std::istringstream in(out);
    DecodedPng png;
    std::string hex;
    if (!(in >> png.width >> png.height >> png.channels >> hex)) return std::nullopt;
    const std::string bytes = Unhex(hex);
    png.pixels.assign(bytes.begin(), bytes.end());
    if (png.pixels.size() != static_cast<std::size_t>(png.width) * png.height * png.channels) return std::nullopt;
    return png;
}

// The screen's colour at (x, y) from its bottom left.
inline std::vector<int> ScreenPattern(int x, int y) { return {x % 256, y % 256, (x / 256 + 16 * (y / 256)) % 256}; }

// How many pixels of the image differ from the screen rectangle with its bottom left at (x0, y0).
inline int PatternMismatches(const DecodedPng& png, int x0, int y0) {
    int bad = 0;
    for (int row = 0; row < png.height; ++row)
        for (int col = 0; col < png.width; ++col)
            if (png.At(col, row) != ScreenPattern(x0 + col, y0 + png.height - 1 - row)) ++bad;
    return bad;
}

// What is wrong with the file as an RGB picture of the width × height screen rectangle with its
// bottom left at (x0, y0); empty when nothing is.
inline std::string ScreenPngProblem(const std::string& file, int width, int height, int x0, int y0) {
    auto png = DecodePng(file);
    if (!png) return "no PNG the decoder reads";
    if (png->width != width || png->height != height || png->channels != 3)
        return std::to_string(png->width) + "x" + std::to_string(png->height) + " with " + std::to_string(png->channels) + " channels";
    const int bad = PatternMismatches(*png, x0, y0);
    return bad ? std::to_string(bad) + " pixels differ from the screen" : "";
}

}  // namespace testsupport
