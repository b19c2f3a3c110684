#include "ui/RegisterTypes.h"

#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "ui/BaseLua.h"
#include "ui/MsgBox.h"
#include "ui/MsgTips.h"
#include "ui/Shield.h"
#include "ui/StartPanel.h"
#include "ui/StuckChecker.h"
#include "ui/TestBlocker.h"
#include "ui/TestDownload.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::UI {

void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using engine::Register;
        Register<BaseLua>("Com.Vossa.Framework.BaseLua");
        Register<MsgBox>("Com.Vossa.Framework.MsgBox");
        Register<MsgBoxRetNames>("Com.Vossa.Framework.MsgBoxRet");
        Register<MsgTip>("Com.Vossa.Framework.MsgTip");
        Register<MsgTips>("Com.Vossa.Framework.MsgTips");
        Register<Shield>("Com.Vossa.Framework.Shield");
        Register<Manager::UIManager>("Com.Vossa.Framework.Manager.UIManager");
        Register<Utils::StuckChecker>("Com.Vossa.Framework.Utils.StuckChecker");
        Register<::StartPanel>("StartPanel");
        Register<::TestBlocker>("TestBlocker");
#if VOSSA_DEVELOPER_PANELS
        Register<::TestDownload>("TestDownload");
#endif
    });
}

}  // namespace Com::Vossa::Framework::UI
