#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BindingTestTypes.h"
#include "platform/lua/State.h"

class LuaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before the state: it binds the types registered when it opens.
        bindtest::RegisterBindingTestTypes();
        state = std::make_unique<lua::State>();
    }
    void TearDown() override {
        state.reset();
        bindtest::World::Units().clear();
    }
    std::vector<engine::Variant> Run(const std::string& code) { return state->DoString(code); }
    // The first result of a chunk.
    engine::Variant Eval(const std::string& code) {
        auto r = Run(code);
        return r.empty() ? engine::Variant() : r.front();
    }
    // The error text of a chunk that must fail.
    std::string ErrorOf(const std::string& code) {
        try {
            Run(code);
        } catch (const engine::ScriptError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no script error from: " << code;
        return "";
    }
    std::unique_ptr<lua::State> state;
};
