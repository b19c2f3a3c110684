#pragma once
// The account UI over a fresh account client: its ports installed, SDKMain made and started, and
// helpers that act as a player would (press, type, pump frames) and read what is shown.
#include <string>
#include <vector>

#include "account/AccountFacade.h"
#include "account/AccountPages.h"
#include "account/AccountTest.h"
#include "account/AccountUI.h"
#include "account/Localize.h"
#include "platform/engine/GameObject.h"
#include "platform/uikit/Widgets.h"

namespace accounttest {

class AccountUiTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        Vossa::EngineSDK::InstallAccountUI();
        // Nothing answers there: what is sent fails later, after the test has looked.
        SetBases("https://127.0.0.1:9/");
        GameConfig::androidNativeHttp = false;
        Vossa::EngineSDK::SDK::isAutoLogin = true;
        Vossa::EngineSDK::RegisterPageByPhone::sendMsgCD = -std::numeric_limits<double>::infinity();
    }
    void TearDown() override {
        if (auto* sdk = Vossa::EngineSDK::SDK::Live()) sdk->DestroyPrefab();
        Vossa::EngineSDK::AccountFacade::Install(nullptr);
        AccountTest::TearDown();
    }

    // SDKMain, started as the in-house adapter starts it.
    Vossa::EngineSDK::SDK& StartUI() {
        Vossa::EngineSDK::SDK* sdk = Vossa::EngineSDK::SDK::Instance();
        EXPECT_NE(sdk, nullptr);
        sdk->Init();
        keychain_ = std::dynamic_pointer_cast<ext::KeyChainForEngine>(sdk->core->authSystem()->keychain());
        return *sdk;
    }

    static engine::GameObject& Child(engine::Component& page, const std::string& path) {
        engine::GameObject* go = page.gameObject().FindChild(path);
        if (!go) throw std::runtime_error("no child " + path);
        return *go;
    }
    static bool Press(engine::Component& page, const std::string& path) { return uikit::EventSystem::Click(Child(page, path)); }
    // Clicks into the field (the focus) and types the text.
    static void Type(engine::Component& page, const std::string& path, const std::string& text) {
        ASSERT_TRUE(Press(page, path)) << path;
        ASSERT_TRUE(uikit::EventSystem::Type(text)) << path;
    }
    static uikit::InputField& Field(engine::Component& page, const std::string& path) {
        return *Child(page, path).GetComponent<uikit::InputField>();
    }
    // The texts of the toasts now shown, oldest first.
    static std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        for (auto* tip : engine::GameObject::FindObjectsOfType<Vossa::EngineSDK::MessageTip>())
            if (!tip->IsPendingDestroy()) out.push_back(tip->msg.Get(*tip) ? tip->msg.Get(*tip)->text : "");
        return out;
    }
    static std::vector<Vossa::EngineSDK::MessageBoxConfirm*> Dialogs() {
        std::vector<Vossa::EngineSDK::MessageBoxConfirm*> out;
        for (auto* box : engine::GameObject::FindObjectsOfType<Vossa::EngineSDK::MessageBoxConfirm>())
            if (!box->IsPendingDestroy()) out.push_back(box);
        return out;
    }
    static void ClearToasts() {
        for (auto* tip : engine::GameObject::FindObjectsOfType<Vossa::EngineSDK::MessageTip>()) engine::DestroyImmediate(tip->gameObject());
        for (auto* box : Dialogs()) engine::DestroyImmediate(box->gameObject());
    }
};

}  // namespace accounttest
