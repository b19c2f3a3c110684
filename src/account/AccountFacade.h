#pragma once
// The account UI facade (the "SDKMain" object) as the SDK manager and the in-house adapter drive
// it: show and hide the account panel, log in automatically from the key chain, the guest login,
// the login page, tearing the UI down. The account UI installs its side when it comes up. Until
// then the headless default below runs the same account client without screens: it starts the
// client (root, device information, key chain, the default event handler), logs in from the key
// chain and as a guest, and logs what it would have shown. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "core/Port.h"

namespace engine {
class GameObject;
}

namespace Vossa::EngineSDK {

namespace Extension {
class IBrowser;
}

class IAccountFacade {
public:
    virtual ~IAccountFacade() = default;
    // SDK::Instance: makes the facade when there is none; its scene object.
    virtual engine::GameObject* Instance() = 0;
    // Starts the account client once (a second call does nothing until DestroyPrefab).
    virtual void Init() = 0;
    // Shows the main panel; logs in from the key chain when enableAutoLogin and automatic login
    // are both on.
    virtual void Show(bool enableAutoLogin) = 0;
    virtual void Hide() = 0;
    // Show(true).
    virtual void Login() = 0;
    // Automatic login stays off for the rest of the process.
    virtual void Logout() = 0;
    // Logs the newest guest in, or creates a guest when there is none.
    virtual void OnGuestClick() = 0;
    // Opens the login page (and marks the SDK manager's isClickEmailLogin).
    virtual void CreateLoginPage() = 0;
    // Tears the UI and its client down; Instance makes a new one.
    virtual void DestroyPrefab() = 0;
    virtual void SetBrowser(std::shared_ptr<Extension::IBrowser> browser) = 0;
};

using AccountFacade = Com::Vossa::Framework::Port<IAccountFacade>;

// The logins every facade runs, with or without screens. From the key chain's recent-login record:
// a guest (unless the in-house login is current) through guestLogin, an in-house account directly,
// anything else not at all.
void TryAutoLoginFromKeyChain(const std::function<void()>& guestLogin);
// The newest guest, or a new one for this device; false (the reason in *error) when none can be made.
bool GuestLoginFromKeyChain(std::string* error);

}  // namespace Vossa::EngineSDK

namespace Com::Vossa::Framework {
template <>
::Vossa::EngineSDK::IAccountFacade& Port<::Vossa::EngineSDK::IAccountFacade>::Default();
}  // namespace Com::Vossa::Framework
