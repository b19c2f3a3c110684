// The bundle file format and the engine's bundles: every kind loads back from what the writer
// wrote, and damaged files (truncated, flipped bytes, lying headers and tables) are refused with a
// reason, never read past their end. Run under ASan and UBSan, this is the corrupt-bundle corpus.
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Assets.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "support/ConsoleCapture.h"
#include "support/Bundles.h"
#include "support/EngineFixture.h"

namespace {

using engine::AssetKind;
using testsupport::Bytes;
using testsupport::ToBytes;

// Writes bundles in memory, damages them in chosen ways, and checks what the parser, the loader
// and the asset decoders make of them. The helpers build small pictures, sounds and one asset of
// each kind, which the writer turns into a good bundle. Damage goes in by flipping bytes or
// overwriting fields, and the checksum is then recomputed where the test wants to reach the checks
// behind it. Structural damage must make the whole bundle fail with a reason, whereas damaged
// asset data lets the bundle open and fails only when that asset is loaded.
Bytes Png(int w, int h, std::uint32_t rgba) {
    engine::Texture2D t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t.SetPixel(x, y, rgba);
    return t.EncodeToPNG();
}

// Builds a 16-bit PCM WAVE file by hand. Wav(2, 8000, 400) has 2 * 2 * 400 = 1600 data bytes, a
// RIFF size of 1636 and a length of 400 / 8000 = 0.05 s.
Bytes Wav(int channels, int rate, int frames) {
    // Appends the low n bytes of v, lowest first, as WAVE stores its numbers.
    auto le = [](Bytes& b, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t data = static_cast<std::uint32_t>(channels * 2 * frames);
    Bytes b = ToBytes("RIFF");
    // The RIFF size leaves out its own eight bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make the 36.
    le(b, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
    // In order: chunk length, format 1 for PCM, channels, sample rate, bytes per second, bytes per
    // frame and bits per sample. Each must agree with the two bytes per sample used for the data
    // size above.
    le(b, 16, 4), le(b, 1, 2), le(b, channels, 2), le(b, rate, 4), le(b, rate * channels * 2, 4), le(b, channels * 2, 2), le(b, 16, 2);
    for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
    le(b, data, 4);
    b.resize(b.size() + data, 0x11);
    return b;
}

// One asset for each kind the tests load back. The text holds a zero byte, so its length is given
// explicitly; built from the literal alone it would end after "hello". The manifest spells one
// bundle with a capital to show how names are normalised.
std::vector<engine::bundle::Input> EveryKind() {
    return {
        {"notes.txt", AssetKind::Text, ToBytes(std::string("hello\0world", 11))},
        {"bg.png", AssetKind::Texture, Png(3, 2, 0x10203040)},
        {"icon.png", AssetKind::Sprite, Png(2, 2, 0xFF0000FF)},
        {"Panel.prefab", AssetKind::Prefab, ToBytes(R"({"name":"Panel","children":[{"name":"Child"}]})")},
        {"droid.ttf", AssetKind::Font, ToBytes("ttf-bytes")},
        {"ui.shader", AssetKind::Shader, ToBytes("Shader \"UI/Soft\" { }")},
        {"warm.shadervariants", AssetKind::ShaderVariants, ToBytes(R"({"shaders":["UI/Soft","UI/Hard"]})")},
        {"click.wav", AssetKind::AudioClip, Wav(2, 8000, 400)},
        {"AssetBundleManifest", AssetKind::Manifest, ToBytes(R"({"bundles":[{"name":"A","dependencies":["b"]},{"name":"b"}]})")},
    };
}

// Rewrites the checksum so that damage behind it reaches the deeper checks.
void Reseal(Bytes& b) {
    // With less than a full header there is no checksum field to rewrite.
    if (b.size() < 32) return;
    std::uint64_t body = 0;
    // The body length is stored lowest byte first at offset 16, so the loop goes from the highest
    // byte down.
    for (int i = 7; i >= 0; --i) body = (body << 8) | b[16 + i];
    // The length may itself be the damaged field. Sealing is then skipped, which keeps the
    // checksum below from reading past the buffer or subtracting to a huge size.
    if (body < 32 || body > b.size()) return;
    // The checksum covers the bytes from the end of the header to the end of the body, not the
    // header and not any padding after the body.
    const auto crc = static_cast<std::uint32_t>(crc32(0L, b.data() + 32, static_cast<uInt>(body - 32)));
    for (int i = 0; i < 4; ++i) b[24 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Overwrites n bytes at an offset, lowest first, and stops at the end of the buffer. Put(b, 10,
// 64, 2) writes 0x40 to byte 10 and 0 to byte 11.
void Put(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

class BundleFormat : public testsupport::EngineTest {};

TEST_F(BundleFormat, EveryKindLoadsBackAsItsAssetType) {
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(engine::bundle::Write(EveryKind()));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetAllAssetNames().size(), EveryKind().size());

    auto* text = bundle->LoadAsset<engine::TextAsset>("NOTES.TXT");  // names ignore letter case
    ASSERT_NE(text, nullptr);
    // Compared with the explicit length, so the part behind the zero byte counts too.
    EXPECT_EQ(text->bytes(), std::string("hello\0world", 11));
    auto* texture = bundle->LoadAsset<engine::Texture2D>("bg.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    // The far corner of the 3 by 2 picture.
    EXPECT_EQ(texture->GetPixel(2, 1), 0x10203040u);
    auto* sprite = bundle->LoadAsset<engine::Sprite>("icon.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture()->GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(bundle->LoadAsset<engine::Texture2D>("icon.png"), nullptr) << "a sprite is no texture";
    auto* prefab = bundle->LoadAsset<engine::Prefab>("Panel.prefab");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->tree()["children"][0]["name"], "Child");
    ASSERT_NE(bundle->LoadAsset<engine::FontAsset>("droid.ttf"), nullptr);
    auto* shader = bundle->LoadAsset<engine::Shader>("ui.shader");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->name(), "UI/Soft");
    // Loading makes the shader findable under the name inside its source, not under its file name.
    EXPECT_EQ(engine::Shader::Find("UI/Soft"), shader);
    auto* variants = bundle->LoadAsset<engine::ShaderVariantCollection>("warm.shadervariants");
    ASSERT_NE(variants, nullptr);
    EXPECT_EQ(variants->shaderCount(), 2);
    auto* clip = bundle->LoadAsset<engine::AudioClip>("click.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.05f);
    auto* manifest = bundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_NE(manifest, nullptr);
    // The capital "A" in the manifest comes back as "a", yet the query below still finds it by
    // either spelling.
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manifest->GetDirectDependencies("A"), (std::vector<std::string>{"b"}));

    EXPECT_EQ(bundle->LoadAsset("bg.png"), texture) << "a second load gives the same object";
    EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
}

TEST_F(BundleFormat, UnloadKeepsOrDestroysWhatWasLoaded) {
    for (bool all : {false, true}) {
        SCOPED_TRACE(all ? "Unload(true)" : "Unload(false)");
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(testsupport::TextBundle("a.txt", "A"));
        ASSERT_NE(bundle, nullptr);
        // The handles turn empty when their object is destroyed, so they can still be asked after
        // Unload, when a plain pointer could dangle.
        engine::Ref<engine::AssetBundle> bundleRef(bundle);
        engine::Ref<engine::Object> asset(bundle->LoadAsset("a.txt"));
        bundle->Unload(all);
        EXPECT_FALSE(bundleRef);
        // The bundle goes in both rounds; its asset goes only with Unload(true).
        EXPECT_EQ(static_cast<bool>(asset), !all);
    }
    // Unused: nothing holds a handle to it any longer.
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(testsupport::TextBundle("b.txt", "B"));
    bundle->LoadAsset("b.txt");
    // This is the object already loaded above, now held, so the sweep has to pass it over. The one
    // it does collect is a.txt, left behind by the Unload(false) round.
    engine::Ref<engine::Object> held(bundle->LoadAsset("b.txt"));
    EXPECT_EQ(engine::Assets::UnloadUnusedAssets(), 1) << "only the first test's orphan goes";
    EXPECT_TRUE(held);
    held.reset();
    bundle->Unload(false);
    // With the handle empty and the bundle gone, the asset is an orphan and is collected.
    EXPECT_EQ(engine::Assets::UnloadUnusedAssets(), 1);
    EXPECT_EQ(engine::Assets::LoadedAssetCount(), 0);
}

TEST_F(BundleFormat, PaddingPastTheBodyIsIgnored) {
    Bytes b = testsupport::TextBundle("a.txt", "A");
    // The body length in the header is unchanged, so the seven added bytes lie outside both the
    // body and its checksum.
    b.resize(b.size() + 7, 0);
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(b);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("a.txt")->text(), "A");
}

TEST_F(BundleFormat, ManifestsWithCyclesOrUnlistedDependenciesAreRefused) {
    struct Case {
        const char* name;
        const char* json;
        const char* reason;
    } cases[] = {
        {"cycle", R"({"bundles":[{"name":"a","dependencies":["b"]},{"name":"b","dependencies":["c"]},{"name":"c","dependencies":["a"]}]})", "cycle"},
        {"self", R"({"bundles":[{"name":"a","dependencies":["a"]}]})", "cycle"},
        {"unlisted", R"({"bundles":[{"name":"a","dependencies":["x"]}]})", "does not list"},
        {"twice", R"({"bundles":[{"name":"a"},{"name":"A"}]})", "twice"},
        {"shape", R"({"bundles":{"a":1}})", "list"},
    };
    // A cycle counts at any length, down to a bundle that names itself, and "a" and "A" clash
    // because letter case is ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_EQ(engine::AssetBundleManifest::Parse(ToBytes(c.json), &why), nullptr);
        // Only a fragment of the message is compared, which ties each case to its own check and
        // not merely to some refusal.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// Every prefix of a good bundle, and single bytes changed everywhere: each is refused or, where the
// damage sits inside an asset's data behind a resealed checksum, loads or refuses that asset.
TEST_F(BundleFormat, TruncatedAndCorruptedBundlesAreRefusedNeverOverRead) {
    testsupport::ConsoleCapture quiet;
    const Bytes good = engine::bundle::Write(EveryKind());
    int refused = 0;
    for (std::size_t length = 0; length < good.size(); ++length) {
        // Each prefix is copied into a buffer of its own size, so a read past its end leaves the
        // allocation, where ASan reports it. A view into the good bundle would hide that.
        Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        std::string why;
        EXPECT_FALSE(engine::bundle::Parse(cut, &why)) << "length " << length;
        EXPECT_FALSE(why.empty());
        ++refused;
    }
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Without resealing, the change must be caught. With it, the damage reaches the table
        // checks and the decoders, and either outcome is allowed.
        for (bool reseal : {false, true}) {
            Bytes bad = good;
            // XOR with a non-zero value changes the byte whatever it held. A change in bytes 24 to
            // 27, the checksum itself, is undone by resealing, so those rounds load a good bundle.
            bad[at] ^= 0xA5;
            if (reseal) Reseal(bad);
            std::string why;
            engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bad, &why);
            if (!bundle) {
                EXPECT_FALSE(why.empty());
                ++refused;
                continue;
            }
            EXPECT_TRUE(reseal) << "a changed byte at " << at << " got past the checksum";
            bundle->LoadAllAssets();  // decoders meet the damage
            // Frees the assets too, so they do not pile up over two rounds for every byte.
            bundle->Unload(true);
        }
    }
    // The prefixes alone account for good.size() refusals, so the strict comparison needs at least
    // one more from the changed bytes.
    EXPECT_GT(refused, static_cast<int>(good.size()));
}

TEST_F(BundleFormat, HeadersAndTablesThatLieAreRefused) {
    const Bytes good = engine::bundle::Write({{"a.txt", AssetKind::Text, ToBytes("AAAA")}, {"b.txt", AssetKind::Text, ToBytes("BB")}});
    // The header takes 32 bytes. An entry has 20 fixed bytes (offset at 0, length at 8, name
    // length at 16, kind at 18) followed by its name, and "a.txt" adds 5, so the second entry
    // starts at 57.
    const std::size_t entry0 = 32, entry1 = 32 + 20 + 5;
    // Each case overwrites size bytes at one place. The wrapping length is 2^64 - 4: added to an
    // offset it overflows to a small number, so a plain sum would look as if it fitted. Offset 40
    // lies within the first entry, and writing 'a' over the first letter of b.txt makes a second
    // a.txt.
    struct Case {
        const char* name;
        std::size_t at;
        std::uint64_t value;
        int size;
        const char* reason;
    } cases[] = {
        {"magic", 0, 0x58, 1, "signature"},
        {"version", 8, 2, 2, "version"},
        {"header size", 10, 64, 2, "header"},
        {"count beyond the body", 12, 0xFFFFFFFF, 4, "asset count"},
        {"body beyond the file", 16, good.size() + 1, 8, "body length"},
        {"body shorter than a header", 16, 31, 8, "body length"},
        {"offset beyond the body", entry0, 1ull << 40, 8, "outside"},
        {"length wraps around", entry0 + 8, ~0ull - 3, 8, "outside"},
        {"offset inside the table", entry1, 40, 8, "outside"},
        {"name longer than the table", entry0 + 16, 5000, 2, "name length"},
        {"empty name", entry0 + 16, 0, 2, "name length"},
        {"unknown kind", entry0 + 18, 77, 1, "kind"},
        {"duplicate name", entry1 + 20, 'a', 1, "twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        Put(bad, c.at, c.value, c.size);
        // Without a new checksum the table cases could be refused for the checksum and never reach
        // the check they name. In the two body length cases Reseal leaves the old checksum in
        // place, and the length must still be the reason given.
        Reseal(bad);
        std::string why;
        EXPECT_FALSE(engine::bundle::Parse(bad, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST_F(BundleFormat, DamagedAssetDataIsAWarningAndANullAsset) {
    Bytes badPng = Png(4, 4, 0x01020304);
    // Half the file keeps a valid PNG beginning, so the decoder gets started before the data runs
    // out.
    badPng.resize(badPng.size() / 2);
    // The nested brackets balance, so that prefab is well-formed JSON and has to be refused for
    // its shape or depth. The WAVE data claims a RIFF size of 2147483647 in a file of 16 bytes.
    struct Case {
        const char* name;
        AssetKind kind;
        Bytes data;
    } cases[] = {
        {"x.png", AssetKind::Texture, badPng},
        {"y.png", AssetKind::Sprite, ToBytes("not a png")},
        {"z.prefab", AssetKind::Prefab, ToBytes(std::string(5000, '[') + std::string(5000, ']'))},
        {"w.prefab", AssetKind::Prefab, ToBytes(R"({"name": 5})")},
        {"v.wav", AssetKind::AudioClip, ToBytes("RIFF\xff\xff\xff\x7fWAVEfmt ")},
        {"AssetBundleManifest", AssetKind::Manifest, ToBytes("{")},
        {"u.shadervariants", AssetKind::ShaderVariants, ToBytes(R"({"shaders":[1]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so that a warning from an earlier one cannot satisfy the
        // check.
        testsupport::ConsoleCapture console;
        engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(engine::bundle::Write({{c.name, c.kind, c.data}}));
        // Opening does not decode the assets, so the bundle itself is good and the damage shows
        // only in LoadAsset.
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->LoadAsset(c.name), nullptr);
        EXPECT_TRUE(console.Contains("does not load"));
        bundle->Unload(true);
    }
}

TEST_F(BundleFormat, PackagePathsReadTheBuiltInFolderAndNothingOutsideIt) {
    testsupport::Put(appFolder_ / "StreamingAssets/dir/a.bundle", testsupport::TextBundle("a.bundle", "A"));
    WriteAppFile("secret.txt", "S");
    const std::string package = engine::Application::dataPath() + "!assets/";
    // Shows first that the path form works, so the refusals below are due to the names.
    EXPECT_NE(engine::AssetBundle::LoadFromFile(package + "dir/a.bundle"), nullptr);
    // The last name would reach an existing file if the doubled slash were simply collapsed, but
    // it is refused like the climbing, absolute and empty ones.
    for (const char* name : {"../secret.txt", "dir/../../secret.txt", "/etc/passwd", "", "dir//a.bundle"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine::ReadPackagedFile(name));
        std::string why;
        EXPECT_EQ(engine::AssetBundle::LoadFromFile(package + name, &why), nullptr);
    }
}

}  // namespace
