#pragma once
// The account client as the SDK room reaches it: SDKCore::Instance's flows and key chain; null
// while the client is not running. Main thread.
namespace Vossa::EngineSDK::Core {
class AuthSystem;
}
namespace Vossa::EngineSDK::Extension {
class IKeyChain;
}

namespace Com::Vossa::Framework::Manager::SdkAccount {

::Vossa::EngineSDK::Core::AuthSystem* Auth();
::Vossa::EngineSDK::Extension::IKeyChain* KeyChain();

}  // namespace Com::Vossa::Framework::Manager::SdkAccount
