/*
 * Registers the UI kit's component types with the engine under their "UIKit." names, at most once
 * per process.
 */
#include "platform/uikit/RegisterTypes.h"

#include <mutex>

#include "platform/engine/TypeBuilder.h"
#include "platform/uikit/Widgets.h"

namespace uikit {

void RegisterTypes() {
    static std::once_flag once;
    // Callers on other threads wait until the running registration is done. If it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once, [] {
        using engine::Register;
        Register<Canvas>("UIKit.Canvas");
        Register<CanvasScaler>("UIKit.CanvasScaler");
        Register<Text>("UIKit.Text");
        Register<Selectable>("UIKit.Selectable");
        Register<Button>("UIKit.Button");
        Register<Toggle>("UIKit.Toggle");
        Register<InputField>("UIKit.InputField");
        Register<Dropdown>("UIKit.Dropdown");
        Register<EventSystem>("UIKit.EventSystem");
        Register<StandaloneInputModule>("UIKit.StandaloneInputModule");
    });
}

}  // namespace uikit
