#pragma once
// NetworkTest: network checks the scripts can run. Every check blocks the calling thread (the
// main thread when a script calls it) until it is done.
//
//   GetExternalIP()          the caller's public IPv4 address from the page at IPQueryURL (the
//                            first match of regexPattern in it), or the localized "could not get
//                            the address" text on failure
//   GetIpByHostName(name)    the first address the name resolves to; "" for "" or a failure
//   StartPing(target, ms)    a Ping handle after the echo completed or ms passed
//   TryConnectRemotePort(ip, port, ms)   whether a TCP connect succeeds within ms
//   SetAdapterEnable(name, on)           Windows desktops only; an error elsewhere
//
// It lives beside the account client because its failure text is one of the account texts
// (Localize).
#include <memory>
#include <string>

namespace engine {
class Ping;
template <class T>
class TypeBuilder;
}  // namespace engine

class NetworkTest {
public:
    // Settings the scripts read and write. IPQueryURL's default is a setting of the build.
    static std::string IPQueryURL;
    static std::string regexPattern;

    static std::string GetExternalIP();
    static std::string GetIpByHostName(const std::string& hostName);
    static std::shared_ptr<engine::Ping> StartPing(const std::string& target, int timeout);
    static bool TryConnectRemotePort(const std::string& remoteIP, int port, int timeout);
    static void SetAdapterEnable(const std::string& interfaceName, bool enable);

    static void Bind(engine::TypeBuilder<NetworkTest>& b);
};
