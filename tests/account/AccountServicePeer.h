#pragma once
// The loopback account service (tests/peers/account_service.py) with the test certificates: a CA
// and a server certificate for 127.0.0.1 signed by it, trusted through the settings, and a second
// pair that nothing trusts. Started and ended by its pid through the shared launcher.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/SDKConfig.h"
#include "core/GameConfig.h"
#include "platform/host/Activity.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/host/HttpPlugin.h"
#include "support/ConsoleCapture.h"
#include "support/HttpPeer.h"
#include "support/Peers.h"

namespace accounttest {

// The certificates by the names the flows use (support/HttpPeer.h makes them).
struct TestCerts {
    std::string ca, cert, key;
    std::string otherCa, otherCert, otherKey;
    bool ok = false;

    static const TestCerts& Get() {
        static const TestCerts certs = [] {
            const auto& made = testsupport::TestCertificates::Shared();
            const auto& trusted = made.pair("trusted");
            const auto& other = made.pair("other");
            return TestCerts{trusted.ca, trusted.cert, trusted.key, other.ca, other.cert, other.key, made.ok()};
        }();
        return certs;
    }
};

class AccountServicePeer {
public:
    AccountServicePeer(const std::string& clientid, const std::string& clientkey, const std::string& marker,
                       bool untrustedCertificate = false)
        : clientid_(clientid), clientkey_(clientkey) {
        const TestCerts& certs = TestCerts::Get();
        if (!certs.ok) return;
        process_ = std::make_unique<testsupport::PeerProcess>(
            std::vector<std::string>{testsupport::Python(), testsupport::PeerScript("account_service.py"), "--cert",
                                     untrustedCertificate ? certs.otherCert : certs.cert, "--key",
                                     untrustedCertificate ? certs.otherKey : certs.key, "--clientid", clientid, "--clientkey",
                                     clientkey, "--marker", marker},
            testsupport::PeerProcess::Options{.stopSignal = SIGTERM});
        // The service prints "PORT CONTROLPORT" first.
        const std::string line = process_->ReadLine(10).value_or("");
        if (std::sscanf(line.c_str(), "%d %d", &port_, &controlPort_) != 2) port_ = controlPort_ = 0;
    }
    AccountServicePeer(const AccountServicePeer&) = delete;
    AccountServicePeer& operator=(const AccountServicePeer&) = delete;

    bool running() const { return port_ > 0 && controlPort_ > 0; }

    // The account client's identity and bases point here, and its requests take the host's road
    // on a device that trusts the test CA. False when a base is refused.
    bool ServeThroughTheHost() const {
        namespace core = Vossa::EngineSDK::Core;
        core::SDKConfig::Clear();
        core::SDKConfig::set_clientid(clientid_);
        core::SDKConfig::set_clientkey(clientkey_);
        if (!core::SDKConfig::set_remoteWebServer(WebBase()) || !core::SDKConfig::set_remoteServer(WebBase() + "v1/"))
            return false;
        host::DeviceConfig device;
        device.caFile = TestCerts::Get().ca;
        host::Activity::Current().Reset(device);
        GameConfig::androidNativeHttp = true;
        return true;
    }
    std::string WebBase() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string TestWebBase() const { return WebBase() + "test/"; }

    nlohmann::json Control(const std::string& path, const nlohmann::json& body = nullptr) const {
        const std::string url = "http://127.0.0.1:" + std::to_string(controlPort_) + path;
        const host::HttpResult r = host::PerformHttp(url, body.is_null() ? std::string() : body.dump(), 10);
        return r.code == 0 ? nlohmann::json::parse(r.body, nullptr, false) : nlohmann::json();
    }
    nlohmann::json Requests() const { return Control("/requests"); }
    nlohmann::json State() const { return Control("/state"); }
    void Fault(const std::string& endpoint, const std::string& kind, double seconds = 0) const {
        Control("/fault", {{"endpoint", endpoint}, {"kind", kind}, {"seconds", seconds}});
    }
    // Field names of the n-th request from the end (0: the last).
    std::vector<std::string> FieldNames(const nlohmann::json& request) const {
        std::vector<std::string> names;
        for (const auto& f : request["fields"]) names.push_back(f[0].get<std::string>());
        return names;
    }

private:
    std::string clientid_, clientkey_;
    std::unique_ptr<testsupport::PeerProcess> process_;
    int port_ = 0;
    int controlPort_ = 0;
};


// The canary scan: the service's marker (carried by every secret of a run) in no console line and
// in no file of the data folder, preferences saved first.
inline void ScanForTheMarker(const testsupport::ConsoleCapture& console, const std::string& marker) {
    for (const std::string& line : console.Texts()) EXPECT_EQ(line.find(marker), std::string::npos) << line;
    ASSERT_TRUE(engine::PlayerPrefs::Save());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(engine::Application::persistentDataPath())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find(marker), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0u);
}

}  // namespace accounttest
