/*
 * Connects the account UI and the account client's login event to the adapter interface. The
 * constructor sets up the UI and then subscribes; each login is repacked and passed to OnLogin.
 * The other calls mostly forward to the shared account facade.
 */
#include "sdk/VossaSDKAdapter.h"

#include "account/AccountFacade.h"
#include "account/AuthSystem.h"
#include "account/Extensions.h"
#include "core/Debugger.h"
#include "core/Platform.h"
#include "platform/engine/GameObject.h"

namespace Com::Vossa::Framework::Manager {

namespace {
using ::Vossa::EngineSDK::AccountFacade;
using ::Vossa::EngineSDK::Core::AuthSystem;
}  // namespace

VossaSDKAdapter::VossaSDKAdapter() {
    TakeUI();
    // After the UI's own subscription (made by its Init): the UI hides before the scripts hear.
    loginToken_ = AuthSystem::OnLogin().Add(
        [this](const std::string& nid, const std::string& token) { AuthSystem_OnLogin(nid, token); });
}

VossaSDKAdapter::~VossaSDKAdapter() {
    // The handler captures this, so it must not outlive the adapter.
    if (loginToken_) AuthSystem::OnLogin().Remove(loginToken_);
}

// Used by the constructor and ReloadPrefab. It does not subscribe, so a rebuild adds no second
// login handler.
void VossaSDKAdapter::TakeUI() {
    if (engine::GameObject* ui = AccountFacade::Get().Instance()) ui->set_name("SDKMain");
    AccountFacade::Get().Init();
    AccountFacade::Get().SetBrowser(std::make_shared<::Vossa::EngineSDK::Extension::WebViewBrowser>());
}

engine::GameObject* VossaSDKAdapter::getSDK() { return AccountFacade::Get().Instance(); }

void VossaSDKAdapter::AuthSystem_OnLogin(const std::string& nid, const std::string& token) {
    // Only the account id is logged, not the token.
    Debugger::Log("VossaSDKAdapter login, nid:" + nid);
    auto ret = std::make_shared<CustomLoginRet>();
    ret->openId = nid;
    ret->openKey = token;
    if (OnLogin) OnLogin(ret);
}

void VossaSDKAdapter::ShowSDK(bool allowAutoLogin) { AccountFacade::Get().Show(allowAutoLogin); }
void VossaSDKAdapter::HideSDK() { AccountFacade::Get().Hide(); }
void VossaSDKAdapter::Login() { AccountFacade::Get().Login(); }

void VossaSDKAdapter::Logout() {
    AccountFacade::Get().Logout();
    Utils::Platform::Logout();
    AccountFacade::Get().Hide();
}

bool VossaSDKAdapter::quit() {
    ShowExitConfirmation();
    // The result is true whatever the player answers.
    return true;
}

void VossaSDKAdapter::ReloadPrefab() {
    // The old UI goes first, so TakeUI works on a new one.
    AccountFacade::Get().DestroyPrefab();
    TakeUI();
}

}  // namespace Com::Vossa::Framework::Manager
