/*
 * Gives each test its own temporary app and data folders and resets the engine onto them.
 * ResetEngine fills in only the folders its settings leave empty, so a test can replace either
 * one.
 */
#include "EngineFixture.h"

#include "support/Files.h"

namespace testsupport {

void EngineTest::SetUp() {
    root_ = MakeTempFolder("test");
    ASSERT_FALSE(root_.empty());
    appFolder_ = root_ / "app";
    dataFolder_ = root_ / "data";
    std::filesystem::create_directories(appFolder_);
    std::filesystem::create_directories(dataFolder_);
    ResetEngine();
}

void EngineTest::TearDown() {
    // The engine lets go of the test's settings before their folders are deleted.
    engine::Engine::Reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void EngineTest::ResetEngine(engine::AppSettings settings) {
    if (settings.appFolder.empty()) settings.appFolder = appFolder_;
    if (settings.dataFolder.empty()) settings.dataFolder = dataFolder_;
    engine::Engine::Reset(std::move(settings));
}

void EngineTest::WriteAppFile(const std::string& relative, const std::string& content) const {
    Put(appFolder_ / relative, content);
}

}  // namespace testsupport
