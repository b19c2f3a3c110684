// Screen capture: names on the 12-hour clock that never replace an earlier file, the rectangles
// read (checked by an outside PNG decoder against the screen pattern), the callbacks and their
// failures; materials for renderers; sharing a texture through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/CaptureScreenshot.h"
#include "core/CoreHostTest.h"
#include "core/Platform.h"
#include "core/TestPorts.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Texture.h"
#include "platform/toolkit/UIRoot.h"
#include "support/Files.h"
#include "support/PngPixels.h"

using Com::Vossa::Framework::Utils::CaptureScreenshot;
using Com::Vossa::Framework::Utils::PixelRect;
using Com::Vossa::Framework::Utils::Platform;
using Com::Vossa::Framework::Utils::Util;

namespace {

// std::tm counts years from 1900 and months from 0, so At(2031, 3, ...) stores 131 and 2. The
// remaining fields, such as the weekday, stay zero and are not worked out from the date.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Gives each test a live "GameManager" object, because captures finish on later frames and stop
// when that object goes. Tests start a capture, call Engine::Step() until its callback is due,
// then compare the picture with the known screen pattern.
class CaptureTest : public hosttest::CoreHostTest {
protected:
    void SetUp() override {
        CoreHostTest::SetUp();
        StartGameManager();
    }
    void StartGameManager() { engine::GameObject::Create("GameManager").AddComponent<coretest::TestGameHost>(); }
    static std::string Folder() { return engine::Application::temporaryCachePath(); }
    // The scene keeps the object, so the returned reference holds only until that object is
    // destroyed or the engine is reset.
    static toolkit::UIRoot& Root(int manualWidth, int manualHeight, bool fitHeight) {
        auto& go = engine::GameObject::Create("UI Root");
        go.set_tag("MainGui");
        auto* root = go.AddComponent<toolkit::UIRoot>();
        root->manualWidth = manualWidth;
        root->manualHeight = manualHeight;
        root->fitHeight = fitHeight;
        return *root;
    }
    // A folder the captures cannot write to: a file stands where it should be.
    void BlockTheCacheFolder() {
        engine::AppSettings settings;
        settings.cacheFolder = root_ / "blocked";
        testsupport::Put(settings.cacheFolder, "not a folder");
        // The new cache folder takes effect through a fresh engine, which no longer has the game
        // manager made in SetUp, so another is started after it.
        ResetEngine(settings);
        StartGameManager();
    }
};

TEST_F(CaptureTest, NamesUseTheTwelveHourClockAndNeverRepeat) {
    struct Case {
        std::tm time;
        const char* name;
    };
    // The order of the rows matters. 14:05:09 and 02:05:09 give the same 12-hour stamp, so the
    // second gets "-1" although the test wrote no file in between: a name counts as taken once it
    // was handed out. Hour 0 and hour 12 both show as 12, and 23 shows as 11.
    const Case cases[] = {
        {At(2031, 3, 4, 14, 5, 9), "kaph-20310304-020509.png"},
        {At(2031, 3, 4, 2, 5, 9), "kaph-20310304-020509-1.png"},  // the same stamp twice
        {At(2031, 3, 4, 0, 30, 0), "kaph-20310304-123000.png"},
        {At(2031, 3, 4, 12, 0, 0), "kaph-20310304-120000.png"},
        {At(2031, 3, 4, 23, 59, 59), "kaph-20310304-115959.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureScreenshot::ScreenshotName(c.time), c.name);

    // A file left by an earlier run is not replaced either.
    std::filesystem::create_directories(Folder());
    // 13:01:01 becomes 010101 on the 12-hour clock, which is the name of this file, so the next
    // free name ends in "-1".
    testsupport::Put(CaptureScreenshot::ScreenshotPath("kaph-20320101-010101.png"), "earlier");
    EXPECT_EQ(CaptureScreenshot::ScreenshotName(At(2032, 1, 1, 13, 1, 1)), "kaph-20320101-010101-1.png");
    EXPECT_EQ(CaptureScreenshot::ScreenshotPath("x.png"), Folder() + "/x.png");
}

TEST_F(CaptureTest, CaptureScreenWritesTheWholeScreenAndCallsBackAFrameLater) {
    engine::Screen::SetResolution(600, 300);
    std::optional<std::string> path;
    // The callback writes to a local by reference, so the local has to outlive the step that runs
    // it. Nothing is called back inside CaptureScreen itself.
    CaptureScreenshot::CaptureScreen([&](const std::string& p) { path = p; });
    EXPECT_FALSE(path);
    engine::Engine::Step();
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), std::filesystem::path(Folder()));
    // An empty text means that the size and the pixels match the screen from its origin, 0, 0.
    EXPECT_EQ(testsupport::ScreenPngProblem(*path, 600, 300, 0, 0), "");
}

TEST_F(CaptureTest, CutScreenWritesTheCameraViewportArea) {
    engine::Screen::SetResolution(400, 600);
    ASSERT_FALSE(Util::IsHighHWRate());
    const auto v = Util::GetCameraViewport();
    // The viewport is given in fractions of the screen; multiplying by 400 and 600 turns its edges
    // into pixels, which need not be whole numbers.
    const double x0 = v.x * 400.0, y0 = v.y * 600.0, x1 = (v.x + v.width) * 400.0, y1 = (v.y + v.height) * 600.0;
    // With a viewport as wide as the screen, an ignored horizontal offset would go unnoticed.
    ASSERT_LT(v.width, 1.0f) << "the test needs a screen the viewport does not fill";
    std::optional<std::string> path;
    CaptureScreenshot::CutScreen([&](const std::string& p) { path = p; });
    engine::Engine::Step();
    EXPECT_FALSE(path) << "the file is written a frame after the read";
    engine::Engine::Step();
    ASSERT_TRUE(path);
    auto png = testsupport::DecodePng(*path);
    ASSERT_TRUE(png);
    // The size is cut down to whole pixels while the start is rounded up. With edges at 12.5 and
    // 387.5, for example, the picture would be 375 wide and begin at pixel 13.
    EXPECT_EQ(png->width, static_cast<int>(x1 - x0));
    EXPECT_EQ(png->height, static_cast<int>(y1 - y0));
    EXPECT_EQ(testsupport::PatternMismatches(*png, static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0))), 0);
}

TEST_F(CaptureTest, TheDesignAreaFollowsTheUiRootAndStaysOnTheScreen) {
    struct Case {
        const char* what;
        int screenW, screenH, manualW, manualH;
        bool fitHeight;
        PixelRect want;
    };
    // The fitted side sets the scale. In the first row 1080/1080 is 1, so the area is 1920 wide
    // and centred at (2400 - 1920) / 2 = 240. In the second the spare height is not shared out:
    // the area stays at y 0. In the last two the scale is 1920/1080, which makes the other side
    // about 3413 pixels, so the area is cut to the screen.
    const Case cases[] = {
        {"wide screen, fit height", 2400, 1080, 1920, 1080, true, {240, 0, 1920, 1080}},
        {"tall screen, fit width", 1080, 2400, 1080, 1920, false, {0, 0, 1080, 1920}},
        {"design wider than the screen", 1080, 1920, 1920, 1080, true, {0, 0, 1080, 1920}},
        {"design taller than the screen", 1920, 1080, 1080, 1920, false, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Screen::SetResolution(c.screenW, c.screenH);
        toolkit::UIRoot& root = Root(c.manualW, c.manualH, c.fitHeight);
        EXPECT_EQ(CaptureScreenshot::DesignAreaRect(), c.want);
        engine::Destroy(&root.gameObject());
        // The step lets the destruction finish before the next case adds its own root; otherwise
        // two roots with the same tag could stand in the scene.
        engine::Engine::Step();
    }
}

TEST_F(CaptureTest, CutScreenForTexture2DReadsTheDesignAreaIntoATexture) {
    engine::Screen::SetResolution(700, 300);
    // The scale is 300/300 = 1, which leaves (700 - 400) / 2 = 150 pixels on either side.
    Root(400, 300, true);  // the 400 x 300 area from x 150
    engine::Texture2D* tex = nullptr;
    // Kept apart from the pointer, so that a callback with a null texture can be told from no
    // callback at all.
    bool called = false;
    CaptureScreenshot::CutScreenForTexture2D([&](engine::Texture2D* t) {
        tex = t;
        called = true;
    });
    engine::Engine::Step();
    EXPECT_FALSE(called);
    engine::Engine::Step();
    ASSERT_TRUE(called);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 400);
    EXPECT_EQ(tex->height(), 300);
    EXPECT_EQ(tex->format(), engine::TextureFormat::RGB24);
    EXPECT_FALSE(tex->mipChain());
    // The pixels were applied at least once, not just set on the texture.
    EXPECT_GE(tex->applyCount(), 1);
    // The same texture written as a file reads back as the screen from x 150.
    std::optional<std::string> path = CaptureScreenshot::GetFilePathFromData(tex);
    ASSERT_TRUE(path);
    auto png = testsupport::DecodePng(*path);
    ASSERT_TRUE(png);
    EXPECT_EQ(testsupport::PatternMismatches(*png, 150, 0), 0);
}

TEST_F(CaptureTest, ACaptureThatCannotBeWrittenCallsBackWithAnEmptyPath) {
    BlockTheCacheFolder();
    engine::Screen::SetResolution(64, 32);
    // The prefixes show which capture answered, and the list shows in what order: CaptureScreen
    // needs one step and CutScreen two. Nothing after the colon is the failure signal, so callers
    // must be ready for an empty path.
    std::vector<std::string> paths;
    CaptureScreenshot::CaptureScreen([&](const std::string& p) { paths.push_back("screen:" + p); });
    CaptureScreenshot::CutScreen([&](const std::string& p) { paths.push_back("cut:" + p); });
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(paths, (std::vector<std::string>{"screen:", "cut:"}));
    engine::Texture2D tex(4, 4);
    // Without a callback the failure is an empty optional, both for a folder that cannot be
    // written and for a null texture.
    EXPECT_FALSE(CaptureScreenshot::GetFilePathFromData(&tex));
    EXPECT_FALSE(CaptureScreenshot::GetFilePathFromData(nullptr));
}

TEST_F(CaptureTest, CapturesEndWithTheGameManager) {
    engine::Screen::SetResolution(64, 32);
    int calls = 0;
    CaptureScreenshot::CutScreen([&](const std::string&) { ++calls; });
    CaptureScreenshot::CutScreenForTexture2D([&](engine::Texture2D*) { ++calls; });
    // Both captures are still pending here, as no frame has run. Three steps follow, one more than
    // either needs, so a callback that outlived the game manager would be counted.
    engine::Destroy(engine::GameObject::Find("GameManager"));
    engine::Engine::Step();
    engine::Engine::Step();
    engine::Engine::Step();
    EXPECT_EQ(calls, 0);
}

// ---- materials for renderers ----

TEST_F(CaptureTest, GetRenderMaterialTakesTheFirstMaterialThereIs) {
    // The renderer is handed plain pointers to these locals, so they must stay alive while it is
    // asked for them.
    engine::Material a(nullptr), b(nullptr);
    auto* renderer = engine::GameObject::Create("fx").AddComponent<engine::Renderer>();
    EXPECT_EQ(Util::GetRenderMaterial(nullptr), nullptr);
    EXPECT_EQ(Util::GetRenderMaterial(renderer), nullptr);
    // An empty first slot is skipped and the second material is returned.
    renderer->set_sharedMaterials({nullptr, &b});
    EXPECT_EQ(Util::GetRenderMaterial(renderer), &b);
    renderer->set_sharedMaterials({&a, &b});
    EXPECT_EQ(Util::GetRenderMaterial(renderer), &a);
}

TEST_F(CaptureTest, CreateMaterialCopiesOnceAndThenOnlyChangesTheShader) {
    engine::Shader base("Effects/Glow", "Shader \"Effects/Glow\" {}"), clipped("Effects/Glow 1", "Shader \"Effects/Glow 1\" {}");
    engine::Material source(&base);
    source.set_name("glow");
    source.SetFloat("_Power", 3);
    source.EnableKeyword("SOFT_EDGE");

    // Without a shader argument the copy keeps the source's shader, along with its values and
    // keywords.
    engine::Material* copy = Util::CreateMaterial(&source, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->name(), "glow (Dynamic)");
    EXPECT_EQ(copy->hideFlags(), 60);
    EXPECT_EQ(copy->shader(), &base);
    EXPECT_EQ(copy->GetFloat("_Power"), 3);
    EXPECT_TRUE(copy->IsKeywordEnabled("SOFT_EDGE"));

    // A material that is already a copy comes back as the same object, so repeated calls on one
    // renderer do not pile up copies. A null shader leaves the current one in place, and another
    // shader replaces it.
    EXPECT_EQ(Util::CreateMaterial(copy, nullptr), copy);
    EXPECT_EQ(copy->shader(), &base);
    EXPECT_EQ(Util::CreateMaterial(copy, &clipped), copy);
    EXPECT_EQ(copy->shader(), &clipped);

    // The source itself is copied anew on each call; the earlier copy is not looked up.
    engine::Material* other = Util::CreateMaterial(&source, &clipped);
    EXPECT_NE(other, copy);
    EXPECT_EQ(other->shader(), &clipped);
    EXPECT_EQ(Util::CreateMaterial(nullptr, &clipped), nullptr);
}

// ---- sharing a texture ----

class TextureShelf final : public coretest::PortSide<Com::Vossa::Framework::IContentAccess> {
public:
    // Not owned: the test's texture must outlive its use through the shelf. While null, even the
    // known name finds nothing.
    engine::Texture2D* texture = nullptr;
    std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string&) override { return std::nullopt; }
    std::string RealPath(const std::string&) override { return {}; }
    std::string StreamingDataPath() override { return {}; }
    engine::Texture2D* LoadTexture(const std::string& name) override { return name == "share/banner" ? texture : nullptr; }
};

TEST_F(CaptureTest, SharingATextureHandsTheHostAPngOfIt) {
    engine::Texture2D banner(3, 2, engine::TextureFormat::RGB24, false);
    // The colour's top byte is red and its lowest is alpha: 0xFF000000 reads back as 255, 0, 0 and
    // 0x0000FF00 as 0, 0, 255. The zero alpha does not matter in an RGB24 texture.
    banner.SetPixel(0, 0, 0xFF000000);
    banner.SetPixel(2, 1, 0x0000FF00);
    // Constructing the shelf installs it as the content port, which has to happen before
    // ShareWithInnerPng looks up a texture by name. Its destructor puts the previous side back.
    TextureShelf shelf;
    shelf.texture = &banner;

    Platform::ShareForTexture2D(1, "look", &banner, "https://example.test/s");
    Platform::ShareWithInnerPng(2, "again", "share/banner", "https://example.test/t");
    Platform::ShareWithInnerPng(3, "none", "share/missing", "https://example.test/u");
    const auto shares = activity().Shares();
    // Three calls but two shares: a name without a texture never reaches the host.
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].shareType, 1);
    EXPECT_EQ(shares[0].text, "look");
    EXPECT_EQ(shares[0].url, "https://example.test/s");
    EXPECT_EQ(shares[1].shareType, 2);
    // Each share writes its own file, so the second does not replace a picture the host may still
    // be reading.
    EXPECT_NE(shares[0].imagePath, shares[1].imagePath);
    for (const auto& share : shares) {
        EXPECT_EQ(std::filesystem::path(share.imagePath).parent_path(), std::filesystem::path(Folder()));
        ASSERT_FALSE(share.image.empty());
        auto png = testsupport::DecodePng(share.imagePath);
        ASSERT_TRUE(png);
        EXPECT_EQ(png->width, 3);
        EXPECT_EQ(png->At(0, 0), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(png->At(2, 1), (std::vector<int>{0, 0, 255}));
        // This pixel was never set and reads as black.
        EXPECT_EQ(png->At(1, 0), (std::vector<int>{0, 0, 0}));
    }
}

}  // namespace
