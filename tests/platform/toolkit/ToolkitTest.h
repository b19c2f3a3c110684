#pragma once
// A fresh engine per test, with the toolkit's process-wide state put back to how a process starts:
// sound on, nothing played, no registered fonts, no model sink, the ordinary click dispatch, no
// camera callbacks.
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "support/EngineFixture.h"

namespace toolkit_test {

class ToolkitTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new active object under parent (a root when null).
    static engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr);
    static engine::GameObject& Make(const std::string& name, engine::GameObject& parent) { return Make(name, &parent); }

private:
    static void ResetToolkitState();
};

}  // namespace toolkit_test
