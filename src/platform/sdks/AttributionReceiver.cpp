#include "platform/sdks/AttributionReceiver.h"

#include "platform/sdks/Attribution.h"

namespace sdks {

AttributionReceiver::AttributionReceiver() {
    RegisterMessage("OnDeferredDeeplink", [](const std::string& url) {
        if (auto callback = Attribution::StartedConfig().deferredDeeplink) callback(url);
    });
}

}  // namespace sdks
