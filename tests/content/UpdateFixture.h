#pragma once
// What the hot-update suites share: a scene with the game manager's stand-in pumping the update
// every frame (content/ContentPorts.h), a data folder that stays the same for the whole process
// (the temporary folder is fixed at first use, as on a device), content trees published with the
// bundle tool, and a recorder for the scripts' callback.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/ContentPorts.h"
#include "content/UpdateManager.h"
#include "core/Debugger.h"
#include "core/MD5Helper.h"
#include "core/TestPorts.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/host/Activity.h"
#include "support/EngineFixture.h"
#include "support/Files.h"
#include "support/Peers.h"

namespace updatetest {

namespace fs = std::filesystem;
using Com::Vossa::Framework::Manager::UpdateManager;
using testsupport::RunProgram;

inline std::string Md5(std::string_view bytes) { return Com::Vossa::Framework::Utils::MD5Helper::GetMd5Hash(bytes); }

inline std::string ReadFile(const fs::path& path) { return testsupport::Slurp(path); }
inline void WriteFile(const fs::path& path, std::string_view bytes) { testsupport::Put(path, bytes); }

inline std::string Bundletool() { return std::string(VOSSA_BINARY_DIR) + "/bin/bundletool"; }

// A folder of content with the hot update's file list and signature, as the content build
// publishes it: `bundletool app APP --out ROOT` for an app's built-in folder, `bundletool update`
// (of an app folder without sources of its own) for a content server's tree.
class ContentTree {
public:
    explicit ContentTree(fs::path root, fs::path app = {}) : root_(std::move(root)), app_(std::move(app)) { fs::create_directories(root_); }

    const fs::path& root() const { return root_; }
    void Put(const std::string& rel, std::string_view bytes) const { WriteFile(root_ / rel, bytes); }
    void Remove(const std::string& rel) const { fs::remove(root_ / rel); }
    std::string Get(const std::string& rel) const { return ReadFile(root_ / rel); }

    // Writes "filelist" (with PATH=FLAG flags) and "filesign" (the list's MD5, or `sign`).
    void Publish(const std::vector<std::string>& flags = {}, const std::string& sign = {}) const {
        const fs::path source = app_.empty() ? fs::path(root_.string() + ".source") : app_;
        fs::create_directories(source);
        std::vector<std::string> args = {Bundletool(), "update", source.string(), root_.string()};
        if (!app_.empty()) args = {Bundletool(), "app", app_.string(), "--out", root_.string()};
        for (const auto& flag : flags) args.insert(args.end(), {"--flag", flag});
        if (!sign.empty()) args.insert(args.end(), {"--sign", sign});
        ASSERT_EQ(RunProgram(args), 0) << "bundletool " << args[1];
    }
    // Writes a file list bundle with exactly this JSON text (for lists the tool would not write).
    void PublishRawList(const std::string& json, const std::string& sign) const {
        auto list = engine::bundle::Write({{"filelist", engine::AssetKind::Text, std::vector<std::uint8_t>(json.begin(), json.end())}});
        WriteFile(root_ / "filelist", std::string(list.begin(), list.end()));
        auto s = engine::bundle::Write({{"filesign", engine::AssetKind::Text, std::vector<std::uint8_t>(sign.begin(), sign.end())}});
        WriteFile(root_ / "filesign", std::string(s.begin(), s.end()));
    }
    // path -> md5 of every content file (the list and signature left out).
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root_)) {
            if (!e.is_regular_file()) continue;
            const std::string rel = e.path().lexically_relative(root_).generic_string();
            if (rel == "filelist" || rel == "filesign") continue;
            out[rel] = Md5(ReadFile(e.path()));
        }
        return out;
    }

private:
    fs::path root_;
    fs::path app_;
};

struct Report {
    int code;
    float size;
    float speed;
};

// The scripts' callback: every report in order.
class Recorder {
public:
    UpdateManager::CallbackIntFloat Callback() {
        return [this](int code, float size, float speed) { reports.push_back({code, size, speed}); };
    }
    // A check's one answer, or a hot update's final code (100 or negative).
    bool HasFinal() const {
        for (const auto& r : reports)
            if (r.code >= 100 || r.code < 0) return true;
        return false;
    }
    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const auto& r : reports) out.push_back(r.code);
        return out;
    }
    std::vector<Report> reports;
};

// The data folder of this test process: emptied before every test, removed at exit.
inline const fs::path& ProcessDataFolder() {
    struct Folder {
        Folder() : path(testsupport::MakeTempFolder("update-data")) {
            if (path.empty()) throw std::runtime_error("no temporary folder");
        }
        ~Folder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
        fs::path path;
    };
    static const Folder folder;
    return folder.path;
}

class UpdateTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The game manager's start-up lines are noise here; VOSSA_TEST_ECHO=1 shows them.
        engine::Console::SetEcho(std::getenv("VOSSA_TEST_ECHO") != nullptr);
        dataFolder_ = ProcessDataFolder();
        ClearData();
        host::Activity::Current().Reset();
        ResetEngine();
        Manager().Reset();
    }
    void TearDown() override {
        Manager().Reset();
        engine::Engine::Reset();
        ::Debugger::SetGameManagerExists(false);
        ClearData();
        EngineTest::TearDown();
        engine::Console::SetEcho(true);
    }

    static UpdateManager& Manager() { return UpdateManager::Instance(); }

    void ClearData() const {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(ProcessDataFolder(), ec)) fs::remove_all(e.path(), ec);
    }

    // Between runs inside one test: the hot update's folders and the preferences go.
    void ClearUpdateData() const {
        std::error_code ec;
        fs::remove_all(dataFolder_ / "update", ec);
        fs::remove_all(dataFolder_ / "temp", ec);
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::Save();
    }

    // "GameManager" with the game manager's stand-in, its switches set before it wakes.
    coretest::TestGameHost& MakeScene(bool concurrent = true, bool hotUpdate = true) {
        return contenttest::AddGameHost(engine::GameObject::Create("GameManager"), [&](coretest::TestGameHost& gm) {
            gm.useConcurrentHotUpdate = concurrent;
            gm.hotUpdate = hotUpdate;
        });
    }

    // The app's built-in content: the files, their list and signature in StreamingAssets.
    ContentTree BuiltIn() const { return ContentTree(appFolder_ / "StreamingAssets", appFolder_); }

    fs::path UpdateFolder() const { return dataFolder_ / "update"; }
    fs::path TempUpdateFolder() const { return dataFolder_ / "temp" / "update"; }

    // Frames on the virtual clock until pred holds (at most `seconds` of real time).
    static bool StepUntil(const std::function<bool()>& pred, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Engine::Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void InitManager() {
        bool called = false;
        Manager().Init([&] { called = true; });
        ASSERT_TRUE(called) << "Init calls back before it returns";
    }

    // CheckUpdate to its answer.
    Report Check() {
        Recorder r;
        Manager().CheckUpdate(r.Callback());
        EXPECT_TRUE(StepUntil([&] { return !r.reports.empty(); }));
        EXPECT_EQ(r.reports.size(), 1u);
        return r.reports.empty() ? Report{-99, 0, 0} : r.reports.front();
    }

    // BeginHotUpdate to its final code; every report.
    std::vector<Report> Download(double seconds = 60) {
        Recorder r;
        Manager().BeginHotUpdate(r.Callback());
        EXPECT_TRUE(StepUntil([&] { return r.HasFinal(); }, seconds));
        return r.reports;
    }

    static nlohmann::json ReadJson(const fs::path& path) {
        auto doc = nlohmann::json::parse(ReadFile(path), nullptr, false);
        return doc.is_discarded() ? nlohmann::json() : doc;
    }

    contenttest::ContentSide content_;
};

}  // namespace updatetest
