#pragma once
// Screen capture for the scripts: the screen or a part of it to a PNG file or to a texture, and
// textures written as PNG files (the native bridge's share turns a texture into a file this way).
//
// Files are named "kaph-yyyyMMdd-hhmmss.png" from the local time, with the hour on the 12-hour
// clock (01 to 12); a name already given out or on disk gets "-1", "-2", ... before ".png", so a
// capture never replaces an earlier one. They go to the temporary cache folder (in the editor too,
// which runs on Linux here with the app folder as its data folder).
//
// The captures run as routines on the game manager's object (they end with it). The rectangle read
// is kept inside the screen. A capture that cannot be written logs an error and calls back with an
// empty path, so that a caller waiting on it hears the failure.
#include <ctime>
#include <optional>
#include <string>

#include "core/Callbacks.h"

namespace engine {
class Texture2D;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Utils {

// A pixel rectangle of the screen, from its bottom left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class CaptureScreenshot {
public:
    static void CaptureScreen(CallbackString cb);
    static void CutScreen(CallbackString cb);
    static void CutScreenForTexture2D(CallbackTex2D cb);
    // Nothing (an error is logged) for no texture or a file that cannot be written.
    static std::optional<std::string> GetFilePathFromData(engine::Texture2D* tex);

    static std::string ScreenshotName();
    static std::string ScreenshotName(const std::tm& localTime);
    static std::string ScreenshotPath(const std::string& fileName);

    // The rectangles the cuts read on the current screen.
    static PixelRect ViewportRect();
    static PixelRect DesignAreaRect();

    static void Bind(engine::TypeBuilder<CaptureScreenshot>& b);
};

}  // namespace Com::Vossa::Framework::Utils
