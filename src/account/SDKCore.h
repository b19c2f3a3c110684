#pragma once
// The account client's root: a component on its own scene object "SDKCore" that owns the signing
// HTTP client and the flows. Made by the account UI's Init through Initialize.
#include <memory>

#include "platform/engine/Component.h"
#include "platform/toolkit/Delegate.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Vossa::EngineSDK::Extension {
class IDeviceInfo;
}

namespace Vossa::EngineSDK::Core {

class VossaHTTP;
class AuthSystem;

class SDKCore : public engine::Component {
public:
    static constexpr const char* kObjectName = "SDKCore";

    SDKCore();
    ~SDKCore() override;

    // The live root, or null.
    static SDKCore* Instance();
    // The live root; else the component on the scene object "SDKCore" (activated, enabled, added
    // when missing); else a new object with a new component.
    static SDKCore* Initialize();

    const std::shared_ptr<VossaHTTP>& http() const { return http_; }
    const std::shared_ptr<AuthSystem>& authSystem() const { return authSystem_; }
    const std::shared_ptr<Extension::IDeviceInfo>& deviceInfo() const { return deviceInfo_; }
    // Also hands it to the client.
    void SetDeviceInfo(std::shared_ptr<Extension::IDeviceInfo> info);

    // Reply-reading failures of this root's client (the subscribers present at creation).
    toolkit::Delegate<const std::exception&> OnException;

    void Awake() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<SDKCore>& b);

private:
    std::shared_ptr<VossaHTTP> http_;
    std::shared_ptr<AuthSystem> authSystem_;
    std::shared_ptr<Extension::IDeviceInfo> deviceInfo_;
};

}  // namespace Vossa::EngineSDK::Core
