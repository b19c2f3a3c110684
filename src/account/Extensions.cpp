#include "account/Extensions.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "account/AccountBridge.h"
#include "account/WebViewObject.h"
#include "core/Debugger.h"
#include "platform/engine/Application.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/host/Browser.h"

namespace Vossa::EngineSDK::Extension {

void BrowserForEngine::OpenURL(const std::string& url) { host::Browser::Open(url); }

std::string DeviceInfoForEngine::UDID() { return engine::SystemInfo::deviceUniqueIdentifier(); }

std::string DeviceInfoForEngine::DeviceInfo() {
    if (!deviceInfo_) {
        nlohmann::ordered_json info = nlohmann::ordered_json::object();
        info["deviceUniqueIdentifier"] = engine::SystemInfo::deviceUniqueIdentifier();
        info["deviceModel"] = engine::SystemInfo::deviceModel();
        info["deviceName"] = engine::SystemInfo::deviceName();
        info["operatingSystem"] = engine::SystemInfo::operatingSystem();
        deviceInfo_ = info.dump();
    }
    return *deviceInfo_;
}

void WebViewBrowser::OpenURL(const std::string& url) {
    try {
        const engine::Prefab* prefab = engine::Resources::LoadPrefab(kTemplate);
        if (!prefab) throw std::runtime_error(std::string("no template ") + kTemplate);
        engine::GameObject* go = engine::Instantiate(*prefab);
        WebViewObject* view = go ? go->GetComponentInChildren<WebViewObject>(true) : nullptr;
        if (!view) {
            if (go) engine::Destroy(go);
            throw std::runtime_error(std::string("no web view in ") + kTemplate);
        }
        view->url = url;
        engine::Ref<WebViewObject> weak(view);
        view->onLoadComplete = [weak](bool success, const std::string& errorText) {
            if (!weak) return;
            if (success) weak->Show(false, false, 0.4f);
            else Debugger::Log("Something wrong in webview loading: " + errorText);
        };
        view->onMessage = [weak](const WebViewMessage& message) {
            if (!weak) return;
            if (message.path == "close") engine::Destroy(&weak->gameObject());
            AccountBridge::SDKManager().OnReceivedMessage(*weak, message.rawMessage);
        };
        view->insetsFor = [](WebViewOrientation) { return WebViewInsets{}; };
        view->Load();
    } catch (const std::exception& e) {
        Debugger::LogError(std::string("Can not open webview ") + e.what());
        host::Browser::Open(url);
    }
}

}  // namespace Vossa::EngineSDK::Extension

namespace Vossa::EngineSDK {

WebViewMessage WebViewMessage::Parse(const std::string& raw) {
    WebViewMessage m;
    m.rawMessage = raw;
    std::string rest = raw;
    if (const size_t sep = rest.find("://"); sep != std::string::npos) {
        m.scheme = rest.substr(0, sep);
        rest = rest.substr(sep + 3);
    }
    if (const size_t q = rest.find('?'); q != std::string::npos) {
        m.query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    while (!rest.empty() && rest.back() == '/') rest.pop_back();
    m.path = rest;
    return m;
}

void WebViewObject::CompleteLoad(bool success, const std::string& errorText) {
    loading = false;
    if (onLoadComplete) onLoadComplete(success, errorText);
}

void WebViewObject::ReceivePageMessage(const std::string& raw) {
    if (onMessage) onMessage(WebViewMessage::Parse(raw));
}

void WebViewObject::Bind(engine::TypeBuilder<WebViewObject>& b) {
    b.Base<engine::Component>().AsComponent().Hidden();
}

}  // namespace Vossa::EngineSDK
