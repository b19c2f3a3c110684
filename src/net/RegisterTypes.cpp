#include "net/RegisterTypes.h"

#include <mutex>

#include "net/NetworkManager.h"
#include "net/NetworkObserver.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Net {

void RegisterTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::Register<NetworkManager>("Com.Vossa.Framework.Net.NetworkManager");
        engine::Register<NetworkObserver>("Com.Vossa.Framework.Net.NetworkObserver");
    });
}

}  // namespace Com::Vossa::Framework::Net
