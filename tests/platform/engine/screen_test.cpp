// The screen: the framebuffer read back into textures and files (checked by an outside PNG
// decoder against the pattern computed on its own), materials copied, and the render step that
// lets components write per-render values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Texture.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/PngPixels.h"

using engine::Texture2D;
using engine::TextureFormat;

namespace {

// Checks the screen through its pixels: a capture or a ReadPixels result is written as a PNG under
// root_, decoded by the test support code and compared with a pattern computed from screen
// coordinates. The texture and material tests stay in memory and compare values set with values
// read back. The render test steps the engine and lets a render handler and an endless routine
// write to one log, so a single comparison shows both their order and how often each ran.
class ScreenTest : public testsupport::EngineTest {
protected:
    std::string File(const std::string& name) const { return (root_ / name).string(); }
    static void Save(const Texture2D& tex, const std::string& path) { testsupport::Put(path, tex.EncodeToPNG()); }
};

TEST_F(ScreenTest, ScreenCaptureWritesTheWholeFramebufferAsAnRgbPng) {
    engine::Screen::SetResolution(600, 300);
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(File("shot.png")));
    EXPECT_EQ(testsupport::ScreenPngProblem(File("shot.png"), 600, 300, 0, 0), "");
}

TEST_F(ScreenTest, ScreenCaptureToAFolderThatIsMissingReportsFailure) {
    EXPECT_FALSE(engine::ScreenCapture::CaptureScreenshot(File("no/such/folder/shot.png")));
}

TEST_F(ScreenTest, ReadPixelsCopiesTheScreenRectangleToTheDestinationCorner) {
    engine::Screen::SetResolution(600, 300);
    struct Case {
        const char* what;
        int x, y, w, h, destX, destY;
    };
    // The first case spans x 230 to 289 and y 240 to 279, so it crosses 256 on both axes. In the
    // third, 580 + 40 and 290 + 30 pass the 600 by 300 screen, so only 20 by 10 pixels have a
    // source.
    const Case cases[] = {
        {"across a 256 boundary", 230, 240, 60, 40, 0, 0},
        {"offset in the texture", 10, 20, 30, 20, 15, 10},
        {"partly off the screen", 580, 290, 40, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new texture for each case, so pixels outside the copied rectangle must still be black
        // and nothing is left from the case before.
        Texture2D tex(60, 40, TextureFormat::RGB24, false);
        tex.ReadPixels(c.x, c.y, c.w, c.h, c.destX, c.destY);
        Save(tex, File("read.png"));
        auto png = testsupport::DecodePng(File("read.png"));
        ASSERT_TRUE(png);
        int bad = 0;
        for (int row = 0; row < 40; ++row) {
            for (int col = 0; col < 60; ++col) {
                const int ty = 39 - row;  // from the bottom
                // Maps a texture pixel back to its screen pixel. In the second case col 15 and ty
                // 10 give sx 10 and sy 20, the corner of the source rectangle.
                const int sx = c.x + col - c.destX, sy = c.y + ty - c.destY;
                const bool copied = col >= c.destX && ty >= c.destY && col - c.destX < c.w && ty - c.destY < c.h &&
                                    sx < 600 && sy < 300;
                const std::vector<int> want = copied ? testsupport::ScreenPattern(sx, sy) : std::vector<int>{0, 0, 0};
                // Counted and not asserted, so a wrong copy gives one failure per case and not up
                // to 2400.
                if (png->At(col, row) != want) ++bad;
            }
        }
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(ScreenTest, AnRgbTextureKeepsNoAlpha) {
    Texture2D tex(2, 2, TextureFormat::RGB24, false);
    // The low byte is alpha, here 0. RGB24 has no place for it and reads back as opaque FF, while
    // the default format below keeps the 0.
    tex.SetPixel(0, 0, 0x11223300);
    EXPECT_EQ(tex.GetPixel(0, 0), 0x112233FFu);
    Texture2D rgba(2, 2);
    rgba.SetPixel(0, 0, 0x11223300);
    EXPECT_EQ(rgba.GetPixel(0, 0), 0x11223300u);
}

TEST_F(ScreenTest, AMaterialCopyStartsEqualAndThenGoesItsOwnWay) {
    engine::Material source(nullptr);
    source.set_name("glow");
    source.set_renderQueue(3100);
    source.SetFloat("_Power", 2);
    source.SetVector("_Tint", {1, 2, 3, 4});
    source.EnableKeyword("SOFT");
    auto copy = engine::Material::CopyOf(source);
    EXPECT_EQ(copy->name(), "glow");
    EXPECT_EQ(copy->renderQueue(), 3100);
    EXPECT_EQ(copy->GetFloat("_Power"), 2);
    EXPECT_EQ(copy->GetVector("_Tint"), (engine::Material::Vector{1, 2, 3, 4}));
    EXPECT_TRUE(copy->IsKeywordEnabled("SOFT"));
    // If the copy shared its values with the source, the 5 would show up in the source too.
    copy->SetFloat("_Power", 5);
    EXPECT_EQ(source.GetFloat("_Power"), 2);
}

// An empty component that owns the handler and the routine, so it can be disabled apart from the
// renderer.
class Painter : public engine::Component {};

// Has no end of its own: each resume adds one entry and waits again. The log is held by pointer
// and must outlive the routine.
engine::Routine AtEndOfFrame(std::vector<std::string>* log) {
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        log->push_back("end of frame");
    }
}

TEST_F(ScreenTest, WillRenderHandlersRunOncePerFrameBeforeTheEndOfFrameAndOnlyWhileEnabled) {
    std::vector<std::string> log;
    engine::GameObject& go = engine::GameObject::Create("fx");
    auto* renderer = go.AddComponent<engine::Renderer>();
    auto* painter = go.AddComponent<Painter>();
    renderer->OnWillRender(*painter, [&] { log.push_back("render"); });
    renderer->OnWillRender(*painter, [&] { log.push_back("render"); });  // replaces the first
    painter->StartRoutine(AtEndOfFrame(&log));
    engine::Engine::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"render", "end of frame"}));

    log.clear();
    renderer->set_enabled(false);
    engine::Engine::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"end of frame"}));

    log.clear();
    renderer->set_enabled(true);
    // Now the renderer is on and the handler's owner is off: the handler is skipped, yet the
    // owner's routine still runs.
    painter->set_enabled(false);
    engine::Engine::Step();
    EXPECT_EQ(log, (std::vector<std::string>{"end of frame"}));
}

}  // namespace
