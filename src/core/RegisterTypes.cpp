#include "core/RegisterTypes.h"

#include <mutex>

#include "core/CaptureScreenshot.h"
#include "core/Const.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameConfig.h"
#include "core/Localization.h"
#include "core/LuaHelper.h"
#include "core/Platform.h"
#include "core/PlatformUtilManager.h"
#include "core/ScriptHost.h"
#include "core/TimerManager.h"
#include "core/Util.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/TypeRegistry.h"

namespace Com::Vossa::Framework::Core {

void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using engine::Register;
        using namespace Utils;
        Register<engine::TypeInfo>("Engine.Type", &LuaHelper::BindType);
        Register<::Debugger>("Debugger");
        Register<::GameConfig>("GameConfig");
        Register<Const>("Com.Vossa.Framework.Utils.Const");
        Register<Platform>("Com.Vossa.Framework.Utils.Platform");
        Register<Util>("Com.Vossa.Framework.Utils.Util");
        Register<CaptureScreenshot>("Com.Vossa.Framework.Utils.CaptureScreenshot");
        Register<FileUtils>("Com.Vossa.Framework.Utils.FileUtils");
        Register<LuaHelper>("Com.Vossa.Framework.Utils.LuaHelper");
        Register<Manager::TimerManager>("Com.Vossa.Framework.Manager.TimerManager");
        Register<Manager::ScriptHost>("Com.Vossa.Framework.Manager.ScriptHost");
        Register<Manager::LocalizationText>("Com.Vossa.Framework.LocalizationText");
        Register<Manager::PlatformUtilManager>("Com.Vossa.Framework.Manager.PlatformUtilManager");
    });
}

}  // namespace Com::Vossa::Framework::Core
