#pragma once
// The in-house adapter (login types 1 and 2), over the account client and its UI facade. A login
// of the account client reaches the scripts as a CustomLoginRet with the account id and token
// (platformType 0); payments and shares keep the native defaults. Main thread.
#include <cstdint>
#include <string>

#include "sdk/ISDKAdapter.h"

namespace engine {
class GameObject;
}

namespace Com::Vossa::Framework::Manager {

class VossaSDKAdapter final : public ISDKAdapter {
public:
    // Takes the account UI, names it "SDKMain", starts it, listens to the account client's logins
    // and gives the UI an in-game web-view browser.
    VossaSDKAdapter();
    ~VossaSDKAdapter() override;

    // SDK::Instance.
    engine::GameObject* getSDK();
    void AuthSystem_OnLogin(const std::string& nid, const std::string& token);

    void ShowSDK(bool allowAutoLogin) override;
    void HideSDK() override;
    void Login() override;
    // Automatic login off until the application restarts, the native logout, the UI hidden.
    void Logout() override;
    bool quit() override;
    // Rebuilds the account UI (the login subscription stays).
    void ReloadPrefab();

private:
    void TakeUI();
    uint64_t loginToken_ = 0;
};

}  // namespace Com::Vossa::Framework::Manager
