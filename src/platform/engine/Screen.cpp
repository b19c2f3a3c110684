/*
 * Captures the fixed screen pattern into a PNG file and keeps a list of the movies asked for.
 */
#include "platform/engine/Screen.h"

#include <fstream>

#include "platform/engine/Application.h"
#include "platform/engine/Texture.h"

namespace engine {

namespace {
// A function-local static is built on first use, so even a call during static initialisation finds
// the list ready.
std::vector<FullScreenMovie>& Movies() {
    static std::vector<FullScreenMovie> movies;
    return movies;
}
}  // namespace

bool ScreenCapture::CaptureScreenshot(const std::string& path) {
    Texture2D shot(Screen::width(), Screen::height(), TextureFormat::RGB24, false);
    shot.ReadPixels(0, 0, Screen::width(), Screen::height(), 0, 0);
    const std::vector<std::uint8_t> png = shot.EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Checking after close also catches a failed final flush. An empty encoding returns false but
    // still leaves an empty file.
    return !png.empty() && out.good();
}

void Handheld::PlayFullScreenMovie(const std::string& path, float r, float g, float b, float a, int controlMode) {
    Movies().push_back({path, r, g, b, a, controlMode});
}

const std::vector<FullScreenMovie>& Handheld::playedMovies() { return Movies(); }

}  // namespace engine
