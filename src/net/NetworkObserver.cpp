/*
 * Polls the engine's reachability in a coroutine and calls the registered callbacks when it
 * changes to a connected state. Instance creates the component and records the state at that
 * moment, so the first poll reports only a change from it; Start then launches the polling. Script
 * functions are wrapped as callbacks first, so they share one observer list with the C++
 * callbacks.
 */
#include "net/NetworkObserver.h"

#include <algorithm>

#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reachability.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Net {

namespace {

NetReachability Current() {
    switch (engine::Reachability::internetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return NetReachability::ViaLocalArea;
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return NetReachability::ViaCarrierData;
        default: return NetReachability::Unreachable;
    }
}

}  // namespace

NetworkObserver::CallbackNetStatus::CallbackNetStatus(std::function<void(NetReachability)> fn) {
    if (!fn) return;
    fn_ = std::make_shared<const std::function<void(NetReachability)>>(std::move(fn));
}

NetworkObserver::CallbackNetStatus NetworkObserver::CallbackNetStatus::FromFunction(engine::FunctionRef fn) {
    CallbackNetStatus cb;
    if (!fn) return cb;
    // Kept beside the wrapper because each call here makes a new `fn_`. Without it, SameAs could
    // not match a script function handed over a second time, and unregistering would find nothing.
    cb.script_ = fn;
    cb.fn_ = std::make_shared<const std::function<void(NetReachability)>>([fn](NetReachability state) {
        const engine::Variant arg(static_cast<int>(state));
        fn->Call(std::span<const engine::Variant>(&arg, 1));
    });
    return cb;
}

bool NetworkObserver::CallbackNetStatus::SameAs(const CallbackNetStatus& other) const {
    if (script_ || other.script_) return engine::SameFunction(script_, other.script_);
    // Two empty callbacks do not count as the same. Wrapping one C++ function twice gives two
    // identities; only copies of one wrapper match.
    return fn_ && fn_ == other.fn_;
}

void NetworkObserver::CallbackNetStatus::operator()(NetReachability state) const {
    if (fn_) (*fn_)(state);
}

NetworkObserver* NetworkObserver::Instance() {
    if (instance_ && !instance_->IsPendingDestroy()) return instance_.get();
    std::lock_guard guard(lock_);
    // Tested again under the lock, since another caller may have created the observer in between.
    // One about to be destroyed counts as absent, and its replacement starts with an empty
    // observer list.
    if (!instance_ || instance_->IsPendingDestroy()) {
        auto* observer = engine::GameObject::Create("NetworkObserver").AddComponent<NetworkObserver>();
        instance_ = observer;
        observer->Init();
    }
    return instance_.get();
}

void NetworkObserver::Init() {
    reachability_ = Current();
    statusChangeObservers_.clear();
}

void NetworkObserver::RegisterStatusObserver(const CallbackNetStatus& cb) {
    if (!cb) return;
    auto same = [&](const CallbackNetStatus& c) { return c.SameAs(cb); };
    if (std::none_of(statusChangeObservers_.begin(), statusChangeObservers_.end(), same)) statusChangeObservers_.push_back(cb);
}

void NetworkObserver::UnRegisterStatusObserver(const CallbackNetStatus& cb) {
    std::erase_if(statusChangeObservers_, [&](const CallbackNetStatus& c) { return c.SameAs(cb); });
}

void NetworkObserver::RegisterScript(engine::FunctionRef fn) { RegisterStatusObserver(CallbackNetStatus::FromFunction(std::move(fn))); }

void NetworkObserver::UnRegisterScript(engine::FunctionRef fn) {
    UnRegisterStatusObserver(CallbackNetStatus::FromFunction(std::move(fn)));
}

void NetworkObserver::Start() { StartRoutine(CheckNetwork()); }

engine::Routine NetworkObserver::CheckNetwork() {
    for (;;) {
        co_await engine::WaitForSeconds{1.0};
        const NetReachability now = Current();
        if (now == reachability_) continue;
        // Stored before any callback runs, and for a loss too, so that wifi, none, wifi seen by
        // three polls calls the observers on the return. A gap that falls between two polls goes
        // unnoticed.
        reachability_ = now;
        if (now == NetReachability::ViaLocalArea) Debugger::Log("network wifi");
        else if (now == NetReachability::ViaCarrierData) Debugger::Log("network mobile data");
        else {
            Debugger::Log("network invalid");
            continue;
        }
        // Over a snapshot: a callback may register or unregister callbacks.
        const std::vector<CallbackNetStatus> snapshot = statusChangeObservers_;
        // A callback unregistered during this round is still called in it if its turn was to come;
        // one registered during it waits for the next change.
        for (const CallbackNetStatus& cb : snapshot) {
            // One failing observer must not end the polling for all of them.
            try {
                cb(now);
            } catch (const std::exception& e) {
                Debugger::LogError("NetworkObserver callback failed: {0}", e.what());
            }
        }
    }
}

// Under the public names the scripts reach RegisterScript and UnRegisterScript, which wrap the
// script function before the list is touched.
void NetworkObserver::Bind(engine::TypeBuilder<NetworkObserver>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .StaticReadOnly("Instance", &NetworkObserver::Instance)
        .Method("RegisterStatusObserver", &NetworkObserver::RegisterScript)
        .Method("UnRegisterStatusObserver", &NetworkObserver::UnRegisterScript);
}

}  // namespace Com::Vossa::Framework::Net
