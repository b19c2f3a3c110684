/*
 * Resets the toolkit's process-wide state around each test, once after the engine is set up and
 * once before it is torn down. The second reset drops callbacks, sinks and dispatchers that refer
 * to a test's locals or fixture members before those go away. A derived fixture has to register
 * its own hooks after the base SetUp.
 */
#include "ToolkitTest.h"

#include "platform/toolkit/UIButton.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UITools.h"

namespace toolkit_test {

using toolkit::UICamera;

void ToolkitTest::ResetToolkitState() {
    toolkit::UITools::soundIsEnable = true;
    toolkit::UISoundPlayer::Instance().Clear();
    toolkit::UITools::ClearDynamicFont();
    UICamera::SetModelTouchSink(nullptr);
    toolkit::UIButton::SetClickDispatcher(nullptr);
    UICamera::onPress.Clear();
    UICamera::onSelect.Clear();
    UICamera::onClick.Clear();
    UICamera::onDoubleClick.Clear();
    UICamera::onDragStart.Clear();
    UICamera::onDrag.Clear();
    UICamera::onDragEnd.Clear();
    UICamera::onDragOver.Clear();
    UICamera::onDragOut.Clear();
    UICamera::onDrop.Clear();
}

void ToolkitTest::SetUp() {
    EngineTest::SetUp();
    ResetToolkitState();
}

void ToolkitTest::TearDown() {
    ResetToolkitState();
    EngineTest::TearDown();
}

engine::GameObject& ToolkitTest::Make(const std::string& name, engine::GameObject* parent) { return engine::GameObject::Create(name, parent); }

}  // namespace toolkit_test
