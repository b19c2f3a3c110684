#pragma once
// A fresh engine, host and account client per test, with recorders standing in for the SDK
// manager and the account UI, which sit on top of the account client.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/AccountBridge.h"
#include "account/AccountSecrets.h"
#include "account/AuthSystem.h"
#include "account/EventHandler.h"
#include "account/Extensions.h"
#include "account/KeyChainForEngine.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/VossaHTTP.h"
#include "core/GameConfig.h"
#include "core/Platform.h"
#include "core/Presentation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reachability.h"
#include "platform/host/Activity.h"
#include "support/EngineFixture.h"

namespace accounttest {

namespace core = Vossa::EngineSDK::Core;
namespace ext = Vossa::EngineSDK::Extension;
using Vossa::EngineSDK::AccountBridge;

// What the account client told the SDK manager and the account UI.
// Stands in for the SDK manager, the account UI and the screen, which sit in rooms above the account client.
class RecordingBridge final : public Vossa::EngineSDK::ISDKManagerBridge,
                              public Vossa::EngineSDK::IAccountUI,
                              public Com::Vossa::Framework::IPresentation {
public:
    struct EmailBind {
        std::string nid, token;
        std::optional<std::string> message;
    };
    void recordRecentLoginType(int32_t pType) override {
        loginTypes.push_back(pType);
        current = pType;
    }
    int32_t CurrentLoginSDKType() const override { return current; }
    void emailBindResult(const std::string& nid, const std::string& token, const std::optional<std::string>& message) override {
        emailBinds.push_back({nid, token, message});
    }
    void OnReceivedMessage(Vossa::EngineSDK::WebViewObject&, const std::string& message) override {
        webMessages.push_back(message);
    }
    void SetGuestLogin(bool guest) override { guestLogin = guest; }
    void SetClickEmailLogin(bool open) override { clickEmailLogin = open; }
    void chooseSDK(int32_t pType, bool pForceLogin) override {
        chosen.emplace_back(pType, pForceLogin);
        if (onChoose) onChoose(pType, pForceLogin);
    }
    void trackEvent(const std::string& eventToken, const std::string& key, const std::string& value) override {
        events.push_back(eventToken + " " + key + "=" + value);
    }
    void RequestCommonConfig(std::function<void(const nlohmann::json&)> answer) override {
        ++commonConfigAsked;
        if (answer) answer(commonConfig);
    }
    void PopMsg(const std::string& text, int32_t type) override { popMsgs.emplace_back(text, type); }
    void ShowLoading(float) override {}
    void HideLoading() override {}
    void DisableControl() override {}
    void EnableControl() override {}
    float Scaling() const override { return 1.0f; }
    void CreateTips(const std::string& text) override { tips.push_back(text); }

    int32_t current = 0;
    bool guestLogin = false;
    bool clickEmailLogin = false;
    std::vector<int32_t> loginTypes;
    std::vector<EmailBind> emailBinds;
    std::vector<std::string> webMessages;
    std::vector<std::pair<std::string, int32_t>> popMsgs;
    std::vector<std::string> tips;
    std::vector<std::pair<int32_t, bool>> chosen;
    std::function<void(int32_t, bool)> onChoose;  // what the SDK manager would do on top
    std::vector<std::string> events;
    nlohmann::json commonConfig;  // the common configuration's answer; null: it could not be asked
    int commonConfigAsked = 0;
};

// A handler on a delegate for the scope of a test.
template <class D, class F>
class Subscription {
public:
    Subscription(D& d, F f) : d_(d), token_(d.Add(std::move(f))) {}
    ~Subscription() { d_.Remove(token_); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    D& d_;
    uint64_t token_;
};
template <class D, class F>
Subscription(D&, F) -> Subscription<D, F>;

class AccountTest : public testsupport::EngineTest {
protected:
    static constexpr const char* kClientId = "10077";
    static constexpr const char* kClientKey = "k3y+Mix&=%9Z";

    void SetUp() override {
        EngineTest::SetUp();
        Fresh();
        AccountBridge::SetSDKManager(&bridge_);
        AccountBridge::SetUI(&bridge_);
        screen_ = &Com::Vossa::Framework::Presentation::Get();
        Com::Vossa::Framework::Presentation::Install(&bridge_);
    }
    void TearDown() override {
        core::VossaHTTP::WaitForWorkers();
        for (int i = 0; i < 3; ++i) engine::Engine::Step();
        AccountBridge::SetSDKManager(nullptr);
        AccountBridge::SetUI(nullptr);
        Com::Vossa::Framework::Presentation::Install(screen_);
        Fresh();
        EngineTest::TearDown();
    }
    void Fresh() {
        host::Activity::Current().Reset();
        GameConfig::ResetToDefaults(false);
        core::SDKConfig::Clear();
        core::SDKConfig::set_clientid(kClientId);
        core::SDKConfig::set_clientkey(kClientKey);
        engine::Reachability::set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        if (core::VossaHTTP::TaskCount() != 0) core::VossaHTTP::ModifyTaskCount(-core::VossaHTTP::TaskCount());
        ext::AccountSecrets::ForgetKeys();
    }

    // The account client as the account UI starts it: root, device information, key chain and the
    // default event handler.
    core::SDKCore& StartClient(bool withEventHandler = true) {
        core::SDKCore* c = core::SDKCore::Initialize();
        c->SetDeviceInfo(std::make_shared<ext::DeviceInfoForEngine>());
        keychain_ = std::make_shared<ext::KeyChainForEngine>();
        c->authSystem()->set_keychain(keychain_);
        if (withEventHandler) c->gameObject().AddComponent<Vossa::EngineSDK::EventHandler>();
        return *c;
    }
    core::AuthSystem& auth() { return *core::SDKCore::Instance()->authSystem(); }
    // Web bases and their API bases (+ "v1/"), as the settings file gives them.
    static bool SetBases(const std::string& web, const std::string& webTest = {}) {
        return core::SDKConfig::set_remoteWebServer(web) && core::SDKConfig::set_remoteServer(web + "v1/") &&
               (webTest.empty() ||
                (core::SDKConfig::set_remoteWebServerTest(webTest) && core::SDKConfig::set_remoteServerTest(webTest + "v1/")));
    }

    // Frames (on the virtual clock, with real pauses for the workers) until cond holds.
    static bool RunUntil(const std::function<bool()>& cond, double seconds = 15) { return testsupport::StepUntil(cond, seconds); }

    RecordingBridge bridge_;
    Com::Vossa::Framework::IPresentation* screen_ = nullptr;  // the side before the test's
    std::shared_ptr<ext::KeyChainForEngine> keychain_;
};

}  // namespace accounttest
