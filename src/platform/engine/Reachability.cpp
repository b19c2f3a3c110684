/*
 * Holds the reachability in one process-wide atomic, which is set from host.json at load and can
 * be overwritten by the setter. A missing file or key selects the local area network.
 */
#include "platform/engine/Reachability.h"

#include <atomic>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace {

std::atomic<NetworkReachability> current{NetworkReachability::ReachableViaLocalAreaNetwork};

}  // namespace

namespace detail {

bool LoadReachability(const AppSettings& settings, std::string* error) {
    NetworkReachability value = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::ifstream in(settings.appFolder / "host.json");
    if (in) {
        // Parsing without exceptions turns malformed JSON into a discarded value, which is no
        // object, so the default stands.
        const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
        if (json.is_object() && json.contains("reachability")) {
            const nlohmann::json& v = json["reachability"];
            // A value that is not a string becomes an empty name and ends in the error branch:
            // "reachability": 1 is refused.
            const std::string name = v.is_string() ? v.get<std::string>() : std::string();
            if (name == "localArea") value = NetworkReachability::ReachableViaLocalAreaNetwork;
            else if (name == "carrierData") value = NetworkReachability::ReachableViaCarrierDataNetwork;
            else if (name == "none") value = NetworkReachability::NotReachable;
            else {
                if (error) *error = "host.json: \"reachability\" must be \"localArea\", \"carrierData\" or \"none\"";
                return false;
            }
        }
    }
    // Reached only with a valid value; a refused setting leaves the previous state in place.
    current.store(value);
    return true;
}

}  // namespace detail

NetworkReachability Reachability::internetReachability() { return current.load(); }

void Reachability::set_internetReachability(NetworkReachability value) { current.store(value); }

}  // namespace engine
