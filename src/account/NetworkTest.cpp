#include "account/NetworkTest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

#include "account/Localize.h"
#include "core/Debugger.h"
#include "net/HttpClient.h"
#include "platform/engine/Ping.h"
#include "platform/engine/TypeBuilder.h"

#ifndef VOSSA_IP_QUERY_URL
#define VOSSA_IP_QUERY_URL "http://checkip.amazonaws.com/"
#endif

std::string NetworkTest::IPQueryURL = VOSSA_IP_QUERY_URL;
std::string NetworkTest::regexPattern = R"(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})";

std::string NetworkTest::GetExternalIP() {
    try {
        Com::Vossa::Framework::Net::HttpClient client(IPQueryURL);
        client.SetVerb(Com::Vossa::Framework::Net::HttpVerb::GET);
        const std::string page = client.GetString("UTF-8");
        std::smatch match;
        if (std::regex_search(page, match, std::regex(regexPattern))) return match.str(0);
        return {};
    } catch (const std::exception&) {
        return Localize::not_get_remote_ip();
    }
}

std::string NetworkTest::GetIpByHostName(const std::string& hostName) {
    if (hostName.empty()) return {};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET6_ADDRSTRLEN] = {0};
    const void* addr = found->ai_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr)
                                                   : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr);
    const bool ok = inet_ntop(found->ai_family, addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? text : std::string();
}

std::shared_ptr<engine::Ping> NetworkTest::StartPing(const std::string& target, int timeout) {
    auto ping = std::make_shared<engine::Ping>(GetIpByHostName(target));
    // The check is meant to hold its caller for the echo: spin, without sleeping, until it answers.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout, 0));
    while (!ping->isDone() && std::chrono::steady_clock::now() < deadline) {
        if (!ping->failure().empty()) break;
        std::this_thread::yield();
    }
    if (const std::string why = ping->failure(); !why.empty())
        Debugger::Log("StartPing " + target + ": " + why, true);
    return ping;
}

bool NetworkTest::TryConnectRemotePort(const std::string& remoteIP, int port, int timeout) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (port < 0 || port > 65535 || inet_pton(AF_INET, remoteIP.c_str(), &addr.sin_addr) != 1) return false;
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return false;
    timeval tv{timeout / 1000, (timeout % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // A non-blocking connect, so that the probe ends at its time-out rather than the system's
    // (which waits minutes for an address that drops the handshake).
    bool connected = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{s, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        connected = poll(&p, 1, std::max(timeout, 0)) == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    close(s);
    return connected;
}

void NetworkTest::SetAdapterEnable(const std::string&, bool) {
    throw std::runtime_error("SetAdapterEnable: network adapters are switched on Windows desktops only");
}

void NetworkTest::Bind(engine::TypeBuilder<NetworkTest>& b) {
    b.StaticProperty("IPQueryURL", &NetworkTest::IPQueryURL)
        .StaticProperty("regexPattern", &NetworkTest::regexPattern)
        .StaticMethod("GetExternalIP", &NetworkTest::GetExternalIP)
        .StaticMethod("GetIpByHostName", &NetworkTest::GetIpByHostName)
        .StaticMethod("StartPing", &NetworkTest::StartPing)
        .StaticMethod("TryConnectRemotePort", &NetworkTest::TryConnectRemotePort)
        .StaticMethod("SetAdapterEnable", &NetworkTest::SetAdapterEnable);
}
