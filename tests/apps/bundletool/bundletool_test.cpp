// The bundle tool as the build runs it (build/bin/bundletool): what it writes is what the engine
// and the loader read, what it refuses leaves nothing behind, and its enciphering matches an
// independent implementation of the documented cipher byte for byte.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/BundleManager.h"
#include "content/ContentBundles.h"
#include "content/ContentSettings.h"
#include "content/ZipPackFlow.h"
#include "core/FileUtils.h"
#include "core/MD5Helper.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "support/EngineFixture.h"
#include "support/Files.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::BundleManager;
namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;

struct ToolRun {
    int status;
    std::string output;
};

class BundleTool : public testsupport::EngineTest {
protected:
    // Runs the tool with the arguments (no shell quoting needed: the test's paths have no blanks).
    ToolRun Tool(const std::string& args) {
        const fs::path log = root_ / "tool.log";
        const std::string command = std::string(VOSSA_BINARY_DIR) + "/bin/bundletool " + args + " > " + log.string() + " 2>&1";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testsupport::Slurp(log)};
    }
    std::string P(const std::string& relative) const { return (root_ / relative).string(); }
    void Write(const std::string& relative, const std::string& content) const { testsupport::Put(root_ / relative, content); }
    static engine::AssetBundle* Open(const std::string& file) { return engine::AssetBundle::LoadFromFile(file); }
};

TEST_F(BundleTool, HelpDocumentsEveryCommand) {
    const ToolRun r = Tool("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* word : {"pack OUT INPUT", "manifest OUT", "encrypt IN OUT BUNDLEPATH", "filelist OUT ROOT", "filesign OUT"})
        EXPECT_NE(r.output.find(word), std::string::npos) << word;
    EXPECT_EQ(Tool("").status, 2);
    EXPECT_EQ(Tool("frobnicate").status, 2);
}

TEST_F(BundleTool, PackTakesFoldersFilesAndNamedInputs) {
    engine::Texture2D image(2, 1);
    const auto png = image.EncodeToPNG();
    Write("src/ui/Panel.prefab", R"({"name": "Panel"})");
    Write("src/ui/notes.txt", "notes");
    Write("src/bg.png", std::string(png.begin(), png.end()));
    Write("one.shader", "Shader \"UI/One\" {}");
    Write("Init.lua", "print(1)");
    const ToolRun r = Tool("pack " + P("out/a.bundle") + " " + P("src") + " " + P("one.shader") + " init.lua.bytes=" + P("Init.lua") +
                       " sprite:icon.png=" + P("src/bg.png"));
    ASSERT_EQ(r.status, 0) << r.output;
    engine::AssetBundle* bundle = Open(P("out/a.bundle"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_NE(bundle->LoadAsset<engine::Prefab>("ui/Panel.prefab"), nullptr);
    EXPECT_NE(bundle->LoadAsset<engine::TextAsset>("ui/notes.txt"), nullptr);
    EXPECT_NE(bundle->LoadAsset<engine::Texture2D>("bg.png"), nullptr);
    EXPECT_NE(bundle->LoadAsset<engine::Shader>("one.shader"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("init.lua.bytes")->text(), "print(1)");
    EXPECT_NE(bundle->LoadAsset<engine::Sprite>("icon.png"), nullptr);
}

TEST_F(BundleTool, RefusalsExitWithAReasonAndWriteNothing) {
    Write("bad.png", "not an image");
    Write("good.txt", "g");
    Write("root/x.bin", "x");
    testsupport::Put(root_ / "plain.bundle", testsupport::TextBundle("a.bytes", "a"));
    struct Case {
        const char* name;
        std::string args;
        const char* reason;
    } cases[] = {
        {"manifest cycle", "manifest " + P("out") + " a=b b=a", "cycle"},
        {"manifest unlisted dependency", "manifest " + P("out") + " a=missing", "does not list"},
        {"unknown kind", "pack " + P("out") + " movie:a.mp4=" + P("good.txt"), "unknown asset kind"},
        {"duplicate asset", "pack " + P("out") + " a=" + P("good.txt") + " A=" + P("good.txt"), "twice"},
        {"image that does not decode", "pack " + P("out") + " " + P("bad.png"), "does not load back"},
        {"missing input", "pack " + P("out") + " " + P("none.txt"), "no such file"},
        {"encrypt a path read plain", "encrypt " + P("plain.bundle") + " " + P("out") + " i6/ui/a.bytes", "only bundle paths"},
        {"encrypt what is no bundle", "encrypt " + P("good.txt") + " " + P("out") + " lua/a.bytes", "does not read back"},
        {"flag for an unlisted file", "filelist " + P("out") + " " + P("root") + " y.bin=1", "not below"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = Tool(c.args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(P("out")));
    }
}

TEST_F(BundleTool, TheManifestDrivesTheLoader) {
    for (const char* name : {"a", "b", "c"}) testsupport::Put(appFolder_ / "StreamingAssets" / name, testsupport::TextBundle(name, name));
    const ToolRun r = Tool("manifest " + (appFolder_ / "StreamingAssets/StreamingAssets").string() + " A=b,c b=c c");
    ASSERT_EQ(r.status, 0) << r.output;
    auto* bm = engine::GameObject::Create("GameManager").AddComponent<BundleManager>();
    bm->Init();
    EXPECT_TRUE(bm->IsKnownBundle("a"));
    ASSERT_NE(bm->LoadAsset("a"), nullptr);
    EXPECT_EQ(bm->RefCount("b"), 1);
    EXPECT_EQ(bm->RefCount("c"), 2);
}

// The tool (through mylib) and Python's cryptography package, from the documented algorithm alone,
// produce the same file, and the loader opens it.
TEST_F(BundleTool, EncipheredByTheToolOrIndependentlyTheLoaderOpensIt) {
    testsupport::Put(root_ / "plain.bundle", testsupport::TextBundle("init.lua.bytes", "print('hello')"));
    const fs::path streaming = appFolder_ / "StreamingAssets/lua/sys";
    fs::create_directories(streaming);
    const ToolRun tool = Tool("encrypt " + P("plain.bundle") + " " + P("tool.bytes") + " lua/sys/Init.lua.bytes");
    ASSERT_EQ(tool.status, 0) << tool.output;
    std::stringstream python;
    python << "/usr/bin/python3 " << VOSSA_SOURCE_DIR << "/tests/fixtures/content/encipher.py " << P("plain.bundle") << " "
           << P("python.bytes") << " lua/sys/init.lua.bytes '" << VOSSA_REQ_ALERT_ERROR << "' '" << Settings::kLuaKeySeed << "' "
           << MYLIB_BLOWFISH_IV << " " << static_cast<int>(Settings::kTrailerNameXor);
    ASSERT_EQ(std::system(python.str().c_str()), 0) << python.str();
    EXPECT_EQ(testsupport::SlurpBytes(P("tool.bytes")), testsupport::SlurpBytes(P("python.bytes")));

    for (const char* file : {"tool.bytes", "python.bytes"}) {
        SCOPED_TRACE(file);
        ResetEngine();
        fs::create_directories(streaming);
        fs::copy_file(P(file), streaming / "init.lua.bytes", fs::copy_options::overwrite_existing);
        auto* bm = engine::GameObject::Create("GameManager").AddComponent<BundleManager>();
        bm->Init();
        auto* text = dynamic_cast<engine::TextAsset*>(bm->LoadAsset("lua/sys/init.lua.bytes"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), "print('hello')");
    }
}

TEST_F(BundleTool, FileListAndFileSignAreTheHotUpdatesServerFiles) {
    Write("root/StreamingAssets", "manifest");
    Write("root/lua/a.lua.bytes", "aaaa");
    Write("root/filesign", "old");  // the outputs themselves are never listed
    ASSERT_EQ(Tool("filelist " + P("root/filelist") + " " + P("root") + " lua/a.lua.bytes=1").status, 0);
    ASSERT_EQ(Tool("filesign " + P("root/filesign") + " --of " + P("root/filelist")).status, 0);
    ASSERT_EQ(Tool("filesign " + P("text.sign") + " --text v42").status, 0);

    const auto listBytes = testsupport::SlurpBytes(P("root/filelist"));
    EXPECT_TRUE(engine::bundle::HasMagic(listBytes, 5));
    engine::AssetBundle* list = Open(P("root/filelist"));
    ASSERT_NE(list, nullptr);
    const auto json = nlohmann::json::parse(list->LoadAsset<engine::TextAsset>("filelist")->text());
    const nlohmann::json expected = {
        {"StreamingAssets", {Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(std::string_view("manifest")), 8}},
        {"lua/a.lua.bytes", {Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(std::string_view("aaaa")), 4, 1}},
    };
    EXPECT_EQ(json, expected);
    EXPECT_EQ(Open(P("root/filesign"))->LoadAsset<engine::TextAsset>("filesign")->text(),
              Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(listBytes));
    EXPECT_EQ(Open(P("text.sign"))->LoadAsset<engine::TextAsset>("filesign")->text(), "v42");
}

// The pack unzips to the source with the zip tool, and its fingerprint file is what the pack
// flows accept: the fingerprint of the pack and its size.
TEST_F(BundleTool, ZipPackWritesThePackAndTheFingerprintFileThePackFlowsFetch) {
    Write("pack/lua/a.lua", "print('a')");
    Write("pack/bundles/deep/b.bytes", std::string(70000, 'b'));
    struct Case {
        const char* flags;
        const char* zip;
        const char* md5;
    };
    for (const Case c : {Case{"", "small_android.zip", "small_androidzip.md5"}, Case{" --whole --tag thai", "android_thai.zip", "androidzip_thai.md5"}}) {
        const ToolRun r = Tool("zippack " + P("pack") + " " + P("served") + c.flags);
        ASSERT_EQ(r.status, 0) << r.output;
        const fs::path zip = root_ / "served/android" / c.zip;
        const std::string md5 = testsupport::Slurp(root_ / "served/android" / c.md5);
        const auto parsed = Com::Vossa::Framework::Manager::ZipMd5File::Parse(md5);
        ASSERT_TRUE(parsed) << md5;
        EXPECT_EQ(parsed->md5, Com::Vossa::Framework::Utils::FileUtils::CalVerificationStr3(zip.string()));
        EXPECT_EQ(parsed->size, static_cast<std::int64_t>(fs::file_size(zip)));
        const fs::path out = root_ / "unzipped" / c.zip;
        fs::create_directories(out);
        ASSERT_EQ(std::system(("unzip -qo " + zip.string() + " -d " + out.string()).c_str()), 0);
        EXPECT_EQ(testsupport::Slurp(out / "lua/a.lua"), "print('a')");
        EXPECT_EQ(testsupport::Slurp(out / "bundles/deep/b.bytes"), std::string(70000, 'b'));
    }
    EXPECT_EQ(Tool("zippack " + P("none") + " " + P("served")).status, 1);
}

}  // namespace
