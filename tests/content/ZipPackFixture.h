/*
 * Builds zip packs on disk, serves them over loopback and records what the pack flow shows.
 * MakePack yields an archive's bytes, Publish writes bytes beside a matching fingerprint, and
 * Serve must run before Log, because nginx_ is null until then. The flow's boxes queue in
 * RecordingUi until the test calls Confirm. The screens it creates write into one ScreenRecord
 * held by the UI, so the numbers can still be read after a screen is destroyed.
 */
#pragma once
// The pack flows against a real nginx: packs made with the zip tool and their fingerprint files in
// the served "android/" folder, a UI side that records the flow's boxes (confirmed by the test)
// and a download screen stand-in that records what it was shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <random>

#include "content/ServedFixture.h"
#include "content/ZipPackFlow.h"
#include "content/ZipPackUi.h"
#include "core/FileUtils.h"
#include "core/ScriptHost.h"
#include "core/TestPorts.h"
#include "core/Util.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/host/Activity.h"
#include "support/Peers.h"

namespace zippacktest {

using namespace updatetest;
namespace fw = Com::Vossa::Framework;

// The same n and seed give the same bytes on every platform, since the standard fixes the output
// of mt19937. Each byte is the low 8 bits of one draw.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

// Single quotes keep spaces and dollar signs in a path literal when the shell reads the command in
// MakePack.
inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// What the download screen was shown; outlives the screen.
struct ScreenRecord {
    std::vector<bool> plays;
    std::vector<fw::Manager::ZipPackFlow::ViewNumbers> downloads;
    std::vector<std::pair<float, int>> unpacks;
    // Counts DestroyManual calls only; a screen that goes away with the engine's reset does not
    // raise it.
    int destroyed = 0;
};

// A component, so that CreateUpdateZipPanel can attach it to a game object and return it, and at
// the same time the screen interface whose calls it records.
class RecordingScreen : public engine::Component, public fw::IZipScreen {
public:
    void Play(bool old) override { record->plays.push_back(old); }
    void refreshDownloadUpdateView(float p, std::int64_t kb, float mbps) override { record->downloads.push_back({p, kb, mbps}); }
    void refreshUpdateView(float p, int type) override { record->unpacks.emplace_back(p, type); }
    void DestroyManual() override {
        ++record->destroyed;
        engine::Destroy(gameObject());
    }
    // Not owned. It is null until CreateUpdateZipPanel sets it, which must happen before the first
    // call on the screen.
    ScreenRecord* record = nullptr;
};

// Boxes wait in order until the test confirms them.
class RecordingUi final : public coretest::PortSide<fw::IZipPackUi> {
public:
    bool ShowOkBox(const std::string& content, std::function<void()> onConfirm) override {
        shown.push_back(content);
        pending.emplace_back(content, std::move(onConfirm));
        return true;
    }
    // Drops the waiting boxes without running their callbacks; `shown` keeps their texts.
    void DestroyAllMsgBox() override { pending.clear(); }
    engine::Component* CreateUpdateZipPanel() override {
        // With makeScreen off the flow gets null, as if no panel could be made, and `screens` does
        // not rise.
        if (!makeScreen) return nullptr;
        auto* screen = engine::GameObject::Create("ZipSceneCtrl").AddComponent<RecordingScreen>();
        screen->record = &screen_;
        ++screens;
        return screen;
    }
    // Confirms the oldest box; its text.
    std::string Confirm() {
        // The box is moved out and popped before its callback runs, so the callback may show a new
        // box or clear them all without destroying the function being executed. `pending` must not
        // be empty.
        auto [text, cb] = std::move(pending.front());
        pending.pop_front();
        if (cb) cb();
        return text;
    }

    std::vector<std::string> shown;
    std::deque<std::pair<std::string, std::function<void()>>> pending;
    bool makeScreen = true;
    int screens = 0;
    // Shared by all screens of this UI: two screens, each closed by DestroyManual, leave destroyed
    // at 2.
    ScreenRecord screen_;
};

// The texts the flows read from the scripts' table.
inline constexpr const char* kTexts =
    "GlobalString = {update_unzip_fail='unzip failed', update_unzip_network_fail='network failed',"
    " update_unzip_memory_out='no room', update_unzip_fail_redownload='download again',"
    " game_title='Game', zip_notice_success='done', zip_notice_fail='failed', zip_desc='downloading',"
    " update_zip_change='the pack changed'}";

class ZipPackTest : public UpdateTest {
protected:
    void SetUp() override {
        // The skip returns before the base SetUp, leaving serverRoot_ empty, and TearDown reads
        // that as nothing to undo.
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
        UpdateTest::SetUp();
        serverRoot_ = root_ / "server";
        fs::create_directories(serverRoot_ / "android");
        host_ = &MakeScene();
        host_->Scripts()->DoString(kTexts);
        ui_ = std::make_unique<RecordingUi>();
    }
    void TearDown() override {
        if (serverRoot_.empty()) return;
        // The server stops last, after the base TearDown has reset the update manager.
        ui_.reset();
        UpdateTest::TearDown();
        nginx_.reset();
    }

    // Zips the files (path -> bytes) with the zip tool into the served pack `name`; its bytes.
    std::string MakePack(const std::string& name, const std::map<std::string, std::string>& files, const std::string& zipFlags = "-0") {
        const fs::path src = root_ / ("src-" + name);
        fs::remove_all(src);
        for (const auto& [path, bytes] : files) WriteFile(src / path, bytes);
        const fs::path zip = serverRoot_ / "android" / name;
        // The zip tool adds to an archive that already exists, so an old pack of this name would
        // leave its entries in the new one.
        fs::remove(zip);
        // Changing into the source folder makes the entry names relative to it. The default -0
        // stores without compressing, so the pack's size follows the files' sizes. `files` must
        // not be empty, or the folder is never made and cd fails.
        const std::string cmd = "cd " + Quote(src) + " && zip -q -r " + zipFlags + " " + Quote(zip) + " .";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadFile(zip);
    }
    // The fingerprint file's text for these pack bytes.
    std::string FingerprintOf(const std::string& bytes) {
        const fs::path tmp = root_ / "fingerprint.bin";
        WriteFile(tmp, bytes);
        // The form is verification string, comma, size in bytes: a pack of 5 bytes ends in ",5".
        // The bytes go through a file because the checksum helper takes a path.
        return fw::Utils::FileUtils::CalVerificationStr3(tmp.string()) + "," + std::to_string(bytes.size());
    }
    void Publish(const std::string& zipName, const std::string& md5Name, const std::string& bytes) {
        WriteFile(serverRoot_ / "android" / zipName, bytes);
        WriteFile(serverRoot_ / "android" / md5Name, FingerprintOf(bytes));
    }
    void Serve(const std::string& directives = {}) {
        nginx_.reset();
        nginx_ = std::make_unique<NginxServer>(NginxServer::Options{serverRoot_, directives});
    }
    std::vector<NginxServer::Access> Log() const { return nginx_->SettledAccessLog(); }
    // In log order, so a full download followed by a resumed one reads {200, 206}.
    static std::vector<int> Statuses(const std::vector<NginxServer::Access>& log, const std::string& uri) {
        std::vector<int> out;
        for (const auto& a : log)
            if (a.uri == uri) out.push_back(a.status);
        return out;
    }

    fs::path ZipFolder() const { return fs::path(fw::Manager::ZipPackFlow::zipFilePath()); }
    // Flag and SetFlag pass the same `false`, so both address the same stored value.
    static int Flag(const char* key) { return fw::Utils::Util::GetInt(key, false, -1); }
    static void SetFlag(const char* key, int v) { fw::Utils::Util::SetInt(key, v, false); }
    std::vector<std::string> AnalyticsResults(const std::string& event) const {
        std::vector<std::string> out;
        for (const auto& c : host::Activity::Current().CallsOf("firebaseLogEvent"))
            if (c.args.size() == 3 && c.args[0].AsString() == event) out.push_back(c.args[2].AsString());
        return out;
    }
    void SetFreeStorage(std::int64_t bytes) {
        // Starts from a copy of the current configuration, so only the free space changes.
        host::DeviceConfig config = host::Activity::Current().config();
        config.availableInternalSpace = bytes;
        host::Activity::Current().Reset(config);
    }

    fs::path serverRoot_;
    std::unique_ptr<NginxServer> nginx_;
    // Owned by the scene, not by the fixture; it is valid until TearDown resets the engine.
    coretest::TestGameHost* host_ = nullptr;
    std::unique_ptr<RecordingUi> ui_;
};

}  // namespace zippacktest
