#include "account/RegisterTypes.h"

#include <mutex>

#include "account/AccountPages.h"
#include "account/AccountUI.h"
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
        Register<SDK>("Vossa.EngineSDK.SDK");
        Register<SDKChooser>("Vossa.EngineSDK.SDKChooser");
        Register<MessageBoxConfirm>("Vossa.EngineSDK.MessageBoxConfirm");
        Register<MessageTip>("Vossa.EngineSDK.MessageTip");
        Register<LocalizeHelper>("Vossa.EngineSDK.LocalizeHelper");
        Register<LoginPage>("Vossa.EngineSDK.LoginPage");
        Register<RegisterPage>("Vossa.EngineSDK.RegisterPage");
        Register<RegisterPageByEmail>("Vossa.EngineSDK.RegisterPageByEmail");
        Register<RegisterPageByPhone>("Vossa.EngineSDK.RegisterPageByPhone");
        Register<::NetworkTest>("NetworkTest");
        Core::EnumUtility::AddScriptEnum();
    });
}

}  // namespace Vossa::EngineSDK
