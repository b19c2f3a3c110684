#pragma once
// What every sign-in provider does the same way: toasts, the login result handed to the SDK
// manager, the bind report to the scripts, the bind request, key-chain writes. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "account/RequestForm.h"

namespace Com::Vossa::Framework::Manager::Providers {

// The UI manager's toast (template type 1), through the Presentation port.
void Toast(const std::string& text);
// A LoginRetJson's text: openId, token, displayName (when given), extension.PlatformType.
std::string LoginRet(const std::string& openId, const std::string& token, const std::optional<std::string>& displayName,
                     int32_t platformType);
// To SDKManager::OnLoginBack; dropped with a log line while no SDK manager runs.
void HandLogin(const std::string& loginRetJson);
// "GuestBindPanel.bindGuestLoginInformation"(platform, id, token, message or nil).
void ReportBind(int32_t platform, const std::string& userId, const std::string& token, const std::optional<std::string>& message);
// The bind through the account client (which appends nid and ntoken); onBound on the service's
// success. Without the account client nothing is sent, with a log line.
void SendBind(::Vossa::EngineSDK::Core::RequestForm form, std::function<void()> onBound);
// The key chain's account record and recent-login record of a type, in the order asked.
void Remember(int32_t type, const std::string& openId, const std::string& token, const std::string& name, bool recentFirst = false);
void ClearAccounts(int32_t type);

}  // namespace Com::Vossa::Framework::Manager::Providers
