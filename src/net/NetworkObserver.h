#pragma once
// Watches the device's reachability once a second and tells its observers when the device gains a
// local-area (2) or carrier-data (1) connection; losing the network is only noted. One per process,
// on its own scene object "NetworkObserver", made on first use of Instance (main thread).
//
// Callbacks are compared by identity: a C++ callback by the handle it was registered with (copies
// share it), a script function by the script function itself, however often it was handed over.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Variant.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Net {

enum class NetReachability { Unreachable = 0, ViaCarrierData = 1, ViaLocalArea = 2 };

class NetworkObserver : public engine::Component {
public:
    class CallbackNetStatus {
    public:
        CallbackNetStatus() = default;
        explicit CallbackNetStatus(std::function<void(NetReachability)> fn);
        // A script function, called with the state as a number.
        static CallbackNetStatus FromFunction(engine::FunctionRef fn);
        void operator()(NetReachability state) const;
        explicit operator bool() const { return static_cast<bool>(fn_); }
        bool SameAs(const CallbackNetStatus& other) const;

    private:
        std::shared_ptr<const std::function<void(NetReachability)>> fn_;
        engine::FunctionRef script_;  // the script function behind fn_, when there is one
    };

    static NetworkObserver* Instance();

    // Adds cb unless a callback of the same identity is there already.
    void RegisterStatusObserver(const CallbackNetStatus& cb);
    void UnRegisterStatusObserver(const CallbackNetStatus& cb);
    size_t ObserverCount() const { return statusChangeObservers_.size(); }
    NetReachability reachability() const { return reachability_; }

    void Start() override;

    static void Bind(engine::TypeBuilder<NetworkObserver>& b);

private:
    void Init();
    engine::Routine CheckNetwork();
    void RegisterScript(engine::FunctionRef fn);
    void UnRegisterScript(engine::FunctionRef fn);

    static inline engine::Ref<NetworkObserver> instance_;
    static inline std::mutex lock_;
    NetReachability reachability_ = NetReachability::Unreachable;
    std::vector<CallbackNetStatus> statusChangeObservers_;
};

}  // namespace Com::Vossa::Framework::Net
