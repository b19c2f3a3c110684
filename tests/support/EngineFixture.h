#pragma once
// A fresh engine per test: an empty scene on the virtual clock, with an app folder and a data folder
// of its own under a temporary directory (removed afterwards).
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace testsupport {

// Frames on the virtual clock, with real pauses for worker threads, until cond holds or `seconds` of
// real time have passed.
inline bool StepUntil(const std::function<bool()>& cond, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::Engine::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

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
