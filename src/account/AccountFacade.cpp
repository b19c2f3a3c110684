#include "account/AccountFacade.h"

#include "account/AccountBridge.h"
#include "account/AuthSystem.h"
#include "account/EventHandler.h"
#include "account/Extensions.h"
#include "account/KeyChainForEngine.h"
#include "account/SDKCore.h"
#include "core/Debugger.h"
#include "core/Platform.h"
#include "platform/engine/GameObject.h"

namespace Vossa::EngineSDK {

namespace {

// No account screens in this build: the client runs as the facade would run it, and what would
// have been shown is logged.
class HeadlessAccountFacade final : public IAccountFacade {
public:
    engine::GameObject* Instance() override {
        if (!object_ || object_->IsPendingDestroy()) {
            Debugger::Log("SDK Instance: no account screens in this build, the account client runs without them");
            engine::GameObject& go = engine::GameObject::Create("SDKMain");
            go.AddComponent<EventHandler>();
            object_ = &go;
            shown_ = false;
        }
        return object_.get();
    }

    void Init() override {
        Instance();
        if (initialized_ && core_) {
            Debugger::Log("SDK Init, initialized is true, so return directly");
            return;
        }
        // A client that went with its scene leaves a subscription behind.
        if (hideOnLogin_) Core::AuthSystem::OnLogin().Remove(hideOnLogin_);
        Core::SDKCore* core = Core::SDKCore::Initialize();
        core->SetDeviceInfo(std::make_shared<Extension::DeviceInfoForEngine>());
        core->authSystem()->set_keychain(std::make_shared<Extension::KeyChainForEngine>());
        core_ = core;
        // First subscriber of the login event: the panel goes before anyone hears of the login.
        hideOnLogin_ = Core::AuthSystem::OnLogin().Add([this](const std::string&, const std::string&) { Hide(); });
        initialized_ = true;
    }

    void Show(bool enableAutoLogin) override {
        if (!shown_) {
            shown_ = true;
            Debugger::Log("SDK Show: the account panel would open here");
        }
        if (autoLogin_ && enableAutoLogin) TryAutoLogin();
    }

    void Hide() override {
        if (!shown_) return;
        shown_ = false;
        Debugger::Log("SDK Hide");
    }

    void Login() override { Show(true); }
    void Logout() override { autoLogin_ = false; }

    void OnGuestClick() override {
        std::string error;
        if (!GuestLoginFromKeyChain(&error)) AccountBridge::UI().CreateTips(error);
    }

    void CreateLoginPage() override {
        AccountBridge::SDKManager().SetClickEmailLogin(true);
        Debugger::Log("SDK CreateLoginPage: no login page in this build");
    }

    void DestroyPrefab() override {
        initialized_ = false;
        if (hideOnLogin_) Core::AuthSystem::OnLogin().Remove(hideOnLogin_);
        hideOnLogin_ = 0;
        if (core_) engine::DestroyImmediate(core_->gameObject());
        core_ = nullptr;
        if (object_) engine::DestroyImmediate(*object_);
        object_ = nullptr;
        shown_ = false;
    }

    void SetBrowser(std::shared_ptr<Extension::IBrowser> browser) override { browser_ = std::move(browser); }

private:
    void TryAutoLogin() {
        TryAutoLoginFromKeyChain([this] { OnGuestClick(); });
    }

    engine::Ref<engine::GameObject> object_;
    engine::Ref<Core::SDKCore> core_;
    std::shared_ptr<Extension::IBrowser> browser_;
    uint64_t hideOnLogin_ = 0;
    bool initialized_ = false;
    bool shown_ = false;
    // Once off, off until the process ends.
    bool autoLogin_ = true;
};

Core::AuthSystem* Auth() {
    Core::SDKCore* core = Core::SDKCore::Instance();
    return core && core->authSystem() ? core->authSystem().get() : nullptr;
}

}  // namespace

void TryAutoLoginFromKeyChain(const std::function<void()>& guestLogin) {
    Core::AuthSystem* auth = Auth();
    Extension::innerAuth* recent = auth && auth->keychain() ? auth->keychain()->getRecentLoginAccount() : nullptr;
    if (!recent) return;
    if (recent->type == 1) {
        if (AccountBridge::SDKManager().CurrentLoginSDKType() == 2) return;
        AccountBridge::SDKManager().SetGuestLogin(true);
        if (guestLogin) guestLogin();
    } else if (recent->type == 2) {
        // Copies: the login may rewrite the record it came from.
        const std::string account = recent->OpenID, password = recent->KeyString;
        auth->Login(2, account, password);
    }
}

bool GuestLoginFromKeyChain(std::string* error) {
    Core::AuthSystem* auth = Auth();
    if (!auth) return true;
    if (Extension::innerAuth* guest = auth->keychain() ? auth->keychain()->getRecentUsedAccount(1) : nullptr) {
        const std::string account = guest->RealOpenId && !guest->RealOpenId->empty() ? *guest->RealOpenId : guest->OpenID;
        const std::string password = guest->KeyString;
        auth->Login(1, account, password);
        return true;
    }
    return auth->GenerateGuestAccount(Com::Vossa::Framework::Utils::Platform::UUID(), error);
}

}  // namespace Vossa::EngineSDK

namespace Com::Vossa::Framework {
template <>
::Vossa::EngineSDK::IAccountFacade& Port<::Vossa::EngineSDK::IAccountFacade>::Default() {
    static ::Vossa::EngineSDK::HeadlessAccountFacade facade;
    return facade;
}
}  // namespace Com::Vossa::Framework
