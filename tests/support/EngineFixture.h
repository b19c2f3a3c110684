#pragma once
// A fresh engine per test: an empty scene on the virtual clock, with an app folder and a data folder
// of its own under a temporary directory (removed afterwards).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace testsupport {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resets the engine again with these settings (app and data folders default to the test's own).
    void ResetEngine(engine::AppSettings settings = {});
    // Writes a file under the app folder, making its folders.
    void WriteAppFile(const std::string& relative, const std::string& content) const;

    std::filesystem::path root_;
    std::filesystem::path appFolder_;
    std::filesystem::path dataFolder_;
};

}  // namespace testsupport
