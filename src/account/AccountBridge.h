#pragma once
// What the account client needs of the SDK manager and of the account UI, which are built on top
// of it: they install themselves here when they come up and take themselves out when they go.
// Until then (and in tests that do not install them) the defaults below stand in: the login type
// lives in GameConfig::PlatformType, e-mail bind results and the account UI's toasts are only
// logged (texts, never credentials). The UI manager's toasts go through core's Presentation port.
// Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Vossa::EngineSDK {

class WebViewObject;

class ISDKManagerBridge {
public:
    virtual ~ISDKManagerBridge() = default;
    // Makes pType the configured and the current login type.
    virtual void recordRecentLoginType(int32_t pType) = 0;
    virtual int32_t CurrentLoginSDKType() const = 0;
    // The outcome of an e-mail bind: id and token, or empty ones and the message.
    virtual void emailBindResult(const std::string& nid, const std::string& token,
                                 const std::optional<std::string>& message) = 0;
    // A message from a page shown in a web view.
    virtual void OnReceivedMessage(WebViewObject& view, const std::string& message) = 0;
    // The account UI's automatic guest login, and its login page opening or closing.
    virtual void SetGuestLogin(bool guest) = 0;
    virtual void SetClickEmailLogin(bool open) = 0;
    // The account UI's chooser: a login of that type, as the SDK manager chooses it.
    virtual void chooseSDK(int32_t pType, bool pForceLogin);
    // One attribution event with one callback parameter.
    virtual void trackEvent(const std::string& eventToken, const std::string& urlCbKey, const std::string& urlCbVal);
    // The service's common configuration ({"ret": ..., "keys": [...]}); null when it cannot be asked.
    virtual void RequestCommonConfig(std::function<void(const nlohmann::json&)> answer);
};

class IAccountUI {
public:
    virtual ~IAccountUI() = default;
    // The account UI's own toast under its mount point.
    virtual void CreateTips(const std::string& text) = 0;
};

class AccountBridge {
public:
    // Null restores the default.
    static void SetSDKManager(ISDKManagerBridge* manager);
    static void SetUI(IAccountUI* ui);
    static ISDKManagerBridge& SDKManager();
    static IAccountUI& UI();
};

}  // namespace Vossa::EngineSDK
