#include "account/AccountBridge.h"

#include <nlohmann/json.hpp>

#include "account/AnnounceSystem.h"
#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "platform/sdks/Attribution.h"

namespace Vossa::EngineSDK {

void ISDKManagerBridge::chooseSDK(int32_t pType, bool) { Debugger::Log("chooseSDK {0}: no SDK manager", false, pType); }

void ISDKManagerBridge::trackEvent(const std::string& eventToken, const std::string& urlCbKey, const std::string& urlCbVal) {
    sdks::AttributionEvent event;
    event.token = eventToken;
    event.callbackParameters[urlCbKey] = urlCbVal;
    sdks::Attribution::TrackEvent(event);
}

void ISDKManagerBridge::RequestCommonConfig(std::function<void(const nlohmann::json&)> answer) {
    // The announcement system keeps member order; the pages read plain JSON.
    ::AnnounceSystem::Shared().RequestCommonConfig(
        [answer = std::move(answer)](const ::AnnounceSystem::Json& reply) {
            if (answer) answer(nlohmann::json::parse(reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
        });
}

namespace {

class DefaultSDKManager final : public ISDKManagerBridge {
public:
    void recordRecentLoginType(int32_t pType) override { GameConfig::setPlatformType(pType); }
    int32_t CurrentLoginSDKType() const override { return GameConfig::PlatformType; }
    void emailBindResult(const std::string& nid, const std::string&, const std::optional<std::string>& message) override {
        Debugger::Log("emailBindResult nid:{0} message:{1}", false, nid, message.value_or(""));
    }
    void OnReceivedMessage(WebViewObject&, const std::string&) override {}
    void SetGuestLogin(bool guest) override { Debugger::Log("SetGuestLogin {0}: no SDK manager", false, guest); }
    void SetClickEmailLogin(bool open) override { Debugger::Log("SetClickEmailLogin {0}: no SDK manager", false, open); }
};

class DefaultUI final : public IAccountUI {
public:
    void CreateTips(const std::string& text) override { Debugger::Log("CreateTips " + text); }
};

DefaultSDKManager gDefaultManager;
DefaultUI gDefaultUI;
ISDKManagerBridge* gManager = nullptr;
IAccountUI* gUI = nullptr;

}  // namespace

void AccountBridge::SetSDKManager(ISDKManagerBridge* manager) { gManager = manager; }
void AccountBridge::SetUI(IAccountUI* ui) { gUI = ui; }
ISDKManagerBridge& AccountBridge::SDKManager() { return gManager ? *gManager : gDefaultManager; }
IAccountUI& AccountBridge::UI() { return gUI ? *gUI : gDefaultUI; }

}  // namespace Vossa::EngineSDK
