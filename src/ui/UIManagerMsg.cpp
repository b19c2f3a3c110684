// The message layer of UIManager: message root, message boxes, loading veil, blockers, toasts and
// the back key.
#include <exception>

#include "content/BundleUtils.h"
#include "content/ResManager.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/toolkit/UIRoot.h"
#include "ui/BaseLua.h"
#include "ui/MsgBox.h"
#include "ui/MsgTips.h"
#include "ui/StuckChecker.h"
#include "ui/UIManager.h"
#include "ui/UITemplates.h"

namespace Com::Vossa::Framework::Manager {

using Utils::BundleUtils;

namespace {
// Loading and unloading through ResManager both use this path, so the two must keep naming the
// same asset.
constexpr const char* kMsgTemplate = "Prefabs/CommonPrefabs/Msg.prefab";
// Set by a press, consumed by the next frame's update.
bool backKeyPending = false;

// Resources serves the template when templates come from there or when no ResManager exists. Once
// a ResManager is found its answer is final: an asset that is missing or no prefab gives null,
// with no second try.
engine::Prefab* LoadMsgTemplate() {
    if (UI::TemplatesFromResources()) return engine::Resources::LoadPrefab(kMsgTemplate);
    if (ResManager* res = ManagerLookup::Find<ResManager>()) return dynamic_cast<engine::Prefab*>(res->LoadAsset(kMsgTemplate));
    return engine::Resources::LoadPrefab(kMsgTemplate);
}
}  // namespace

// The flag is shared by the whole process, and several presses before the next Update count as
// one.
void UIManager::PressBackKey() { backKeyPending = true; }

// ---- message root ----

engine::Transform* UIManager::MsgRoot() {
    // Creates the root on demand, so each method that reaches a message panel through MsgChild may
    // be the one that instantiates the message layer.
    CreateMsgRoot();
    return msgRoot_ ? &msgRoot_->transform() : nullptr;
}

void UIManager::CreateMsgRoot() {
    if (msgRoot_) return;
    engine::Prefab* prefab = LoadMsgTemplate();
    // msgRoot_ stays empty on failure, so the next call tries to load again.
    if (!prefab) {
        Debugger::LogError("Prefab {0} could not found!", std::string(kMsgTemplate));
        return;
    }
    toolkit::UIRoot* root = UIRoot();
    engine::GameObject* go = engine::Instantiate(*prefab, root ? &root->gameObject() : nullptr);
    if (!go) return;
    go->transform().localScale = {1, 1, 1};
    go->transform().localPosition = {0, 0, 0};
    go->set_name("Msg");
    msgRoot_ = go;
}

void UIManager::DestroyMsgRoot() {
    if (!msgRoot_) return;
    // Destroyed at once, not deferred, so the object is gone before its asset is unloaded below.
    engine::DestroyImmediate(*msgRoot_);
    msgRoot_ = nullptr;
    if (!UI::TemplatesFromResources())
        if (ResManager* res = ManagerLookup::Find<ResManager>()) res->UnLoadAsset(kMsgTemplate);
}

// The cache is one of the manager's own fields, filled on first success. A child that was not
// found is searched for again on the next call.
engine::GameObject* UIManager::MsgChild(engine::Ref<engine::GameObject>& cache, const char* name) {
    if (!cache) {
        engine::Transform* root = MsgRoot();
        if (!root) return nullptr;
        cache = root->gameObject().FindChild(name);
    }
    return cache.get();
}

UI::MsgTips* UIManager::Tips() {
    if (!msgTips_)
        if (engine::GameObject* panel = MsgChild(msgPanel_, "MsgPanel")) msgTips_ = panel->GetComponent<UI::MsgTips>();
    return msgTips_.get();
}

// ---- message boxes ----

engine::GameObject* UIManager::TopMsgBox() const { return msgBoxQueue_.empty() ? nullptr : msgBoxQueue_.front().get(); }

void UIManager::CreateMsgBox(const std::string& path, int depth, CallbackObject cb) {
    DisableControl();
    const std::string name = GetLayerName(path);
    const std::string resPath = BundleUtils::ResPath(path);
    engine::Ref<UIManager> self = this;
    UI::LoadTemplateAsync(path, resPath, [self, name, resPath, depth, cb](engine::Object* asset) {
        // Unlike CreateLayer, this reports to cb even when the manager is gone.
        if (!self) {
            if (cb) cb(nullptr);
            return;
        }
        UIManager& me = *self;
        auto* prefab = dynamic_cast<engine::Prefab*>(asset);
        engine::GameObject* go = prefab ? engine::Instantiate(*prefab, me.UIParent()) : nullptr;
        // Covers both a missing prefab and a failed instantiation; input is released before cb
        // hears of it.
        if (!go) {
            me.EnableControl();
            Debugger::LogWarning("Prefab " + resPath + " could not found!");
            // The caller hears of the failure instead of waiting for ever.
            if (cb) cb(nullptr);
            return;
        }
        go->transform().localScale = {1, 1, 1};
        go->transform().localPosition = {0, 0, 0};
        go->transform().localEulerAngles = {0, 0, 0};
        go->set_name(name);
        MsgBox* box = go->GetComponent<MsgBox>();
        // Kept on the box because DestroyMsgBox and DestroyAllMsgBox read it to schedule the
        // unload.
        if (box) box->resPath = resPath;
        AdapterDepth(go, depth);
        me.EnableControl();
        // A destroyed box left at the head would make the queue look occupied, and the new box
        // would be parked without ever being shown in its turn.
        std::erase_if(me.msgBoxQueue_, [](const auto& r) { return !r; });
        if (me.msgBoxQueue_.empty()) {
            if (box) box->Show();
        } else {
            // A waiting box stays active but is moved 10000 away on z. With A showing and B
            // waiting, closing A puts B back at 0 and calls its Show.
            go->transform().localPosition = {0, 0, 10000};
        }
        me.msgBoxQueue_.push_back(go);
        if (cb) cb(go);
    });
}

void UIManager::DestroyMsgBox(engine::GameObject* obj) {
    if (!obj) return;
    try {
        std::erase_if(msgBoxQueue_, [](const auto& r) { return !r; });
        // obj may be any object inside the box, such as a button, but just the head of the queue
        // can be closed.
        if (msgBoxQueue_.empty() || !IsInside(obj, msgBoxQueue_.front().get())) {
            Debugger::LogError("Try to destroy an not top MessageBox");
            return;
        }
        engine::GameObject* head = msgBoxQueue_.front().get();
        msgBoxQueue_.pop_front();
        MsgBox* box = head->GetComponent<MsgBox>();
        ScheduleUnload(box ? box->resPath : std::string());
        engine::Destroy(*head);
        // Waiting boxes may have been destroyed by now; they are dropped so that the next head is
        // a live one.
        std::erase_if(msgBoxQueue_, [](const auto& r) { return !r; });
        if (!msgBoxQueue_.empty()) {
            engine::GameObject* next = msgBoxQueue_.front().get();
            next->transform().localPosition = {0, 0, 0};
            if (MsgBox* nb = next->GetComponent<MsgBox>()) nb->Show();
        }
    } catch (const std::exception& e) {
        Debugger::LogError(e.what());
    }
}

void UIManager::DestroyAllMsgBox() {
    GameHost::Get().SetPressedQuit(false);
    // No waiting box is shown in between, since all of them go. Each has its own template unload
    // scheduled.
    for (auto& ref : msgBoxQueue_) {
        if (!ref) continue;
        MsgBox* box = ref->GetComponent<MsgBox>();
        ScheduleUnload(box ? box->resPath : std::string());
        engine::Destroy(*ref);
    }
    msgBoxQueue_.clear();
}

// ---- loading veil and blockers ----

void UIManager::ShowLoading(float delay) {
    engine::GameObject* veil = MsgChild(loadingLayer_, "LoadingPanel");
    if (!veil) return;
    veil->SetActive(true);
    // The spinner is taken to be the veil's first child, so the order of children in the template
    // matters.
    if (!loadingContainer_ && !veil->children().empty()) loadingContainer_ = veil->children().front().get();
    // Each show and hide takes a new number. ShowLoading(2) may get 1; a HideLoading one second
    // later makes it 2, so the delayed call holding 1 does nothing.
    const int id = ++loadingShowId_;
    if (!loadingContainer_) return;
    if (delay <= 0) {
        // An earlier call's wait may have hidden it: without a delay the spinner shows at once.
        loadingContainer_->SetActive(true);
    } else {
        loadingContainer_->SetActive(false);
        engine::Ref<UIManager> self = this;
        GameHost::Get().DelayCall(
            [self, id] {
                // A veil hidden (or shown again) meanwhile keeps its spinner as it is now.
                if (self && self->loadingShowId_ == id && self->loadingLayer_ && self->loadingLayer_->activeSelf() && self->loadingContainer_)
                    self->loadingContainer_->SetActive(true);
            },
            delay);
    }
}

void UIManager::HideLoading() {
    engine::GameObject* veil = MsgChild(loadingLayer_, "LoadingPanel");
    if (!veil) return;
    ++loadingShowId_;
    veil->SetActive(false);
    if (!loadingContainer_ && !veil->children().empty()) loadingContainer_ = veil->children().front().get();
    // Leaves the spinner active under the hidden veil, undoing the hiding by a delayed show that
    // was cut short.
    if (loadingContainer_) loadingContainer_->SetActive(true);
}

// A plain switch, not a counter: two calls are undone by one EnableControl.
void UIManager::DisableControl() {
    if (engine::GameObject* p = MsgChild(disableLayer_, "DisablePanel")) p->SetActive(true);
}
void UIManager::EnableControl() {
    if (engine::GameObject* p = MsgChild(disableLayer_, "DisablePanel")) p->SetActive(false);
}
bool UIManager::IsControlEnable() {
    engine::GameObject* p = MsgChild(disableLayer_, "DisablePanel");
    return p && p->activeSelf();
}
// Uses a panel of its own, so the EnableControl at the end of a template load does not lift a
// manual block.
void UIManager::ManualDisableControl() {
    if (engine::GameObject* p = MsgChild(manualDisableLayer_, "ManualDisablePanel")) p->SetActive(true);
}
void UIManager::ManualEnableControl() {
    if (engine::GameObject* p = MsgChild(manualDisableLayer_, "ManualDisablePanel")) p->SetActive(false);
}
// Switches just the checker component on or off; whether the panel itself is active does not
// change.
void UIManager::EnableManualDisableLayerStuck(bool enable) {
    if (engine::GameObject* p = MsgChild(manualDisableLayer_, "ManualDisablePanel"))
        if (auto* checker = p->GetComponent<Utils::StuckChecker>()) checker->set_enabled(enable);
}

void UIManager::PopMsg(const std::string& text, int type, engine::Texture2D* tex) {
    if (UI::MsgTips* tips = Tips()) tips->PopMsg(text, type, tex);
}

// ---- back key ----

void UIManager::Update() {
    if (backKeyPending) {
        // Cleared before the handling, so a press made during it is kept for the next frame.
        backKeyPending = false;
        OnBackKey();
    }
}

void UIManager::OnBackKey() {
    std::erase_if(msgBoxQueue_, [](const auto& r) { return !r; });
    // Message boxes take the key before any layer. A head without a MsgBox component still uses it
    // up, and the layer below hears nothing.
    if (!msgBoxQueue_.empty()) {
        if (MsgBox* box = msgBoxQueue_.front()->GetComponent<MsgBox>()) box->OnCancel();
        return;
    }
    engine::GameObject* top = Top();
    if (!top) return;
    if (BaseLua* lua = top->GetComponent<BaseLua>()) {
        Debugger::Log("OnEscapeKeyDown " + top->name());
        lua->CallMethod("OnEscapeKeyDown");
    }
}

}  // namespace Com::Vossa::Framework::Manager
