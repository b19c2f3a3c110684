// Enciphered bundles: the trailer read with its bounds, and what the loader makes of each form.
#include "content/ContentFixture.h"
#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "platform/engine/Resources.h"
#include "support/ConsoleCapture.h"

namespace {

using Com::Vossa::Framework::Manager::EncryptedBundleTrailer;
namespace Settings = Com::Vossa::Framework::Manager::ContentSettings;
using Status = EncryptedBundleTrailer::Status;
using testsupport::Bytes;

// Checks the trailer that marks an enciphered bundle, first by reading raw bytes and then by
// loading whole bundles. The reader tests build files with Append and compare status, stored name
// and payload length. The loader tests put each form of a bundle on disk and look at whether its
// text opens and what is logged. Marker() gives the end marker alone, the base for files that are
// cut short or announce a false length.
Bytes Marker() { return Bytes(std::begin(EncryptedBundleTrailer::kEndMarker), std::end(EncryptedBundleTrailer::kEndMarker)); }

// Takes the payload by value, so Append extends a copy and the caller's bytes stay as they were.
Bytes WithTrailer(Bytes payload, const std::string& name) {
    EncryptedBundleTrailer::Append(payload, name, Settings::kTrailerNameXor);
    return payload;
}

TEST(Trailer, ReadsOnlyWithinTheFile) {
    Bytes lyingLength = Marker();
    // The byte just before the marker is the name's length. Here it says 200 with only two bytes
    // in front of it, so the reader must stop at TooShort and not reach before the start of the
    // file.
    lyingLength.insert(lyingLength.begin(), {0x01, 0x02, 200});  // announces a 200-byte name in 3 bytes
    struct Case {
        const char* name;
        Bytes file;
        Status status;
        std::string stored;
        // The length without the trailer. It is reported for a wrong name too (16 of the 7-filled
        // bytes), while Plain and TooShort give 0.
        std::size_t payload;
    } cases[] = {
        {"right name", WithTrailer(Bytes(16, 7), "init.lua.bytes"), Status::Enciphered, "init.lua.bytes", 16},
        {"wrong name", WithTrailer(Bytes(16, 7), "main.lua.bytes"), Status::WrongName, "main.lua.bytes", 16},
        {"other case", WithTrailer(Bytes(8, 7), "Init.lua.bytes"), Status::WrongName, "Init.lua.bytes", 8},
        {"no marker", Bytes(40, 7), Status::Plain, "", 0},
        {"empty file", Bytes{}, Status::Plain, "", 0},
        {"shorter than a marker", Bytes(5, 0xFE), Status::Plain, "", 0},
        {"marker alone", Marker(), Status::TooShort, "", 0},
        {"name longer than the file", lyingLength, Status::TooShort, "", 0},
        {"empty payload", WithTrailer({}, "init.lua.bytes"), Status::Enciphered, "init.lua.bytes", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected name is the same for each row, and the comparison heeds case: a stored
        // Init.lua.bytes counts as WrongName.
        const auto r = EncryptedBundleTrailer::Read(c.file, "init.lua.bytes", Settings::kTrailerNameXor);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.storedName, c.stored);
        EXPECT_EQ(r.payloadLength, c.payload);
    }
}

// What the loader does with each form of a script bundle's file.
TEST_F(ContentTest, ScriptBundlesOpenInEveryFormTheLoaderAccepts) {
    const Bytes plain = testsupport::TextBundle("init.lua.bytes", "print(1)");
    Bytes truncated = testsupport::Encipher(plain, "lua/sys/init.lua.bytes");
    truncated.erase(truncated.begin(), truncated.end() - 12);  // the marker and a bit: the name does not fit
    // The card_h row ends in the right file name, so it turns on the key and not on the name.
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
        const char* logged;
    } cases[] = {
        {"enciphered for its path", testsupport::Encipher(plain, "lua/sys/init.lua.bytes"), true, nullptr},
        {"plain, no marker", plain, true, nullptr},
        {"enciphered for another name", testsupport::Encipher(plain, "lua/sys/start.lua.bytes"), false, "Loading Asset Bundle Error"},
        {"enciphered under the general key", testsupport::Encipher(plain, "ui/card_h/init.lua.bytes"), false, "Loading Asset Bundle Error"},
        {"shorter than its trailer", truncated, false, "too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one path. Without a fresh engine and a forgotten manager, a bundle
        // loaded in one round could answer for the next round's file.
        ResetEngine();
        bundles_ = nullptr;
        testsupport::Put(Streaming() / "lua/sys/init.lua.bytes", c.file);
        testsupport::ConsoleCapture console;
        auto* text = dynamic_cast<engine::TextAsset*>(Bundles().LoadAsset("lua/sys/init.lua.bytes"));
        EXPECT_EQ(text != nullptr, c.opens);
        if (text) {
            EXPECT_EQ(text->text(), "print(1)");
        }
        if (c.logged) {
            EXPECT_TRUE(console.Contains(c.logged));
        }
    }
}

// A path with card_h in it is deciphered with the general key, the one that fails for a script
// bundle above.
TEST_F(ContentTest, CardBundlesUseTheGeneralKey) {
    const Bytes plain = testsupport::TextBundle("hero.png", "card");
    testsupport::Put(Streaming() / "i6/card_h/hero.png", testsupport::Encipher(plain, "i6/card_h/hero.png"));
    WriteManifest({{"i6/card_h/hero.png", {}}});
    auto* text = dynamic_cast<engine::TextAsset*>(Bundles().LoadAsset("i6/card_h/hero.png"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "card");
}

}  // namespace
