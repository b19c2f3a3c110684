#include "account/EventHandler.h"

#include "account/AccountBridge.h"
#include "account/AuthSystem.h"
#include "account/Localize.h"
#include "account/SDKCore.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"
#include "platform/engine/TypeBuilder.h"

namespace Vossa::EngineSDK {

namespace {

using Core::AuthSystem;

AuthSystem::ErrorEvent& ErrorEventAt(int i) {
    switch (i) {
        case 0: return AuthSystem::OnLoginError();
        case 1: return AuthSystem::OnRegisterError();
        case 2: return AuthSystem::OnSendPhoneCodeError();
        case 3: return AuthSystem::OnBindRealInfoError();
        default: return AuthSystem::OnQueryRealStatusError();
    }
}
constexpr int kErrorEvents = 5;
constexpr int kRegister = 10;
constexpr int kBindRealInfo = 11;

}  // namespace

std::string EventHandler::ScriptText(std::string_view path, const std::string& fallback) {
    try {
        if (auto* host = Com::Vossa::Framework::GameHost::Get().Scripts()) {
            const engine::Variant v = host->GetValue(path);
            if (const std::string* s = v.TryString(); s && !s->empty()) return *s;
        }
    } catch (const std::exception&) {
    }
    return fallback;
}

void EventHandler::Awake() {
    for (int i = 0; i < kErrorEvents; ++i) subscriptions_.push_back({i, ErrorEventAt(i).Add(&Default_Error_Handler)});
    subscriptions_.push_back({kRegister, AuthSystem::OnRegister().Add(&AuthSystem_OnRegister)});
    subscriptions_.push_back({kBindRealInfo, AuthSystem::OnBindRealInfo().Add(&AuthSystem_OnBindRealInfo)});
}

void EventHandler::Destroy() {
    for (const Subscription& s : subscriptions_) {
        if (s.event == kRegister) AuthSystem::OnRegister().Remove(s.token);
        else if (s.event == kBindRealInfo) AuthSystem::OnBindRealInfo().Remove(s.token);
        else ErrorEventAt(s.event).Remove(s.token);
    }
    subscriptions_.clear();
}

std::string EventHandler::ErrorText(Core::ErrorCode error, const std::string& msg) {
    return msg + ", Err Code:" + Core::EnumUtility::ToName(error);
}

void EventHandler::Default_Error_Handler(Core::ErrorCode error, const std::string& msg) {
    std::string text;
    // The failed guest login has already forgotten its record (AuthSystem::Login): only the
    // request knows which type and account failed.
    if (error == Core::ErrorCode::RetErrAccountNotExist)
        text = ScriptText("GlobalString.guest_account_not_valid", Localize::guest_account_not_valid());
    else
        text = ErrorText(error, msg);
    AccountBridge::UI().CreateTips(text);
}

void EventHandler::AuthSystem_OnRegister(int32_t pType, const std::string& username, const std::string& password) {
    Core::SDKCore* core = Core::SDKCore::Instance();
    if (core && core->authSystem()) core->authSystem()->Login(pType, username, password);
}

void EventHandler::Bind(engine::TypeBuilder<EventHandler>& b) { b.Base<engine::Component>().AsComponent().Hidden(); }

}  // namespace Vossa::EngineSDK
