/*
 * Finds or makes the account root and, when the engine wakes it, gives it an HTTP client and an
 * AuthSystem. A file-level pointer names the live root: Awake sets it, while OnDestroy and the
 * destructor clear it. Initialize answers from that pointer first, so the pointer decides whether
 * a second call makes anything.
 */
#include "account/SDKCore.h"

#include "account/AuthSystem.h"
#include "account/Extensions.h"
#include "account/VossaHTTP.h"
#include "core/Debugger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace Vossa::EngineSDK::Core {

namespace {
SDKCore* gInstance = nullptr;
}  // namespace

SDKCore::SDKCore() = default;

SDKCore::~SDKCore() {
    // Cleared only when it is this object, so a root that has already taken over stays reachable.
    if (gInstance == this) gInstance = nullptr;
}

SDKCore* SDKCore::Instance() { return gInstance; }

SDKCore* SDKCore::Initialize() {
    if (gInstance) {
        Debugger::LogWarning("Error : Initialize SDKCore more than once");
        return gInstance;
    }
    engine::GameObject* go = engine::GameObject::Find(kObjectName);
    if (!go) {
        // Find sees active objects only; an inactive root of that name counts too.
        for (engine::GameObject* root : engine::GameObject::Roots())
            if (root->name() == kObjectName && !root->IsPendingDestroy()) go = root;
    }
    if (!go) return engine::GameObject::Create(kObjectName).AddComponent<SDKCore>();
    go->SetActive(true);
    for (SDKCore* core : go->GetComponents<SDKCore>()) {
        if (core->IsPendingDestroy()) continue;
        core->set_enabled(true);
        return core;
    }
    return go->AddComponent<SDKCore>();
}

void SDKCore::Awake() {
    gInstance = this;
    http_ = std::make_shared<VossaCustomHTTP>();
    http_->Init();
    if (!OnException.empty()) {
        // Copied by value, so the client's handler holds no pointer to this component, which the
        // client can outlive.
        toolkit::Delegate<const std::exception&> subscribers = OnException;
        http_->OnException.Add([subscribers](const std::exception& e) { subscribers.Invoke(e); });
    }
    // Covers a SetDeviceInfo that came before Awake and could only store the provider.
    if (deviceInfo_) http_->SetDeviceInfo(deviceInfo_);
    authSystem_ = std::make_shared<AuthSystem>();
}

void SDKCore::OnDestroy() {
    Debugger::Log("SDKCore OnDestroy");
    if (gInstance == this) gInstance = nullptr;
}

void SDKCore::SetDeviceInfo(std::shared_ptr<Extension::IDeviceInfo> info) {
    deviceInfo_ = std::move(info);
    if (http_) http_->SetDeviceInfo(deviceInfo_);
}

void SDKCore::Bind(engine::TypeBuilder<SDKCore>& b) {
    b.Base<engine::Component>().AsComponent().StaticMethod("Instance", &SDKCore::Instance).StaticMethod("Initialize", &SDKCore::Initialize);
}

}  // namespace Vossa::EngineSDK::Core
