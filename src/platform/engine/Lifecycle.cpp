// Moving objects through their life: activation, enabling, destruction.
#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Console.h"
#include "platform/engine/Transform.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace detail {

// Call only from inside a catch block: the bare throw rethrows the exception being handled, to
// learn its type, and with none in flight it ends the program.
void ReportCallbackException(const char* what, Component& component) {
    try {
        throw;
    } catch (const std::exception& e) {
        Console::Write(LogType::Exception, std::string(what) + " on '" + component.gameObject().name() + "' threw: " + e.what());
    } catch (...) {
        Console::Write(LogType::Exception, std::string(what) + " on '" + component.gameObject().name() + "' threw");
    }
}

// components, updates and lateUpdates are parallel lists indexed by slot_, so they must grow
// together. The calls start null until RefreshFrameCalls fills them in.
void RegisterComponent(Component& component) {
    World& w = W();
    component.slot_ = w.components.size();
    w.components.push_back(&component);
    w.updates.push_back(nullptr);
    w.lateUpdates.push_back(nullptr);
}

namespace {

// Keeps count equal to the number of non-null entries: null to a call adds 1, a call to null takes
// 1 away, and replacing one call with another changes nothing.
void SetFrameCall(std::vector<FrameCall>& calls, std::size_t& count, std::size_t slot, FrameCall call) {
    FrameCall& entry = calls[slot];
    count += (call != nullptr) - (entry != nullptr);
    entry = call;
}

}  // namespace

void UnregisterComponent(Component& component) {
    World& w = W();
    // A component that holds no slot, or has already left it, fails this test, so holes and the
    // counts change once per removal. The slot is emptied rather than erased because erasing would
    // shift the index of every later component.
    if (component.slot_ < w.components.size() && w.components[component.slot_] == &component) {
        w.components[component.slot_] = nullptr;
        SetFrameCall(w.updates, w.updateCount, component.slot_, nullptr);
        SetFrameCall(w.lateUpdates, w.lateUpdateCount, component.slot_, nullptr);
        // Compacted at the end of the frame; in between only once holes are half the list, so
        // destroying many components costs no more than walking the list once.
        if (++w.holes * 2 > w.components.size() && w.walking == 0) w.Compact();
    }
}

// Closes the holes in place and keeps the order: A, null, C becomes A, C, with C's slot_ going
// from 2 to 1. out never passes i, so no entry is overwritten before it is read.
void World::Compact() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i];
        if (!c) continue;
        c->slot_ = out;
        updates[out] = updates[i];
        lateUpdates[out] = lateUpdates[i];
        components[out++] = c;
    }
    components.resize(out);
    updates.resize(out);
    lateUpdates.resize(out);
    holes = 0;
}

}  // namespace detail

using detail::W;

namespace {

bool IsTransform(const Component& c) { return dynamic_cast<const Transform*>(&c) != nullptr; }

// A snapshot of handles, so a loop that runs callbacks survives changes to the owning list. Test
// each handle before use, as an earlier callback may have destroyed its object.
template <class T>
std::vector<Ref<T>> Handles(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<Ref<T>> out;
    out.reserve(owned.size());
    for (const auto& p : owned) out.emplace_back(p.get());
    return out;
}

}  // namespace

// A component gets per-frame calls only once started and while enabled. Types that don't override
// a callback have a null update_ or lateUpdate_, so their entry stays null even then.
void ObjectLifetime::RefreshFrameCalls(Component& c) {
    detail::World& w = W();
    if (c.slot_ >= w.components.size() || w.components[c.slot_] != &c) return;
    const bool on = c.started_ && c.enabledCalled_;
    detail::SetFrameCall(w.updates, w.updateCount, c.slot_, on ? c.update_ : nullptr);
    detail::SetFrameCall(w.lateUpdates, w.lateUpdateCount, c.slot_, on ? c.lateUpdate_ : nullptr);
}

// Change enabledCalled_ through here, or the frame-call lists go on reflecting the old state.
void ObjectLifetime::SetEnabledCalled(Component& c, bool on) {
    c.enabledCalled_ = on;
    RefreshFrameCalls(c);
}

// Brings the callbacks a component has received into line with its flags, and does nothing when
// they already agree. Each flag is set before its callback, so a nested Sync does not repeat it. A
// disabled component on an active object still gets Awake, but not OnEnable.
void ObjectLifetime::Sync(Component& c) {
    if (W().constructing > 0 || c.destroying_ || IsTransform(c)) return;
    GameObject& go = *c.gameObject_;
    if (go.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        detail::Call("Awake", c, [&] { c.Awake(); });
    }
    // Awake may have changed anything; look again before each step.
    if (c.awoken_ && c.enabled_ && go.activeInHierarchy_ && !c.enabledCalled_ && !c.destroying_) {
        SetEnabledCalled(c, true);
        if (!c.started_) W().startQueue.emplace_back(&c);
        detail::Call("OnEnable", c, [&] { c.OnEnable(); });
    }
    // Also catches a component that was switched off during its own OnEnable: OnDisable then
    // follows in the same pass.
    if (c.enabledCalled_ && (!c.enabled_ || !go.activeInHierarchy_)) {
        SetEnabledCalled(c, false);
        detail::Call("OnDisable", c, [&] { c.OnDisable(); });
    }
}

void ObjectLifetime::SyncTree(GameObject& root) {
    // Callbacks may add or remove children and components: walk by handles.
    for (auto& c : Handles(root.components_)) {
        if (c) Sync(*c);
    }
    for (auto& child : Handles(root.children_)) {
        if (child) SyncTree(*child);
    }
}

// Collects only objects whose effective state flips, parents first. A child with activeSelf_ false
// under a parent being activated stays inactive and is not listed, nor is anything below it.
void ObjectLifetime::SetActiveFlags(GameObject& go, bool parentActive, std::vector<Ref<GameObject>>& changed) {
    const bool now = go.activeSelf_ && parentActive;
    if (now != go.activeInHierarchy_) changed.emplace_back(&go);
    go.activeInHierarchy_ = now;
    for (auto& child : go.children_) SetActiveFlags(*child, now, changed);
}

void ObjectLifetime::RefreshActive(GameObject& go) {
    const bool parentActive = go.parent_ ? go.parent_->activeInHierarchy_ : true;
    std::vector<Ref<GameObject>> changed;
    // Flags of the whole hierarchy first, so callbacks see one consistent picture; then the
    // callbacks, parents before children.
    SetActiveFlags(go, parentActive, changed);
    for (auto& ref : changed) {
        if (!ref) continue;
        GameObject& obj = *ref;
        // Routines stop when the object goes inactive; Sync alone, as for a merely disabled
        // component, does not stop them.
        if (!obj.activeInHierarchy_) {
            for (auto& c : obj.components_) StopRoutinesOf(*c);
        }
        for (auto& c : Handles(obj.components_)) {
            if (c) Sync(*c);
        }
    }
}

// Marks the whole tree before any callback runs. From then on Sync ignores these components and a
// nested DestroyNow on any of them returns at once.
void ObjectLifetime::MarkDestroying(GameObject& go) {
    go.destroying_ = true;
    go.MarkPendingDestroy();
    for (auto& c : go.components_) {
        c->destroying_ = true;
        c->MarkPendingDestroy();
    }
    for (auto& child : go.children_) MarkDestroying(*child);
}

void ObjectLifetime::DisableTree(GameObject& go) {
    for (auto& c : go.components_) StopRoutinesOf(*c);
    for (auto& c : Handles(go.components_)) {
        // Calls OnDisable directly, because Sync returns early for components already marked as
        // being destroyed.
        if (c && c->enabledCalled_) {
            SetEnabledCalled(*c, false);
            detail::Call("OnDisable", *c, [&] { c->OnDisable(); });
        }
    }
    for (auto& child : Handles(go.children_)) {
        if (child) DisableTree(*child);
    }
}

void ObjectLifetime::DestroyCallbacks(GameObject& go) {
    for (auto& c : Handles(go.components_)) {
        // OnDestroy goes only to components that had Awake, so one on an object that was never
        // active is removed silently.
        if (c && c->awoken_ && !c->destroyCalled_ && !IsTransform(*c)) {
            c->destroyCalled_ = true;
            detail::Call("OnDestroy", *c, [&] { c->OnDestroy(); });
        }
    }
    for (auto& child : Handles(go.children_)) {
        if (child) DestroyCallbacks(*child);
    }
}

void ObjectLifetime::Unlink(GameObject& go) {
    auto& siblings = go.parent_ ? go.parent_->children_ : W().roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &go; });
    if (it == siblings.end()) return;
    // Ownership leaves the list before the object dies, so destructors that look at the siblings
    // find no half-removed entry.
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    owned.reset();
}

// The order matters: mark, then OnDisable for the whole tree, then OnDestroy for the whole tree,
// then deletion. Every OnDestroy therefore runs while the hierarchy still exists. self is tested
// again after each round of callbacks.
void ObjectLifetime::DestroyNow(GameObject& go) {
    if (go.destroying_) return;
    Ref<GameObject> self(&go);
    MarkDestroying(go);
    DisableTree(go);
    if (self) DestroyCallbacks(go);
    if (self) Unlink(go);
}

// The same steps for a single component, which is then taken out of its object's list. A Transform
// is refused, since it goes only with its object.
void ObjectLifetime::DestroyNow(Component& c) {
    if (c.destroying_ || IsTransform(c)) return;
    Ref<Component> self(&c);
    c.destroying_ = true;
    c.MarkPendingDestroy();
    StopRoutinesOf(c);
    if (c.enabledCalled_) {
        SetEnabledCalled(c, false);
        detail::Call("OnDisable", c, [&] { c.OnDisable(); });
    }
    if (self && c.awoken_ && !c.destroyCalled_) {
        c.destroyCalled_ = true;
        detail::Call("OnDestroy", c, [&] { c.OnDestroy(); });
    }
    if (!self) return;
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    owned.reset();
}

}  // namespace engine
