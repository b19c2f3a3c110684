/*
 * Puts the program's types into the engine's registry. RegisterAllTypes calls each room's function
 * from the engine upwards and ends with this room's own, which is guarded to run once.
 */
#include "app/RegisterTypes.h"

#include <mutex>

#include "account/RegisterTypes.h"
#include "app/GameManager.h"
#include "app/PlatformAdapter.h"
#include "app/ioo.h"
#include "content/RegisterTypes.h"
#include "core/RegisterTypes.h"
#include "net/RegisterTypes.h"
#include "platform/engine/RegisterTypes.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/RegisterTypes.h"
#include "platform/uikit/RegisterTypes.h"
#include "sdk/RegisterTypes.h"
#include "ui/RegisterTypes.h"

namespace Com::Vossa::Framework::App {

void RegisterTypes() {
    static std::once_flag once;
    // call_once also makes a second thread wait until the first has finished, so no caller returns
    // while this room's types are half registered.
    std::call_once(once, [] {
        using engine::Register;
        Register<Manager::GameManager>("Com.Vossa.Framework.Manager.GameManager");
        Register<::PlatformAdapter>("PlatformAdapter");
        Register<Utils::ioo>("Com.Vossa.Framework.Utils.ioo");
    });
}

void RegisterAllTypes() {
    // Each room's types derive only from the rooms' below it, so this order has every base first.
    engine::RegisterTypes();
    toolkit::RegisterTypes();
    uikit::RegisterTypes();
    Core::RegisterTypes();
    Net::RegisterTypes();
    Content::RegisterTypes();
    UI::RegisterTypes();
    ::Vossa::EngineSDK::RegisterTypes();
    Sdk::RegisterTypes();
    // Unqualified, so this is the function above and not another room's.
    RegisterTypes();
}

}  // namespace Com::Vossa::Framework::App
