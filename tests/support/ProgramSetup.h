#pragma once
// A test program's one-time set-up (type registration, start-up hooks), run before its first test as
// a program's main runs it first. Each room's tests/<room>/ProgramSetup.cpp adds one.
#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace testsupport {

inline ::testing::Environment* AddProgramSetup(std::function<void()> setUp) {
    class Setup : public ::testing::Environment {
    public:
        explicit Setup(std::function<void()> f) : f_(std::move(f)) {}
        void SetUp() override { f_(); }

    private:
        std::function<void()> f_;
    };
    // gtest's main owns the program; a global environment is how a test program adds to its start.
    return ::testing::AddGlobalTestEnvironment(new Setup(std::move(setUp)));
}

}  // namespace testsupport
