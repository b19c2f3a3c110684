/*
 * Logs what lies under a held touch by polling the UI camera each frame, with touchTime spacing
 * the lines out.
 */
#include "ui/TestBlocker.h"

#include <exception>
#include <string>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"

using Com::Vossa::Framework::GameHost;

namespace {
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.name();
    // Walks up to the root, putting each parent in front: a button in Panel under Root gives
    // Root/Panel/button.
    for (const engine::GameObject* p = go.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}
}  // namespace

void TestBlocker::Start() {
    GameHost::Get().SetForceLog(true);
}

void TestBlocker::Update() {
    try {
        const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
        // The far negative start value of touchTime lets the first touch through at once.
        if (!toolkit::UICamera::isPressed() || now - touchTime < 1.0f) return;
        // Stamped before the hit test, so a touch over nothing also uses up its second.
        touchTime = now;
        if (engine::GameObject* hit = toolkit::UICamera::hoveredObject()) Debugger::Log(PathOf(*hit));
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void TestBlocker::Bind(engine::TypeBuilder<TestBlocker>& b) { b.Hidden().Base<engine::Component>().AsComponent(); }
