#pragma once
// What the screen shows and the engine's services over it: the framebuffer, screen capture and
// the full-screen movie player. Nothing is drawn in this engine, so the framebuffer holds a fixed
// pattern that a reader can compute on its own (PixelAt), and the movie player records what it was
// asked to play. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Framebuffer {
public:
    // The colour (0xRRGGBBAA, opaque) at (x, y), x from the left and y from the bottom of the
    // screen: red x mod 256, green y mod 256, blue (x div 256) + 16 · (y div 256) mod 256, so every
    // pixel of a screen up to 4096 × 4096 differs from every other.
    static std::uint32_t PixelAt(int x, int y) {
        const auto r = static_cast<std::uint32_t>(x & 0xFF), g = static_cast<std::uint32_t>(y & 0xFF);
        const auto b = static_cast<std::uint32_t>(((x >> 8) + 16 * (y >> 8)) & 0xFF);
        return r << 24 | g << 16 | b << 8 | 0xFF;
    }
};

class ScreenCapture {
public:
    // Writes the whole screen as an RGB PNG file at path; false when it cannot be written.
    static bool CaptureScreenshot(const std::string& path);
};

// The engine's full-screen movie player. Control modes: 0 full controls, 1 minimal, 2 cancel on
// touch, 3 hidden.
struct FullScreenMovie {
    std::string path;
    float r = 0, g = 0, b = 0, a = 1;  // background colour
    int controlMode = 0;
};

class Handheld {
public:
    static void PlayFullScreenMovie(const std::string& path, float r, float g, float b, float a, int controlMode);
    // Every movie asked for in this process, oldest first.
    static const std::vector<FullScreenMovie>& playedMovies();
};

}  // namespace engine
