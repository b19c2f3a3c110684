#pragma once
// The UI room's fixture (ui/UiFixture.h) with the real game manager and the app's sides of the
// ports, which the app's set-up installed.
#include "app/GameManager.h"
#include "platform/engine/GameObject.h"
#include "ui/UiFixture.h"

namespace apptest {

class AppUiTest : public uitest::UiTest {
protected:
    void AddGameManager(engine::GameObject& go) override {
        go.SetActive(false);
        game_ = go.AddComponent<Com::Vossa::Framework::Manager::GameManager>();
        go.SetActive(true);
    }
    bool OnTestSides() const override { return false; }

    Com::Vossa::Framework::Manager::GameManager* game_ = nullptr;
};

}  // namespace apptest
