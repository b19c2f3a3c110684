#pragma once
// The account client's two doors to the device: how a web page is shown and where the device id
// comes from, with their engine-bound implementations.
#include <memory>
#include <optional>
#include <string>

namespace Vossa::EngineSDK::Extension {

class IBrowser {
public:
    virtual ~IBrowser() = default;
    virtual void OpenURL(const std::string& url) = 0;
};

class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    // The device id of the request field "device".
    virtual std::string UDID() = 0;
    virtual std::string DeviceInfo() = 0;
};

// The system browser.
class BrowserForEngine final : public IBrowser {
public:
    void OpenURL(const std::string& url) override;
};

class DeviceInfoForEngine final : public IDeviceInfo {
public:
    // The engine's device unique identifier.
    std::string UDID() override;
    // On first read: a JSON object of the engine's system information (name -> text, null values
    // left out); the same text afterwards.
    std::string DeviceInfo() override;

private:
    std::optional<std::string> deviceInfo_;
};

// Shows pages in an in-game full-screen web view made from the template kTemplate; when that
// cannot be made, the system browser opens the page instead.
class WebViewBrowser final : public IBrowser {
public:
    static constexpr const char* kTemplate = "Prefabs/WebView";
    void OpenURL(const std::string& url) override;
};

}  // namespace Vossa::EngineSDK::Extension
