#include "EngineFixture.h"

#include <cstdlib>
#include <fstream>

#include "app/Ports.h"

namespace testsupport {

void EngineTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vossa-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    appFolder_ = root_ / "app";
    dataFolder_ = root_ / "data";
    std::filesystem::create_directories(appFolder_);
    std::filesystem::create_directories(dataFolder_);
    Com::Vossa::Framework::App::InstallPorts();
    ResetEngine();
}

void EngineTest::TearDown() {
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
    const auto path = appFolder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace testsupport
