#include "account/RegisterTypes.h"

#include <mutex>

#include "account/ErrorCode.h"
#include "account/EventHandler.h"
#include "account/NetworkTest.h"
#include "account/SDKConfig.h"
#include "account/SDKCore.h"
#include "account/WebViewObject.h"
#include "platform/engine/TypeBuilder.h"

namespace Vossa::EngineSDK {

void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using engine::Register;
        Register<Core::SDKConfig>("Vossa.EngineSDK.Core.SDKConfig");
        Register<Core::SDKCore>("Vossa.EngineSDK.Core.SDKCore");
        Register<EventHandler>("Vossa.EngineSDK.EventHandler");
        Register<WebViewObject>("Vossa.EngineSDK.WebViewObject");
        Register<::NetworkTest>("NetworkTest");
        Core::EnumUtility::AddScriptEnum();
    });
}

}  // namespace Vossa::EngineSDK
