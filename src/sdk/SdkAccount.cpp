/*
 * Looks the account client up afresh on each call; KeyChain goes through Auth, so a missing core
 * or sign-in system gives null from both.
 */
#include "sdk/SdkAccount.h"

#include "account/AuthSystem.h"
#include "account/SDKCore.h"

namespace Com::Vossa::Framework::Manager::SdkAccount {

::Vossa::EngineSDK::Core::AuthSystem* Auth() {
    ::Vossa::EngineSDK::Core::SDKCore* core = ::Vossa::EngineSDK::Core::SDKCore::Instance();
    // The raw pointer does not keep the object alive.
    return core && core->authSystem() ? core->authSystem().get() : nullptr;
}

::Vossa::EngineSDK::Extension::IKeyChain* KeyChain() {
    ::Vossa::EngineSDK::Core::AuthSystem* auth = Auth();
    return auth ? auth->keychain().get() : nullptr;
}

}  // namespace Com::Vossa::Framework::Manager::SdkAccount
