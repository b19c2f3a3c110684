#pragma once
// The component on the attribution SDK's scene object (AttributionConfig::objectName): the SDK's
// native side answers by messages to that object, and this component hears them.
//   "OnDeferredDeeplink"(url): the deferred deep-link callback the SDK was started with.
#include "platform/engine/Component.h"

namespace sdks {

class AttributionReceiver : public engine::Component {
public:
    AttributionReceiver();
};

}  // namespace sdks
