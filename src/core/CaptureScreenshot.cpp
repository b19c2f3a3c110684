/*
 * Saves the screen, or a rectangle of it, as a PNG file or hands it over as a texture. The full
 * capture has the engine write the file, while the two cuts read their pixels into a new texture
 * at the end of the frame and deliver a frame later. Start runs all three as routines on the game
 * host, and the results come back through the callback. File names come from one set shared by the
 * whole run.
 */
#include "core/CaptureScreenshot.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UIRoot.h"

namespace Com::Vossa::Framework::Utils {

namespace {

constexpr const char* kPrefix = "kaph-";

// The names given out in this run: a capture writes its file a frame after taking the name.
std::set<std::string>& GivenNames() {
    // Nothing is removed from the set, so a name stays taken even after its file is deleted.
    static std::set<std::string> names;
    return names;
}

// The devices' temporary cache folder. The editor here runs on Linux, with the app folder as its data
// folder: captures go to the cache folder too, not into the app's own files.
std::string Folder() { return engine::Application::temporaryCachePath(); }

// The corner is clamped before the size, because the room left depends on it: on a screen 1000
// wide, x 900 with width 300 becomes width 100. A rectangle wholly outside ends with a size of 0.
PixelRect ClampToScreen(PixelRect r) {
    const int W = engine::Screen::width(), H = engine::Screen::height();
    r.x = std::clamp(r.x, 0, W);
    r.y = std::clamp(r.y, 0, H);
    r.width = std::clamp(r.width, 0, W - r.x);
    r.height = std::clamp(r.height, 0, H - r.y);
    return r;
}

// The cache folder may not exist yet on a fresh install.
void EnsureFolder() {
    // With the error code the call does not throw; a folder that cannot be made shows up later as
    // a failed write.
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
}

bool WritePng(const engine::Texture2D& tex, const std::string& path) {
    EnsureFolder();
    const std::vector<std::uint8_t> png = tex.EncodeToPNG();
    // Tested before the file is opened, so a failed encoding leaves no empty file behind.
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffered bytes, so the stream is checked only afterwards; a full disk
    // may show up no earlier than here.
    out.close();
    return out.good();
}

engine::Texture2D* NewTexture(const PixelRect& r) {
    auto tex = std::make_unique<engine::Texture2D>(r.width, r.height, engine::TextureFormat::RGB24, false);
    // The store owns it, as it owns downloaded textures.
    return static_cast<engine::Texture2D*>(engine::Assets::Adopt(std::move(tex)));
}

void Report(const CallbackString& cb, const std::string& path) {
    // An empty std::function throws when called, hence the test.
    if (cb) cb(path);
}

engine::Routine CaptureScreenRoutine(CallbackString cb) {
    EnsureFolder();
    const std::string path = CaptureScreenshot::ScreenshotPath(CaptureScreenshot::ScreenshotName());
    const bool written = engine::ScreenCapture::CaptureScreenshot(path);
    if (!written) Debugger::LogError("CaptureScreen: cannot write {0}", path);
    co_await engine::NextFrame{};
    Report(cb, written ? path : std::string());
}

// The rectangle's pixels into the texture at its origin, uploaded.
void ReadInto(const engine::Ref<engine::Texture2D>& tex, const PixelRect& r) {
    // The texture may be gone after the wait. CutRoutine then still reports, because
    // GetFilePathFromData turns null into a logged error and the path becomes empty.
    if (!tex) return;
    tex->ReadPixels(r.x, r.y, r.width, r.height, 0, 0);
    tex->Apply();
}

engine::Routine CutRoutine(PixelRect r, CallbackString cb) {
    engine::Ref<engine::Texture2D> tex(NewTexture(r));
    // Pixels are read once the frame is finished, so that the picture is complete.
    co_await engine::WaitForEndOfFrame{};
    ReadInto(tex, r);
    co_await engine::NextFrame{};
    std::optional<std::string> path = CaptureScreenshot::GetFilePathFromData(tex.get());
    Report(cb, path.value_or(std::string()));
}

engine::Routine CutForTextureRoutine(PixelRect r, CallbackTex2D cb) {
    engine::Ref<engine::Texture2D> tex(NewTexture(r));
    co_await engine::WaitForEndOfFrame{};
    ReadInto(tex, r);
    co_await engine::NextFrame{};
    // The callback gets a pointer to a texture that the store still owns, or null if it has gone
    // meanwhile.
    if (cb) cb(tex.get());
}

void Start(engine::Routine routine) {
    engine::Component* host = GameHost::Get().RoutineHost();
    // Without an active host the error is logged and the callback is not called.
    if (!host || !host->gameObject().activeInHierarchy()) {
        Debugger::LogError("CaptureScreenshot: no game manager to run the capture on");
        return;
    }
    host->StartRoutine(std::move(routine));
}

// Prefers the root tagged "MainGui", otherwise takes the first in the list; null when there are no
// roots.
toolkit::UIRoot* MainRoot() {
    toolkit::UIRoot* first = nullptr;
    for (toolkit::UIRoot* root : toolkit::UIRoot::list()) {
        if (root->gameObject().tag() == "MainGui") return root;
        if (!first) first = root;
    }
    return first;
}

}  // namespace

std::string CaptureScreenshot::ScreenshotName(const std::tm& t) {
    char stamp[64];
    // Hours 0 and 12 both give 12, and 15 gives 3. So 15:04:05 and 03:04:05 on one day share the
    // stamp 030405, and the loop below has to tell them apart.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, hour12,
                  t.tm_min, t.tm_sec);
    const std::string base = kPrefix + std::string(stamp);
    std::string name = base + ".png";
    // Each try starts again from base, so the third capture with one stamp ends in "-2" and not in
    // "-1-2".
    for (int n = 1; GivenNames().contains(name) || std::filesystem::exists(ScreenshotPath(name)); ++n)
        name = base + "-" + std::to_string(n) + ".png";
    // Reserved before returning, since the caller has not written the file yet.
    GivenNames().insert(name);
    return name;
}

std::string CaptureScreenshot::ScreenshotName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ScreenshotName(local);
}

std::string CaptureScreenshot::ScreenshotPath(const std::string& fileName) { return Folder() + "/" + fileName; }

PixelRect CaptureScreenshot::ViewportRect() {
    Rect v = Util::IsHighHWRate() ? Rect{0, 0, 1, 1} : Util::GetCameraViewport();
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const float x0 = v.x * W, y0 = v.y * H, x1 = (v.x + v.width) * W, y1 = (v.y + v.height) * H;
    // The corner is rounded up and the size down. On a screen 1001 wide, x 0.125 with width 0.75
    // has its edges at 125.125 and 875.875, which gives x 126 and width 750.
    return ClampToScreen({static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)), static_cast<int>(x1 - x0),
                          static_cast<int>(y1 - y0)});
}

PixelRect CaptureScreenshot::DesignAreaRect() {
    const int W = engine::Screen::width(), H = engine::Screen::height();
    PixelRect r{0, 0, W, H};
    // Without a root, or with a design size of 0 that would divide by zero, the whole screen is
    // used.
    if (toolkit::UIRoot* root = MainRoot(); root && root->manualWidth > 0 && root->manualHeight > 0) {
        if (root->fitHeight) {
            // Multiplying first keeps the integer division from losing the ratio. A 1920x1080
            // design on a 2400x1080 screen gives width 1920 and x 240; on 1440x1080 it gives x
            // -240, which the clamp turns into the full width.
            r.width = H * root->manualWidth / root->manualHeight;
            r.x = (W - r.width) / 2;
        } else {
            r.height = W * root->manualHeight / root->manualWidth;
        }
    }
    return ClampToScreen(r);
}

void CaptureScreenshot::CaptureScreen(CallbackString cb) { Start(CaptureScreenRoutine(std::move(cb))); }

// The rectangle is worked out at the call, but the pixels are read at the end of the frame.
void CaptureScreenshot::CutScreen(CallbackString cb) { Start(CutRoutine(ViewportRect(), std::move(cb))); }

void CaptureScreenshot::CutScreenForTexture2D(CallbackTex2D cb) {
    Start(CutForTextureRoutine(DesignAreaRect(), std::move(cb)));
}

std::optional<std::string> CaptureScreenshot::GetFilePathFromData(engine::Texture2D* tex) {
    if (!tex) {
        Debugger::LogError("GetFilePathFromData: no texture");
        return std::nullopt;
    }
    const std::string path = ScreenshotPath(ScreenshotName());
    // A failed write still uses up the name.
    if (!WritePng(*tex, path)) {
        Debugger::LogError("GetFilePathFromData: cannot write {0}", path);
        return std::nullopt;
    }
    return path;
}

void CaptureScreenshot::Bind(engine::TypeBuilder<CaptureScreenshot>& b) {
    b.StaticMethod("CaptureScreen", [](CallbackString cb) { CaptureScreen(std::move(cb)); })
        .StaticMethod("CutScreen", [](CallbackString cb) { CutScreen(std::move(cb)); })
        .StaticMethod("CutScreenForTexture2D", [](CallbackTex2D cb) { CutScreenForTexture2D(std::move(cb)); })
        .StaticMethod("GetFilePathFromData", [](engine::Texture2D* tex) { return GetFilePathFromData(tex); });
}

}  // namespace Com::Vossa::Framework::Utils
