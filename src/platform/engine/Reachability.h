#pragma once
// The device's network reachability as the engine reports it. The simulated device sets it from
// host.json ("reachability": "localArea", "carrierData" or "none"; absent: localArea) when an app
// starts; tests and the host may change it at any time from any thread.
namespace engine {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Reachability {
public:
    static NetworkReachability internetReachability();
    static void set_internetReachability(NetworkReachability value);
};

}  // namespace engine
