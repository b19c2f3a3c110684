// The resource manager and the resource folders: names to bundle paths, scripts from their
// enciphered bundles, typed loads and their references, shaders, the image cache's housekeeping and
// FileUtils' reads of text assets.
#include <filesystem>
#include <fstream>

#include "content/BundleUtils.h"
#include "content/ContentFixture.h"
#include "core/FileUtils.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "support/ConsoleCapture.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::BundleUtils;
using Com::Vossa::Framework::Utils::FileUtils;

// Checks how resource names turn into bundle paths, and how scripts, typed loads, shaders, fonts
// and text reads open bundles and give back their references. The ContentTest cases write their
// bundles first, then ask for Bundles() or Resources(), and compare the answers with reference
// counts, open bundles and captured log lines. ShaderTest adds a shader list and shader bundles
// that its tests share. Text() makes optional bytes comparable and keeps a missing result,
// "<null>", apart from an empty one.
std::string Text(const std::optional<std::vector<std::uint8_t>>& bytes) { return bytes ? std::string(bytes->begin(), bytes->end()) : "<null>"; }

// Names under common/, Lua/ or the device folder pass unchanged, Moc/ names go below L2D, and the
// others get the folder in front. The prefix test heeds case: Lua/sys stays as it is while lua/sys
// becomes i6/lua/sys. Blanks and tabs around a name are dropped.
TEST(BundleUtilsNames, ResPathMapsNamesOntoBundlePaths) {
    struct Case {
        const char* name;
        // No tag means the i6 folder. With the tag i4, x.bytes becomes i4/x.bytes, and a name that
        // already starts with i4/ does not get it twice.
        std::optional<std::string> tag;
        const char* path;
    } cases[] = {
        {"  Textures/bg.png \t", std::nullopt, "i6/Textures/bg.png"},
        {"common/Shaders/x.bytes", std::nullopt, "common/Shaders/x.bytes"},
        {"Lua/sys/Init.lua.bytes", std::nullopt, "Lua/sys/Init.lua.bytes"},
        {"lua/sys/Init.lua.bytes", std::nullopt, "i6/lua/sys/Init.lua.bytes"},
        {"Moc/haru.moc.bytes", std::nullopt, "i6/L2D/Moc/haru.moc.bytes"},
        {"i6/Tex/a.png", std::nullopt, "i6/Tex/a.png"},
        {"i6x.png", std::nullopt, "i6/i6x.png"},  // the device folder is "i6/", not any name beginning "i6"
        {"x.bytes", "i4", "i4/x.bytes"},
        {"i4/x.bytes", "i4", "i4/x.bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BundleUtils::ResPath(c.name, c.tag), c.path);
    }
}

// A path is judged by its parts, not by the mere presence of two dots: a/b..c/d passes, while a/..
// is refused although it leads no higher than the root. A backslash counts as a separator as well,
// so ..\x is refused. A refusal is an empty string and a log line.
TEST_F(ContentTest, RealPathFindsTheBuiltInFolderAndRefusesPathsThatLeaveIt) {
    EXPECT_EQ(BundleUtils::RealPath("StreamingAssets"), engine::Application::dataPath() + "!assets/StreamingAssets");
    EXPECT_EQ(BundleUtils::RealPath("a/b..c/d"), engine::Application::dataPath() + "!assets/a/b..c/d");
    for (const char* bad : {"../secret", "a/../../secret", "/etc/passwd", "a/..", "..\\x"}) {
        SCOPED_TRACE(bad);
        // One capture per path, so a message from an earlier round cannot satisfy the check for
        // this one.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(BundleUtils::RealPath(bad), "");
        EXPECT_TRUE(console.Contains("RealPath refuses"));
    }
    // The platform decides the built-in folder, "!assets/" before and "/StreamingAssets/" in the
    // editor, so the engine is reset with the editor's settings before RealPath is asked again.
    engine::AppSettings editor;
    editor.platform = engine::PlatformKind::Editor;
    ResetEngine(editor);
    EXPECT_EQ(BundleUtils::RealPath("x"), engine::Application::dataPath() + "/StreamingAssets/x");
}

TEST_F(ContentTest, LoadFile2TableTakesJsonObjectsOnly) {
    struct Case {
        const char* name;
        const char* content;
        std::size_t size;
    } cases[] = {{"object", R"({"a": 1, "b": [1, 2]})", 2}, {"array", "[1, 2]", 0}, {"text", "plain", 0}, {"empty", "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAppFile("t.json", c.content);
        engine::Table table;
        // An entry left from before shows that the table is emptied first. The object case would
        // otherwise count 3 instead of 2, and the rejected contents would leave 1 instead of 0.
        table.Set("stale", 1);
        BundleUtils::LoadFile2Table((appFolder_ / "t.json").string(), table);
        EXPECT_EQ(table.size(), c.size);
    }
    // A file that does not exist empties the table too, just like content that is no object.
    engine::Table table;
    table.Set("stale", 1);
    BundleUtils::LoadFile2Table((appFolder_ / "missing.json").string(), table);
    EXPECT_TRUE(table.empty());
}

// The name is lower-cased and its .lua ending is optional: sys/Init and sys/Start.lua lead to
// lua/sys/init.lua.bytes and lua/sys/start.lua.bytes. The read leaves no reference, no loaded
// asset and no open bundle behind. This test writes no manifest for the scripts.
TEST_F(ContentTest, LoadLuaBytesReadsTheScriptBundleAndKeepsNothing) {
    const std::string plainInit = "print('init')";
    // The path handed to Encipher has to match the place the file is put, because a bundle
    // enciphered for another name does not open.
    testsupport::Put(Streaming() / "lua/sys/init.lua.bytes",
                            testsupport::Encipher(testsupport::TextBundle("init.lua.bytes", plainInit), "lua/sys/init.lua.bytes"));
    testsupport::Put(Streaming() / "lua/sys/start.lua.bytes",
                            testsupport::Encipher(testsupport::TextBundle("start.lua.bytes", "start"), "lua/sys/start.lua.bytes"));
    BundleManager& bm = Bundles();
    // Called only to bring the manager up; LoadLuaBytes is static and is reached through the
    // class.
    Resources();
    EXPECT_EQ(Text(ResManager::LoadLuaBytes("sys/Init")), plainInit);
    EXPECT_EQ(Text(ResManager::LoadLuaBytes("sys/Start.lua")), "start");
    EXPECT_EQ(bm.RefCount("lua/sys/init.lua.bytes"), 0);
    EXPECT_EQ(bm.loadedAssetCount(), 0);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_EQ(Text(ResManager::LoadLuaBytes("sys/Missing")), "<null>");
    for (const char* leaving : {"../secret", "/etc/passwd"}) EXPECT_FALSE(ResManager::LoadLuaBytes(leaving));
}

// A script read and an asynchronous load meet on the same bundle. The read answers nothing instead
// of waiting, and it must not release the reference that belongs to the load, or the load would
// lose its bundle before its callback runs.
TEST_F(ContentTest, AScriptReadWhileItsBundleLoadsTakesNothingFromTheLoad) {
    testsupport::Put(Streaming() / "lua/sys/init.lua.bytes",
                            testsupport::Encipher(testsupport::TextBundle("init.lua.bytes", "x"), "lua/sys/init.lua.bytes"));
    WriteManifest({{"lua/sys/init.lua.bytes", {}}});
    BundleManager& bm = Bundles();
    Resources();
    engine::Object* heard = nullptr;
    bm.LoadAssetAsync("lua/sys/init.lua.bytes", [&](engine::Object* o) { heard = o; });
    EXPECT_FALSE(ResManager::LoadLuaBytes("sys/Init"));
    EXPECT_EQ(bm.RefCount("lua/sys/init.lua.bytes"), 1) << "the asynchronous load keeps its reference";
    // The load advances with the engine's steps, so the callback is given four of them before its
    // result is checked.
    for (int i = 0; i < 4; ++i) engine::Engine::Step();
    ASSERT_NE(heard, nullptr) << "and its bundle";
    EXPECT_EQ(dynamic_cast<engine::TextAsset*>(heard)->text(), "x");
}

// LoadBytes and LoadText each add a reference to the same asset, so two loads need two UnLoadAsset
// calls. The bundle file itself is closed after the load; the asset outlives it until the count
// reaches zero.
TEST_F(ContentTest, LoadBytesKeepsTheTextAndOneReferencePerLoad) {
    WriteBundle("i6/data/table.bytes", "rows");
    WriteManifest({{"i6/data/table.bytes", {}}});
    ResManager& rm = Resources();
    BundleManager& bm = Bundles();
    EXPECT_EQ(Text(rm.LoadBytes("data/table.bytes")), "rows");
    EXPECT_EQ(rm.LoadText("data/table.bytes"), "rows");
    EXPECT_EQ(bm.RefCount("i6/data/table.bytes"), 2);
    EXPECT_FALSE(rm.IsAssetBundleLoaded("data/table.bytes")) << "the file is closed again";
    // This Ref watches the asset without keeping it alive, and GetAsset adds no reference. It
    // still holds after the first unload (2 to 1) and reads as empty after the second (1 to 0).
    engine::Ref<engine::Object> asset(bm.GetAsset("i6/data/table.bytes"));
    rm.UnLoadAsset("data/table.bytes");
    EXPECT_TRUE(asset);
    rm.UnLoadAsset("data/table.bytes");
    EXPECT_FALSE(asset);
    EXPECT_FALSE(rm.LoadBytes("data/none.bytes"));
}

TEST_F(ContentTest, TypedLoadsAnswerNullForOtherKinds) {
    engine::Texture2D image(2, 2);
    const Bytes png = image.EncodeToPNG();
    // The same PNG bytes go into both bundles, so only the kind written beside them can explain
    // why LoadTexture answers null for icon.png.
    testsupport::Put(Streaming() / "i6/tex/bg.png", engine::bundle::Write({{"bg.png", engine::AssetKind::Texture, png}}));
    testsupport::Put(Streaming() / "i6/tex/icon.png", engine::bundle::Write({{"icon.png", engine::AssetKind::Sprite, png}}));
    WriteManifest({{"i6/tex/bg.png", {}}, {"i6/tex/icon.png", {}}});
    ResManager& rm = Resources();
    ASSERT_NE(rm.LoadTexture("tex/bg.png"), nullptr);
    EXPECT_EQ(rm.LoadTexture("tex/bg.png")->width(), 2);
    EXPECT_EQ(rm.LoadTexture("tex/icon.png"), nullptr);
    engine::Texture2D* async = nullptr;
    // Kept apart from the pointer, so that a callback given null can be told from one that never
    // ran. No engine step follows the call: the texture is already loaded, and the callback runs
    // before LoadTextureAsync returns.
    bool called = false;
    rm.LoadTextureAsync("tex/bg.png", [&](engine::Texture2D* t) {
        called = true;
        async = t;
    });
    EXPECT_TRUE(called);
    EXPECT_NE(async, nullptr);
    EXPECT_FALSE(rm.LoadBytes("tex/bg.png")) << "no text asset";
}

// Sets the stage for the shader tests: a list that maps a shader name to "asset,bundle", a bundle
// with a shader and its variants, and a variants bundle of its own. The "Broken" entry has no
// comma and so names no bundle.
class ShaderTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        WriteBundle("common/shaders/shaderlist.txt.bytes",
                    R"({"UI/Soft": "soft.shader,common/Shaders/ui.bytes", "Broken": "no comma"})");
        testsupport::Put(Streaming() / "common/shaders/ui.bytes",
                                engine::bundle::Write({{"soft.shader", engine::AssetKind::Shader, testsupport::ToBytes("Shader \"UI/Soft\" {}")},
                                                       {"warm.shadervariants", engine::AssetKind::ShaderVariants,
                                                        testsupport::ToBytes(R"({"shaders": ["UI/Soft"]})")}}));
        // Lists two shaders where the variants in ui.bytes list one, which makes the logged count
        // of 2 traceable to this bundle.
        testsupport::Put(Streaming() / "common/shaders/warm.shadervariants",
                                engine::bundle::Write({{"warm.shadervariants", engine::AssetKind::ShaderVariants,
                                                        testsupport::ToBytes(R"({"shaders": ["UI/Soft", "UI/Hard"]})")}}));
        WriteManifest({{"common/shaders/shaderlist.txt.bytes", {}}, {"common/shaders/ui.bytes", {}}, {"common/shaders/warm.shadervariants", {}}});
    }
};

// LoadShader consults the list but finds a shader only if its bundle is open already. Whoever
// needs the shader has to open the bundle beforehand, as the LoadAsset call below does; until then
// the answer is null with a log line.
TEST_F(ShaderTest, TheShaderListNamesBundlesThatLoadShaderNeverOpens) {
    ResManager& rm = Resources();
    EXPECT_TRUE(rm.IsNameExistInShaderDict("UI/Soft"));
    EXPECT_EQ(rm.shaderDict().at("UI/Soft"), (std::vector<std::string>{"soft.shader", "common/Shaders/ui.bytes"}));
    EXPECT_EQ(Bundles().RefCount("common/shaders/shaderlist.txt.bytes"), 0) << "the list is read and let go";

    testsupport::ConsoleCapture console;
    EXPECT_EQ(rm.LoadShader("UI/Soft"), nullptr);
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty()) << "the listed bundle was not opened";
    EXPECT_TRUE(console.Contains("load shader failed: UI/Soft"));
    EXPECT_EQ(rm.LoadShader("Broken"), nullptr);

    rm.LoadAsset("common/Shaders/ui.bytes");  // open, its shader not yet loaded
    engine::Shader* shader = rm.LoadShader("UI/Soft");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name(), "UI/Soft");

    // Closing the bundle does not destroy a shader that was loaded from it, so the lookup below
    // returns the same pointer as before.
    rm.UnloadAssetBundle("common/Shaders/ui.bytes");  // closed: the loaded shader stays known
    console.Clear();
    EXPECT_EQ(rm.LoadShaderInResources("UI/Soft"), shader);
    EXPECT_TRUE(console.Contains("load shader in resources !! UI/Soft"));
}

// The two calls treat their bundles differently: WarmUpShaders lets its variants go, leaving the
// count at 0, while LoadAllShaders keeps one reference so that its shaders stay available. The
// logged count takes in UI/Hard, although no bundle here holds that shader.
TEST_F(ShaderTest, WarmUpAndLoadAllShaders) {
    ResManager& rm = Resources();
    testsupport::ConsoleCapture console;
    rm.WarmUpShaders("common/shaders/warm.shadervariants");
    EXPECT_TRUE(console.Contains("WarmUpShaders common/shaders/warm.shadervariants shaderCount: 2, isWarmedUp: false"));
    EXPECT_EQ(Bundles().RefCount("common/shaders/warm.shadervariants"), 0);
    rm.LoadAllShaders("common/Shaders/ui.bytes");
    EXPECT_EQ(Bundles().RefCount("common/shaders/ui.bytes"), 1);
    EXPECT_NE(engine::Shader::Find("UI/Soft"), nullptr);
}

// Lookups and the returned path use the lower-case form, i6/ui/login.bytes, whatever case the
// caller writes. The line DynResExists logs keeps the caller's spelling.
TEST_F(ContentTest, ResExistAndGetResPathCompareLowerCasePaths) {
    WriteBundle("i6/ui/login.bytes");
    WriteManifest({{"i6/ui/login.bytes", {}}});
    ResManager& rm = Resources();
    EXPECT_TRUE(rm.ResExist("UI/Login.bytes"));
    EXPECT_FALSE(rm.ResExist("UI/Logout.bytes"));
    EXPECT_EQ(rm.GetResPath("UI/Login.bytes"), engine::Application::dataPath() + "!assets/i6/ui/login.bytes");
    testsupport::ConsoleCapture console;
    EXPECT_TRUE(rm.DynResExists("UI/Login.bytes"));
    EXPECT_TRUE(console.Contains("DynResExists relativePath:i6/UI/Login.bytes"));
    EXPECT_TRUE(console.Contains("DynResExists bundleManager ContainsResource:True"));
}

// The short name droidfont leads to common/fonts/droidfont.prefab. Each LoadFont counts, even when
// it returns the same component, so the font survives the first UnloadFont and goes with the
// second.
TEST_F(ContentTest, LoadFontGivesTheTemplatesFontComponent) {
    testsupport::Put(Streaming() / "common/fonts/droidfont.prefab",
                            engine::bundle::Write({{"droidfont.prefab", engine::AssetKind::Prefab,
                                                    testsupport::ToBytes(R"({"name": "droidfont", "components": [{"type": "UIFont"}]})")}}));
    WriteManifest({{"common/fonts/droidfont.prefab", {}}});
    ResManager& rm = Resources();
    engine::Component* font = rm.LoadFont("droidfont");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(rm.LoadFont("droidfont"), font) << "one object while the template stays loaded";
    engine::Ref<engine::Component> held(font);
    rm.UnloadFont("droidfont");
    EXPECT_TRUE(held);
    rm.UnloadFont("droidfont");
    // The component is checked only after an engine step, which leaves room for its destruction to
    // happen there and not inside UnloadFont.
    engine::Engine::Step();
    EXPECT_FALSE(held);
    EXPECT_EQ(Bundles().loadedAssetCount(), 0);
}

// Clearing starts once the folder holds at least maxCount files. With four files, a threshold of 5
// leaves all four and a threshold of 4 deletes those not kept.
TEST_F(ContentTest, ClearCacheDeletesAllButTheKeptOnceThereAreEnough) {
    const fs::path cache = BundleUtils::UpdateCachePath();
    const std::string url = "http://127.0.0.1/img/face one.png";
    // Makes four files: three with plain names and one under the name CacheFileOf derives from the
    // URL.
    auto fill = [&] {
        fs::create_directories(cache);
        for (const char* f : {"a.png", "b.png", "c.png"}) std::ofstream(cache / f) << f;
        std::ofstream(ResManager::CacheFileOf(url)) << "u";
    };
    struct Case {
        const char* name;
        // A path is matched by its last part, so /some/where/b.png keeps b.png, and a URL keeps
        // its cache file. Two of the four files are left.
        std::vector<std::string> keep;
        int maxCount;
        std::size_t left;
    } cases[] = {
        {"empties the folder", {}, 0, 0},
        {"fewer files than the threshold", {}, 5, 4},
        {"keeps by file name and by URL", {"/some/where/b.png", url}, 4, 2},
    };
    ResManager& rm = Resources();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round from exactly four files, as leftovers would shift the count against
        // the threshold.
        fs::remove_all(cache);
        fill();
        rm.ClearCache(c.keep, c.maxCount);
        EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(cache), fs::directory_iterator())), c.left);
    }
}

TEST_F(ContentTest, FileUtilsReadsTextAssets) {
    WriteBundle("filelist", R"({"a": ["md5", 1]})");
    // Resource texts are asked for without their extension: "notes" finds Resources/notes.txt.
    WriteAppFile("Resources/notes.txt", "resource text");
    Bundles();
    EXPECT_EQ(FileUtils::ReadAssetText("filelist"), R"({"a": ["md5", 1]})");
    EXPECT_EQ(FileUtils::ReadAssetTextInPack("filelist"), R"({"a": ["md5", 1]})");
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty()) << "the bundle goes again";
    testsupport::ConsoleCapture console;
    EXPECT_FALSE(FileUtils::ReadAssetText("missing"));
    EXPECT_TRUE(console.Contains("ReadAssetText Error: " + engine::Application::dataPath() + "!assets/missing"));
    EXPECT_FALSE(FileUtils::ReadAssetTextInPack("missing"));
    EXPECT_TRUE(console.Contains("ReadAssetTextInPack Error:"));
    EXPECT_EQ(FileUtils::ReadResourcesText("notes"), "resource text");
    EXPECT_FALSE(FileUtils::ReadResourcesText("absent"));
}

}  // namespace
