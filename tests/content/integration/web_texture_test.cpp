// LoadOrDownloadTexture against a loopback image server: one cache file per URL, served from the
// cache afterwards, written whole, a damaged cache file replaced by a fresh download, and local
// files and oversized bodies refused.
#include <signal.h>

#include <filesystem>
#include <functional>

#include "content/BundleUtils.h"
#include "content/ContentFixture.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Time.h"
#include "support/ConsoleCapture.h"
#include "support/Peers.h"

namespace {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Utils::BundleUtils;

// /usr/bin/python3 tests/fixtures/content/image_peer.py FOLDER, through the shared launcher.
class ImagePeer {
public:
    // Starting the peer and learning its port are one step: the constructor launches the script on
    // the folder, then takes the port the script itself reports, so no port number is fixed in the
    // tests.
    explicit ImagePeer(const fs::path& folder)
        : process_({testsupport::Python(), testsupport::FixturePath("content/image_peer.py"), folder.string()},
                   testsupport::PeerProcess::Options{.stopSignal = SIGTERM}),
          port_(process_.ReadPort()) {}
    // Ends the server before the object goes out of scope, for a test that goes on without it.
    void Stop() { process_.Stop(); }
    int port() const { return port_; }

private:
    // Must stay declared above port_: members are initialised in declaration order, and port_ is
    // read from the running process.
    testsupport::PeerProcess process_;
    int port_ = 0;
};

class WebTexture : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        serve_ = root_ / "served";
        // Two of the images share the name face.png but differ in folder and colour, so a cache
        // keyed by file name alone would hand back the wrong one. The third has a space in its
        // name, which the load has to cope with in a URL.
        for (const auto& [file, colour] : std::vector<std::pair<std::string, std::uint32_t>>{
                 {"a/face.png", 0xFF0000FF}, {"b/face.png", 0x00FF00FF}, {"with space.png", 0x0000FFFF}}) {
            engine::Texture2D t(3, 3);
            // Fills the 3x3 image row by row: i = 5 gives x = 2, y = 1.
            for (int i = 0; i < 9; ++i) t.SetPixel(i % 3, i / 3, colour);
            testsupport::Put(serve_ / file, t.EncodeToPNG());
        }
        WriteBundle("common/shaders/shaderlist.txt.bytes", "{}");
    }

    // Starts the load and runs frames until it answered (at most 10 s of real time).
    engine::Texture2D* Load(const std::string& url) {
        bool answered = false;
        engine::Texture2D* got = nullptr;
        Resources().LoadOrDownloadTexture(url, [&](engine::Texture2D* t) {
            answered = true;
            got = t;
        });
        for (int i = 0; i < 2000 && !answered; ++i) {
            engine::Engine::Step();
            usleep(5000);
        }
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
        // It also tells a timeout from a null answer, as both return nullptr.
        EXPECT_TRUE(answered) << url;
        return got;
    }

    fs::path serve_;
};

TEST_F(WebTexture, EachUrlHasItsOwnCacheFileServedFromThenOn) {
    ImagePeer peer(serve_);
    ASSERT_GT(peer.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.port()) + "/";
    engine::Texture2D* a = Load(base + "a/face.png");
    engine::Texture2D* b = Load(base + "b/face.png");
    engine::Texture2D* spaced = Load(base + "with space.png");
    ASSERT_TRUE(a && b && spaced);
    EXPECT_EQ(a->GetPixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(b->GetPixel(1, 1), 0x00FF00FFu) << "same file name, other URL: another image";
    EXPECT_EQ(spaced->GetPixel(0, 0), 0x0000FFFFu);
    // The folder is listed only after all three loads have answered, so a temporary file left
    // behind by any of them would raise the count above 3.
    const fs::path cache = BundleUtils::UpdateCachePath();
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files.size(), 3u) << "one file each, no temporary left";
    EXPECT_TRUE(fs::exists(ResManager::CacheFileOf(base + "b/face.png")));

    // With the server stopped, the same URL can no longer be fetched, so the next image has to
    // come from what the first load stored.
    peer.Stop();
    engine::Texture2D* cached = Load(base + "b/face.png");
    ASSERT_NE(cached, nullptr) << "served from the cache with the server gone";
    EXPECT_EQ(cached->GetPixel(2, 2), 0x00FF00FFu);
}

TEST_F(WebTexture, ADamagedCacheFileIsReplacedAndFailuresAnswerNull) {
    ImagePeer peer(serve_);
    const std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/a/face.png";
    // No load has run in this test yet, so the folder is made here before the damaged file is put
    // in it.
    fs::create_directories(BundleUtils::UpdateCachePath());
    // Starts like a PNG but breaks off inside the signature, so the file exists yet cannot be
    // decoded.
    testsupport::Put(ResManager::CacheFileOf(url), testsupport::ToBytes("\x89PNG broken"));
    engine::Texture2D* fresh = Load(url);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_NE(engine::Texture2D::Decode(testsupport::SlurpBytes(ResManager::CacheFileOf(url))), nullptr) << "the cache holds the good image";

    testsupport::ConsoleCapture console;
    // The message is checked before the file URL is loaded, so it can only come from this missing
    // image.
    EXPECT_EQ(Load("http://127.0.0.1:" + std::to_string(peer.port()) + "/nothing.png"), nullptr);
    EXPECT_TRUE(console.Contains("WWW load file:"));
    EXPECT_EQ(Load("file:///etc/hostname"), nullptr) << "only http and https";
    EXPECT_FALSE(fs::exists(ResManager::CacheFileOf("file:///etc/hostname")));
}

// Fetches that would decode to a good image, refused by the load: a local file named by the
// script, and an image padded one byte past the 64 MiB body limit.
TEST_F(WebTexture, OnlyWebImagesWithinTheSizeLimitLoad) {
    Bytes padded = testsupport::SlurpBytes(serve_ / "a/face.png");
    // Zero bytes are appended after the image up to 67108865, one more than 64 MiB (67108864). The
    // assertion below proves that the padding does not spoil decoding, which leaves size as the
    // reason for the refusal.
    padded.resize((64u << 20) + 1, 0);
    ASSERT_NE(engine::Texture2D::Decode(padded), nullptr);
    testsupport::Put(serve_ / "padded.png", padded);
    ImagePeer peer(serve_);
    ASSERT_GT(peer.port(), 0);
    const std::string urls[] = {
        "file://" + (serve_ / "a/face.png").string(),
        "http://127.0.0.1:" + std::to_string(peer.port()) + "/padded.png",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        // A new capture for each URL, and the expected message includes the URL, so one refusal
        // cannot stand in for the other.
        testsupport::ConsoleCapture console;
        EXPECT_EQ(Load(url), nullptr);
        EXPECT_TRUE(console.Contains("WWW load file:" + url + " error:"));
        // A refused image must leave nothing under its cache name, or a later load could find it
        // there.
        EXPECT_FALSE(fs::exists(ResManager::CacheFileOf(url)));
    }
}

}  // namespace
