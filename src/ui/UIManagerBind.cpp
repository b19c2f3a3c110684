// What the scripts see of UIManager.
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIRoot.h"
#include "ui/UIManager.h"

namespace Com::Vossa::Framework::Manager {

// The quoted names are what scripts use, so a C++ method can be renamed without touching them as
// long as its string stays. Reading a property may do work: "MsgRoot" creates the message root
// when there is none, and "UIRoot", "UIParent" and "UICamera" search the scene until they have a
// cached object.
void UIManager::Bind(engine::TypeBuilder<UIManager>& b) {
    using GO = engine::GameObject;
    // A braced list after a method holds defaults for its last parameters: CreateLayer gets isPop
    // false and an empty cb, ShowLoading a delay of 0, PopMsg type 1 and no texture. A new
    // trailing C++ parameter therefore needs its list adjusted as well. DestroyLayer is
    // overloaded, so a plain member pointer would be ambiguous; two lambdas under one name pick
    // the object and the path form.
    b.Base<engine::Component>()
        .AsComponent()
        .ReadOnly("UIRoot", [](UIManager& m) { return m.UIRoot(); })
        .ReadOnly("UIParent", [](UIManager& m) {
            // A missing "Gui" object reaches the script as a null transform; otherwise it gets the
            // address of the transform belonging to that object.
            GO* p = m.UIParent();
            return p ? &p->transform() : nullptr;
        })
        .ReadOnly("UICamera", [](UIManager& m) { return m.UICamera(); })
        .ReadOnly("LayerCount", &UIManager::LayerCount)
        .ReadOnly("Top", &UIManager::Top)
        .ReadOnly("Root", &UIManager::Root)
        .ReadOnly("InRoot", &UIManager::InRoot)
        .Method("TopN", &UIManager::TopN)
        .Method("RootN", &UIManager::RootN)
        .Method("InLayer", &UIManager::InLayer)
        .Method("HasLayer", &UIManager::HasLayer)
        .Method("IsRootLayer", &UIManager::IsRootLayer)
        .Method("GetLayer", &UIManager::GetLayer)
        .Method("GetUIOfObject", &UIManager::GetUIOfObject)
        .Method("CreateLayer", &UIManager::CreateLayer, {engine::Variant(false), engine::Variant()})
        .Method("Backward", &UIManager::Backward)
        .Method("BackTo", &UIManager::BackTo)
        .Method("BacktoRoot", &UIManager::BacktoRoot)
        .Method("DestroyLayer", [](UIManager& m, GO* obj) { m.DestroyLayer(obj); })
        .Method("DestroyLayer", [](UIManager& m, const std::string& path) { m.DestroyLayer(path); })
        .Method("AddBaseLua", &UIManager::AddBaseLua)
        .Method("DestroyBaseLua", &UIManager::DestroyBaseLua)
        .ReadOnly("MsgRoot", &UIManager::MsgRoot)
        .Method("CreateMsgRoot", &UIManager::CreateMsgRoot)
        .Method("DestroyMsgRoot", &UIManager::DestroyMsgRoot)
        .Method("CreateMsgBox", &UIManager::CreateMsgBox, {engine::Variant()})
        .Method("DestroyMsgBox", &UIManager::DestroyMsgBox)
        .Method("DestroyAllMsgBox", &UIManager::DestroyAllMsgBox)
        .Method("ShowLoading", &UIManager::ShowLoading, {engine::Variant(0.0)})
        .Method("HideLoading", &UIManager::HideLoading)
        .Method("DisableControl", &UIManager::DisableControl)
        .Method("EnableControl", &UIManager::EnableControl)
        .Method("IsControlEnable", &UIManager::IsControlEnable)
        .Method("ManualDisableControl", &UIManager::ManualDisableControl)
        .Method("ManualEnableControl", &UIManager::ManualEnableControl)
        .Method("EnableManualDisableLayerStuck", &UIManager::EnableManualDisableLayerStuck)
        .Method("PopMsg", &UIManager::PopMsg, {engine::Variant(1), engine::Variant()})
        .Constant("PopDepthAdd", engine::Variant(PopDepthAdd))
        .Enum<LayerDepth>("LayerDepth", {{"Normal", LayerDepth::Normal},
                                         {"Pop", LayerDepth::Pop},
                                         {"Low", LayerDepth::Low},
                                         {"MsgBox_Low", LayerDepth::MsgBox_Low},
                                         {"Notice", LayerDepth::Notice},
                                         {"MsgBox_Medium", LayerDepth::MsgBox_Medium},
                                         {"Loading", LayerDepth::Loading},
                                         {"MsgBox_High", LayerDepth::MsgBox_High},
                                         {"Guide", LayerDepth::Guide},
                                         {"Top", LayerDepth::Top}});
}

// The dotted string is written out by hand and not derived from the C++ namespace, so renaming the
// namespace or the class leaves the registered name unchanged.
VOSSA_REGISTER_TYPE(UIManager, "Com.Vossa.Framework.Manager.UIManager");

}  // namespace Com::Vossa::Framework::Manager
