#pragma once
// The UI layer stack and the message layer, the component on "GameManager" (ioo::uiManager).
//
// Layers are templates opened under the object tagged "Gui", each bound through BaseLua to the
// script table of its name. The top of layerList is the screen the player sees; pop-ups keep the
// layers beneath them visible down to the first full-screen one. The message root ("Msg") holds the
// loading veil, two input blockers and the toast panel; message boxes queue and only the head shows.
// Main thread only.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/Callbacks.h"
#include "platform/engine/Component.h"

namespace toolkit {
class UIRoot;
class UICamera;
}  // namespace toolkit
namespace engine {
class Texture2D;
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework {
class BaseLua;
namespace UI {
class MsgTips;
}
}  // namespace Com::Vossa::Framework

namespace Com::Vossa::Framework::Manager {

class UIManager : public engine::Component {
public:
    enum class LayerDepth {
        Normal = 0,
        Pop = 100,
        Low = 200,
        MsgBox_Low = 500,
        Notice = 600,
        MsgBox_Medium = 700,
        Loading = 800,
        MsgBox_High = 900,
        Guide = 980,
        Top = 1000,
    };
    static constexpr int PopDepthAdd = 20;
    static constexpr float kUnloadDelay = 3.0f;

    // --- scene lookups ---
    toolkit::UIRoot* UIRoot();
    engine::GameObject* UIParent();
    toolkit::UICamera* UICamera();

    // --- the stack ---
    int LayerCount() const;
    engine::GameObject* Top() const;
    engine::GameObject* Root() const;
    engine::GameObject* TopN(int n) const;
    engine::GameObject* RootN(int n) const;
    bool InRoot() const;
    bool InLayer(const std::string& name) const;
    bool HasLayer(const std::string& name) const;
    bool IsRootLayer(const std::string& name) const;
    engine::GameObject* GetLayer(int idx) const;
    engine::GameObject* GetUIOfObject(engine::GameObject* obj);
    static std::string GetLayerName(const std::string& path);
    engine::GameObject* GetLayerByName(const std::string& layerName) const;

    void CreateLayer(const std::string& path, bool isPop, CallbackObject cb);
    engine::GameObject* Backward(engine::GameObject* source);
    engine::GameObject* BackTo(const std::string& name);
    void BacktoRoot();
    void DestroyLayer(const std::string& path);
    void DestroyLayer(engine::GameObject* obj);
    void AddBaseLua(engine::GameObject* obj, const std::string& path);
    void DestroyBaseLua(const std::string& path);
    // First panel at depth, the other panels of obj keep their distances to it.
    static void AdapterDepth(engine::GameObject* obj, int depth);

    // --- the message layer (UIManagerMsg.cpp) ---
    engine::Transform* MsgRoot();
    void CreateMsgRoot();
    void DestroyMsgRoot();
    void CreateMsgBox(const std::string& path, int depth, CallbackObject cb);
    void DestroyMsgBox(engine::GameObject* obj);
    void DestroyAllMsgBox();
    int MsgBoxCount() const { return static_cast<int>(msgBoxQueue_.size()); }
    engine::GameObject* TopMsgBox() const;
    void ShowLoading(float delay);
    void HideLoading();
    void DisableControl();
    void EnableControl();
    bool IsControlEnable();
    void ManualDisableControl();
    void ManualEnableControl();
    void EnableManualDisableLayerStuck(bool enable);
    void PopMsg(const std::string& text, int type, engine::Texture2D* tex);

    // The device's back key went down this frame (the player and tests press it).
    static void PressBackKey();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<UIManager>& b);

private:
    void StackLayer(engine::GameObject& top, bool isPop, const std::string& resPath);
    void ShowLayer(engine::GameObject& layer);
    void HideLayer(engine::GameObject& layer);
    void RefreshLayer(engine::GameObject& layer);
    void DestroyLayerObject(engine::GameObject& layer);
    bool IsInside(engine::GameObject* obj, engine::GameObject* layer) const;
    void ScheduleUnload(const std::string& resPath);
    void OnBackKey();
    engine::GameObject* MsgChild(engine::Ref<engine::GameObject>& cache, const char* name);
    UI::MsgTips* Tips();

    engine::Ref<toolkit::UIRoot> uiRoot_;
    engine::Ref<toolkit::UICamera> uiCamera_;
    engine::Ref<engine::GameObject> uiParent_;
    // Forgets layers whose objects were destroyed behind the manager's back; every query and walk
    // of the stack starts with it.
    void DropDestroyedLayers() const;
    mutable std::map<std::string, engine::Ref<engine::GameObject>> layerDict_;
    mutable std::vector<engine::Ref<engine::GameObject>> layerList_;

    std::deque<engine::Ref<engine::GameObject>> msgBoxQueue_;
    engine::Ref<engine::GameObject> msgRoot_;
    engine::Ref<engine::GameObject> loadingLayer_, loadingContainer_, disableLayer_, manualDisableLayer_, msgPanel_;
    engine::Ref<UI::MsgTips> msgTips_;
    int loadingShowId_ = 0;
};

}  // namespace Com::Vossa::Framework::Manager
