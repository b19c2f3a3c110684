/*
 * Makes the SDK enums, records, manager and notification type known to the engine's type registry,
 * in one pass however often it is called.
 */
#include "sdk/RegisterTypes.h"

#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "sdk/Global_Data.h"
#include "sdk/LocalNotification.h"
#include "sdk/SDKManager.h"
#include "sdk/SDKTypes.h"

namespace Com::Vossa::Framework::Sdk {

void RegisterTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so none returns with types half
    // registered. Should the lambda throw, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        using engine::Register;
        Register<::LoginPlatformType>("LoginPlatformType");
        Register<::RechargePlatformType>("RechargePlatformType");
        Register<Manager::CustomLoginRet>("Com.Vossa.Framework.Manager.CustomLoginRet");
        Register<Manager::CustomPayRet>("Com.Vossa.Framework.Manager.CustomPayRet");
        Register<Manager::CustomSdkUserInfo>("Com.Vossa.Framework.Manager.CustomSdkUserInfo");
        Register<Manager::SDKManager>("Com.Vossa.Framework.Manager.SDKManager");
        Register<Manager::Global_Data>("Com.Vossa.Framework.Manager.Global_Data");
        Register<::LocalNotification>("LocalNotification");
    });
}

}  // namespace Com::Vossa::Framework::Sdk
