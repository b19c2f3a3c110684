/*
 * Keeps the open screens as an ordered stack, bottom first, beside a map from layer name to
 * object. Opening loads a template asynchronously, instantiates it under the "Gui" object, enters
 * it in both containers and lets StackLayer settle visibility, depth and the script binding.
 * Closing goes through DestroyLayerObject, which takes the layer out of both containers before
 * destroying it; the backward calls then refresh the layer that has become the top. A layer's
 * object name must stay equal to its map key, since closing finds the entry by that name.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <exception>

#include "content/BundleUtils.h"
#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/Util.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/toolkit/UICamera.h"
#include "platform/toolkit/UIPanel.h"
#include "platform/toolkit/UIRoot.h"
#include "ui/BaseLua.h"
#include "ui/UITemplates.h"

namespace Com::Vossa::Framework::Manager {

using Utils::BundleUtils;

namespace {

// Callers pass plain arithmetic such as n - 1 or count - n, so an index outside the list yields
// null here instead of reading past its ends.
engine::GameObject* At(const std::vector<engine::Ref<engine::GameObject>>& list, int idx) {
    if (idx < 0 || idx >= static_cast<int>(list.size())) return nullptr;
    return list[idx].get();
}

// Every UI root of the scene, inactive ones included.
std::vector<toolkit::UIRoot*> SceneRoots() {
    std::vector<toolkit::UIRoot*> out;
    for (engine::GameObject* root : engine::GameObject::Roots())
        for (toolkit::UIRoot* r : root->GetComponentsInChildren<toolkit::UIRoot>(true)) out.push_back(r);
    return out;
}

}  // namespace

// ---- scene lookups ----

void UIManager::Awake() {
    // Starts with an empty stack. Clearing drops the references and does not destroy the objects
    // they pointed to.
    layerDict_.clear();
    layerList_.clear();
    msgBoxQueue_.clear();
    const Utils::Vector2 size = Utils::Util::GetDeviceSize();
    // Both conditions are needed to fit by width. fitHeight below is the negation, so exactly one
    // of the two is set on a root.
    const bool fitWidth = GameHost::Get().IPadBg() && Utils::Util::IsHighHWRate();
    for (toolkit::UIRoot* root : SceneRoots()) {
        root->manualWidth = static_cast<int>(size.x);
        root->manualHeight = static_cast<int>(size.y);
        root->fitWidth = fitWidth;
        root->fitHeight = !fitWidth;
        // No break here, unlike in UIRoot(): the remaining roots still need their size, and with
        // several "MainGui" roots the last one is kept.
        if (root->CompareTag("MainGui")) uiRoot_ = root;
    }
}

// The result is cached and the scene searched again whenever the reference is empty, so a call
// made before the root exists does not spoil later ones.
toolkit::UIRoot* UIManager::UIRoot() {
    if (!uiRoot_) {
        for (toolkit::UIRoot* root : SceneRoots()) {
            if (root->CompareTag("MainGui")) {
                uiRoot_ = root;
                break;
            }
        }
    }
    return uiRoot_.get();
}

engine::GameObject* UIManager::UIParent() {
    if (!uiParent_) uiParent_ = engine::GameObject::FindWithTag("Gui");
    return uiParent_.get();
}

// Searched beneath the main root, inactive children included. Without a main root this returns
// null, and the next call tries again.
toolkit::UICamera* UIManager::UICamera() {
    if (!uiCamera_) {
        if (toolkit::UIRoot* root = UIRoot()) uiCamera_ = root->gameObject().GetComponentInChildren<toolkit::UICamera>(true);
    }
    return uiCamera_.get();
}

// ---- queries ----

void UIManager::DropDestroyedLayers() const {
    // A destroyed object can linger while its destruction is pending, so such a layer counts as
    // gone already. Both containers are pruned with the same test to keep them in step.
    auto gone = [](const engine::Ref<engine::GameObject>& r) { return !r || r->IsPendingDestroy(); };
    std::erase_if(layerList_, gone);
    std::erase_if(layerDict_, [&](const auto& entry) { return gone(entry.second); });
}

// Pruning comes before counting, which lets Top and Root call back() or front() straight after a
// non-zero count.
int UIManager::LayerCount() const {
    DropDestroyedLayers();
    return static_cast<int>(layerList_.size());
}
engine::GameObject* UIManager::Top() const { return LayerCount() == 0 ? nullptr : layerList_.back().get(); }
engine::GameObject* UIManager::Root() const { return LayerCount() == 0 ? nullptr : layerList_.front().get(); }
// Counts from 1 at the top: with three layers TopN(1) reads index 2 and TopN(3) index 0, while
// TopN(0) asks for index 3 and gets null.
engine::GameObject* UIManager::TopN(int n) const { return At(layerList_, LayerCount() - n); }
// Counts from 1 at the bottom: RootN(1) reads index 0, and RootN(0) becomes -1 and gives null.
engine::GameObject* UIManager::RootN(int n) const {
    DropDestroyedLayers();
    return At(layerList_, n - 1);
}
bool UIManager::InRoot() const { return LayerCount() == 1; }
// The index counts from 0 at the bottom, unlike the arguments of TopN and RootN.
engine::GameObject* UIManager::GetLayer(int idx) const {
    DropDestroyedLayers();
    return At(layerList_, idx);
}

// Accepts a path or a bare name and compares it with the top object's current name, so renaming a
// layer object changes the answer.
bool UIManager::InLayer(const std::string& name) const {
    engine::GameObject* top = Top();
    return top && top->name() == GetLayerName(name);
}
bool UIManager::HasLayer(const std::string& name) const { return GetLayerByName(GetLayerName(name)) != nullptr; }
bool UIManager::IsRootLayer(const std::string& name) const {
    engine::GameObject* root = Root();
    return root && root->name() == GetLayerName(name);
}

// Expects a name already reduced by GetLayerName; the map is keyed by such names, so a full path
// finds nothing.
engine::GameObject* UIManager::GetLayerByName(const std::string& layerName) const {
    DropDestroyedLayers();
    auto it = layerDict_.find(layerName);
    return it == layerDict_.end() ? nullptr : it->second.get();
}

// "Prefabs/Shop/ShopPanel.prefab" becomes "ShopPanel". Folders go first, so a dot in a folder name
// cannot cut the result: "a.b/Shop" gives "Shop". Templates of the same file name in different
// folders share one layer name.
std::string UIManager::GetLayerName(const std::string& path) {
    std::string name = path;
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

// Climbs from obj to the ancestor directly below the "Gui" object. The "Gui" object itself, or
// anything outside it, runs out of parents and gives null.
engine::GameObject* UIManager::GetUIOfObject(engine::GameObject* obj) {
    engine::GameObject* parent = UIParent();
    if (!obj || !parent) return nullptr;
    for (engine::GameObject* go = obj; go; go = go->parent())
        if (go->parent() == parent) return go;
    return nullptr;
}

// A layer counts as inside itself, and a null obj is inside nothing.
bool UIManager::IsInside(engine::GameObject* obj, engine::GameObject* layer) const {
    if (!layer) return false;
    for (engine::GameObject* go = obj; go; go = go->parent())
        if (go == layer) return true;
    return false;
}

// ---- depths ----

void UIManager::AdapterDepth(engine::GameObject* obj, int depth) {
    if (!obj) return;
    std::vector<toolkit::UIPanel*> panels = obj->GetComponentsInChildren<toolkit::UIPanel>(true);
    if (panels.empty()) {
        Debugger::LogError("{0} has no UIPanel", obj->name());
        return;
    }
    // Read before the loop, because the loop overwrites the first panel's depth. Panels at 5, 7
    // and 4 moved to depth 100 end at 100, 102 and 99.
    const int first = panels.front()->depth();
    for (toolkit::UIPanel* p : panels) p->set_depth(depth + (p->depth() - first));
}

// ---- opening ----

void UIManager::CreateLayer(const std::string& path, bool isPop, CallbackObject cb) {
    Debugger::Log("CreateLayer " + path);
    const std::string name = GetLayerName(path);
    const std::string resPath = BundleUtils::ResPath(path);
    // A layer that is already open is raised, not loaded again. Its map entry stays as it is and
    // just its place in the list changes.
    if (engine::GameObject* open = GetLayerByName(name)) {
        auto it = std::find_if(layerList_.begin(), layerList_.end(), [&](const auto& r) { return r.get() == open; });
        engine::Ref<engine::GameObject> keep = open;
        if (it != layerList_.end()) layerList_.erase(it);
        layerList_.push_back(keep);
        if (engine::GameObject* parent = open->parent()) {
            open->SetParent(nullptr);
            open->SetParent(parent);
        }
        // Must follow the push above: StackLayer takes the last list entry for the top and starts
        // its walk one below it.
        StackLayer(*open, isPop, resPath);
        if (BaseLua* lua = open->GetComponent<BaseLua>()) lua->StartStep();
        // On this path cb runs before CreateLayer returns; after a load it runs from the load
        // callback.
        if (cb) cb(open);
        return;
    }
    // A repeated request returns before input is blocked, and its cb is not called; the load under
    // way goes on with its own arguments.
    if (UI::IsTemplateLoading(resPath)) {
        Debugger::LogWarning("loading layer {0} multi times", name);
        return;
    }
    // Blocks input while the template loads. Every exit of the callback below that still has a
    // manager lifts the block or schedules the lift.
    DisableControl();
    // The load may outlive the manager, so the callback holds a reference it can test and not a
    // bare this.
    engine::Ref<UIManager> self = this;
    UI::LoadTemplateAsync(path, resPath, [self, name, resPath, isPop, cb](engine::Object* asset) {
        if (!self) return;
        UIManager& me = *self;
        auto* prefab = dynamic_cast<engine::Prefab*>(asset);
        if (!prefab) {
            me.EnableControl();
            Debugger::LogWarning("Prefab {0} not found!", resPath);
            return;
        }
        // Checked again after the wait: a template from another folder with the same file name may
        // have opened this layer meanwhile. This load is then given back.
        if (me.GetLayerByName(name)) {
            Debugger::LogError("create layer {0} multi times", name);
            me.EnableControl();
            UI::UnloadTemplate(resPath);
            return;
        }
        engine::GameObject* go = engine::Instantiate(*prefab, me.UIParent());
        if (!go) {
            me.EnableControl();
            UI::UnloadTemplate(resPath);
            return;
        }
        go->transform().localScale = {1, 1, 1};
        // The name has to equal the map key, because DestroyLayerObject looks the layer up by its
        // object name.
        go->set_name(name);
        me.layerDict_[name] = go;
        me.layerList_.push_back(go);
        me.StackLayer(*go, isPop, resPath);
        if (GameHost::Get().Exists()) {
            // A pop-up keeps input blocked for another 0.3 seconds, a full-screen layer passes a
            // delay of zero, and without a host the block is lifted directly. The callback cb
            // below can therefore run while input is still blocked.
            GameHost::Get().DelayCall([self] { if (self) self->EnableControl(); }, isPop ? 0.3f : 0.0f);
        } else {
            me.EnableControl();
        }
        if (cb) cb(go);
    });
}

void UIManager::StackLayer(engine::GameObject& top, bool isPop, const std::string& resPath) {
    bool underPop = true;
    // The top is the last entry, so the walk begins at count - 2 and goes down to the root.
    for (int i = LayerCount() - 2; i >= 0; --i) {
        engine::GameObject* layer = GetLayer(i);
        if (!layer) continue;
        // Under a new pop-up, layers are left alone down to and including the first that is no
        // pop-up. With Main, Shop, PopA and a new PopB, where Main and Shop are full-screen, PopA
        // and Shop stay and Main is hidden. A layer without BaseLua counts as full-screen. For a
        // full-screen top this test fails at once and all layers below are hidden.
        if (isPop && underPop) {
            BaseLua* lua = layer->GetComponent<BaseLua>();
            underPop = lua && lua->IsPop();
        } else {
            HideLayer(*layer);
        }
    }
    ShowLayer(top);
    if (isPop && LayerCount() > 1) {
        engine::GameObject* below = GetLayer(LayerCount() - 2);
        if (toolkit::UIPanel* panel = below ? below->GetComponent<toolkit::UIPanel>() : nullptr) {
            // Each pop-up sits 20 above the first panel component of the layer directly beneath:
            // over a panel at depth 0, stacked pop-ups start at 20, 40 and 60. Full-screen layers
            // keep the depths they have.
            AdapterDepth(&top, panel->depth() + PopDepthAdd);
        } else {
            Debugger::LogError("layer {0} has no UIPanel", below ? below->name() : std::string("null"));
        }
    }
    BaseLua* lua = top.GetComponent<BaseLua>();
    // Templates need not carry a BaseLua; one is added so that every stacked layer can be
    // initialised.
    if (!lua) lua = top.AddComponent<BaseLua>();
    lua->OnInit(resPath, isPop);
}

// "OnShow" is called just on the change from inactive to active, and before the object is
// activated. The position is reset on each call, even for a visible layer.
void UIManager::ShowLayer(engine::GameObject& layer) {
    layer.transform().localPosition = {0, 0, 0};
    if (!layer.activeInHierarchy()) {
        if (BaseLua* lua = layer.GetComponent<BaseLua>()) lua->CallMethod("OnShow");
        layer.SetActive(true);
    }
}

// "OnHide" runs while the object is still active. A layer already hidden is skipped, so its script
// is not told twice.
void UIManager::HideLayer(engine::GameObject& layer) {
    if (layer.activeInHierarchy()) {
        if (BaseLua* lua = layer.GetComponent<BaseLua>()) lua->CallMethod("OnHide");
        layer.SetActive(false);
    }
}

void UIManager::RefreshLayer(engine::GameObject& layer) {
    try {
        // Undoes the hiding done by StackLayer. With Main, PopA and a full-screen Shop, closing
        // Shop refreshes PopA and then, as PopA is a pop-up, Main beneath it.
        auto refresh = [this](engine::GameObject& l) {
            ShowLayer(l);
            if (BaseLua* lua = l.GetComponent<BaseLua>()) {
                // A failing "OnRefresh" ends the walk.
                lua->CallMethod("OnRefresh");
                if (lua->lastCallFailed) throw std::runtime_error("OnRefresh of " + l.name() + " failed");
            }
        };
        refresh(layer);
        BaseLua* topLua = layer.GetComponent<BaseLua>();
        if (!topLua || !topLua->IsPop()) return;
        for (int i = LayerCount() - 2; i >= 0; --i) {
            // Looked up by index at each step, since "OnRefresh" runs script that may change the
            // stack; an index no longer valid gives null and is skipped.
            engine::GameObject* l = GetLayer(i);
            if (!l) continue;
            refresh(*l);
            BaseLua* lua = l->GetComponent<BaseLua>();
            // The first layer that is no pop-up covers the rest, so those below stay hidden and
            // unrefreshed.
            if (!lua || !lua->IsPop()) break;
        }
    } catch (const std::exception& e) {
        // Failures are logged and go no further, so the backward calls still return their result.
        // Layers refreshed before the failure stay shown.
        Debugger::LogError(e.what());
    }
}

// ---- closing ----

void UIManager::ScheduleUnload(const std::string& resPath) {
    if (!GameHost::Get().Exists()) {
        UI::UnloadTemplate(resPath);
        return;
    }
    // The closure holds just the path, so the unload does not depend on the manager still existing
    // when the three seconds are over.
    GameHost::Get().DelayCall([resPath] { UI::UnloadTemplate(resPath); }, kUnloadDelay);
}

void UIManager::DestroyLayerObject(engine::GameObject& layer) {
    DropDestroyedLayers();
    // Found by identity: another object of the same name is not this layer.
    auto dict = layerDict_.find(layer.name());
    if (dict == layerDict_.end() || dict->second.get() != &layer) {
        Debugger::LogWarning("Try to destroy an unexist layer!");
        return;
    }
    // Both entries go before the script's Destroy runs, so a query made from there no longer finds
    // this layer.
    layerDict_.erase(dict);
    std::erase_if(layerList_, [&](const auto& r) { return r.get() == &layer; });
    BaseLua* lua = layer.GetComponent<BaseLua>();
    // The path is read before lua->Destroy() and the object's destruction.
    ScheduleUnload(lua ? lua->resPath : std::string());
    if (lua) lua->Destroy();
    engine::Destroy(layer);
}

void UIManager::DestroyLayer(const std::string& path) {
    // A name that is not open is ignored without a warning.
    if (engine::GameObject* layer = GetLayerByName(GetLayerName(path))) DestroyLayerObject(*layer);
}

void UIManager::DestroyLayer(engine::GameObject* obj) {
    if (!obj) return;
    // The layer obj belongs to; an object inside a layer that is no layer object is refused.
    engine::GameObject* ui = GetUIOfObject(obj);
    DestroyLayerObject(ui ? *ui : *obj);
}

engine::GameObject* UIManager::Backward(engine::GameObject* source) {
    // A null source closes nothing and just reports the current top.
    if (!source) return Top();
    engine::GameObject* top = Top();
    if (LayerCount() > 1 && IsInside(source, top)) {
        DestroyLayerObject(*source);
        if (engine::GameObject* now = Top()) RefreshLayer(*now);
        return Top();
    }
    // The last remaining layer is not closed here; the null result tells the caller there was
    // nothing to go back to.
    if (LayerCount() == 1 && IsInside(source, top)) {
        Debugger::LogWarning("Have backward to the root layer");
        return nullptr;
    }
    Debugger::LogWarning("Backward from wrong layer, source:{0}, top:{1}", source->name(), top ? top->name() : std::string("null"));
    // The source lies below the top. With A, B, C and source B, BackTo closes C and refreshes B;
    // the code after it then closes B, refreshes A and returns A.
    if (!BackTo(source->name())) return nullptr;
    // BackTo made source's layer the top; a source that is still not inside it would loop.
    top = Top();
    if (LayerCount() > 1 && IsInside(source, top)) {
        DestroyLayerObject(*source);
        if (engine::GameObject* now = Top()) RefreshLayer(*now);
        return Top();
    }
    if (LayerCount() == 1 && IsInside(source, top)) {
        Debugger::LogWarning("Have backward to the root layer");
    }
    return nullptr;
}

engine::GameObject* UIManager::BackTo(const std::string& name) {
    if (LayerCount() < 2) {
        Debugger::LogWarning("Have backward to the root layer");
        return nullptr;
    }
    engine::GameObject* target = GetLayerByName(GetLayerName(name));
    if (!target) {
        Debugger::LogError("Try to backward to an unexist layer");
        return nullptr;
    }
    // The target is already on top, so nothing is closed and no "OnRefresh" is sent.
    if (IsInside(Top(), target)) return target;
    while (Top() && Top() != target) {
        engine::GameObject* top = Top();
        // Taken after Top() has pruned the list, so a smaller size afterwards means the layer was
        // really removed.
        const std::size_t before = layerList_.size();
        DestroyLayerObject(*top);
        // DestroyLayerObject refuses a layer whose map entry does not match. Without this pop the
        // same top would come back and the loop would not end.
        if (layerList_.size() == before) layerList_.pop_back();
    }
    RefreshLayer(*target);
    return target;
}

void UIManager::BacktoRoot() {
    if (LayerCount() <= 1) return;
    // With four layers this closes three and then refreshes once; the layers in between are not
    // refreshed as they surface.
    while (LayerCount() > 1) {
        const std::size_t before = layerList_.size();
        DestroyLayerObject(*Top());
        if (layerList_.size() == before) layerList_.pop_back();
    }
    if (engine::GameObject* root = Top()) RefreshLayer(*root);
}

void UIManager::AddBaseLua(engine::GameObject* obj, const std::string& path) {
    // Binds an object without stacking it: neither container is touched, so the layer queries do
    // not see it. It is initialised as a pop-up.
    if (!obj) return;
    obj->set_name(GetLayerName(path));
    BaseLua* lua = obj->AddComponent<BaseLua>();
    lua->OnInit(BundleUtils::ResPath(path), true);
}

void UIManager::DestroyBaseLua(const std::string& path) {
    // Tears down just the script side of an open layer; the object and its place in the stack
    // remain.
    if (engine::GameObject* layer = GetLayerByName(GetLayerName(path)))
        if (BaseLua* lua = layer->GetComponent<BaseLua>()) lua->Destroy();
}

void UIManager::OnDestroy() {}

// ---- script members ----

void UIManager::Bind(engine::TypeBuilder<UIManager>& b) {
    using GO = engine::GameObject;
    // Properties given as member pointers go straight to the C++ method, so a script reading
    // LayerCount or Top also prunes destroyed layers.
    b.Base<engine::Component>()
        .AsComponent()
        .ReadOnly("UIRoot", [](UIManager& m) { return m.UIRoot(); })
        .ReadOnly("UIParent", [](UIManager& m) {
            // Scripts receive the transform, whereas the C++ method returns the object; the null
            // test avoids dereferencing a missing parent.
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

}  // namespace Com::Vossa::Framework::Manager
