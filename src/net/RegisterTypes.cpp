/*
 * Enters four component and utility types in the engine's type registry under their full dotted
 * names, which are plain strings separate from the C++ names.
 */
#include "net/RegisterTypes.h"

#include <mutex>

#include "net/ByteBuffer.h"
#include "net/NetworkManager.h"
#include "net/NetworkObserver.h"
#include "net/XYZ3DRotator.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Net {

void RegisterTypes() {
    static std::once_flag once;
    // A concurrent caller waits here until the first has finished.
    std::call_once(once, [] {
        engine::Register<NetworkManager>("Com.Vossa.Framework.Net.NetworkManager");
        engine::Register<NetworkObserver>("Com.Vossa.Framework.Net.NetworkObserver");
        engine::Register<Utils::ByteBuffer>("Com.Vossa.Framework.Utils.ByteBuffer");
        engine::Register<Utils::XYZ3DRotator>("Com.Vossa.Framework.Utils.XYZ3DRotator");
    });
}

}  // namespace Com::Vossa::Framework::Net
