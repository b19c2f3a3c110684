/*
 * Sends one ICMP echo from a thread started by the constructor and publishes either a round trip
 * or a failure text. Run tries a datagram socket, then a raw socket, then the ping tool, moving on
 * only when a method reports Unavailable; a NoReply ends the attempt. The waiting loops poll in
 * short slices so that a stop request from the destructor is noticed soon. The result passes to
 * readers through two atomics, the failure text through a mutex.
 */
#include "platform/engine/Ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/engine/TypeBuilder.h"

extern char** environ;

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSliceMs = 20;  // how often a waiting thread looks at its stop request

// Internet checksum: the complement of the sum of big-endian 16-bit words, with carries folded
// back in. An odd last byte counts as a high byte: 01 02 03 gives 0x0102 + 0x0300 = 0x0402, so the
// result is 0xFBFD.
uint16_t Checksum(const uint8_t* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size & 1) sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Unavailable means the method itself could not be used, so Run tries the next one. NoReply means
// it was usable but brought no answer.
enum class Echo { Replied, NoReply, Unavailable };

// One echo over an ICMP socket of the given type; the round trip in ms into rtt.
Echo SocketEcho(int type, const in_addr& to, std::stop_token& stop, int& rtt, std::string& why) {
    Fd s{socket(AF_INET, type | SOCK_CLOEXEC, IPPROTO_ICMP)};
    if (s.fd < 0) {
        why = std::strerror(errno);
        return Echo::Unavailable;
    }
    const bool raw = type == SOCK_RAW;
    // Mixing in a stack address makes pings running at the same time on different threads of one
    // process likely to get different ids.
    const uint16_t id = static_cast<uint16_t>(getpid() ^ reinterpret_cast<uintptr_t>(&s));
    const uint16_t seq = 1;
    uint8_t packet[16] = {ICMP_ECHO, 0, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, seq};
    std::memcpy(packet + 8, "vossaping", 8);
    // Computed while the two checksum bytes are still zero, as the ICMP checksum requires; they
    // are filled in afterwards.
    const uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<uint8_t>(sum >> 8);
    packet[3] = static_cast<uint8_t>(sum);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr = to;
    const auto start = Clock::now();
    if (sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        why = std::string("sending the echo failed: ") + std::strerror(errno);
        return Echo::NoReply;
    }
    const auto deadline = start + std::chrono::milliseconds(Ping::kReplyWaitMs);
    while (!stop.stop_requested() && Clock::now() < deadline) {
        pollfd p{s.fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop condition, which checks both the
        // stop request and the deadline.
        if (poll(&p, 1, kSliceMs) <= 0) continue;
        uint8_t in[1500];
        const ssize_t n = recv(s.fd, in, sizeof in, 0);
        if (n <= 0) continue;
        size_t off = 0;
        // The low four bits of the first byte give the header length in 32-bit words: 0x45 gives 5
        // * 4 = 20 bytes to skip.
        if (raw) off = static_cast<size_t>(in[0] & 0x0F) * 4;  // the IP header comes first
        if (static_cast<size_t>(n) < off + 8) continue;
        const uint8_t* icmp = in + off;
        // A datagram socket's kernel owns the id; a raw socket sees every reply, and on loopback
        // its own request too.
        if (icmp[0] != ICMP_ECHOREPLY) continue;
        if (raw && (icmp[4] != packet[4] || icmp[5] != packet[5])) continue;
        if (icmp[7] != seq) continue;
        rtt = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        return Echo::Replied;
    }
    why = "no echo reply";
    return Echo::NoReply;
}

std::string FindPingTool() {
    for (const char* path : {"/bin/ping", "/usr/bin/ping", "/sbin/ping", "/usr/sbin/ping"})
        if (access(path, X_OK) == 0) return path;
    return {};
}

// One echo by the system's tool; the round trip from its "time=" field.
Echo ToolEcho(const std::string& tool, const std::string& ip, std::stop_token& stop, int& rtt, std::string& why) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return Echo::Unavailable;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on stdout stays open across exec, while the original pipe ends close in the
    // child because of O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string wait = std::to_string(Ping::kReplyWaitMs / 1000);
    std::vector<std::string> argv = {tool, "-n", "-c", "1", "-W", wait, ip};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or the read below would never see end of file after the
    // tool exits.
    close(out[1]);
    Fd reader{out[0]};
    if (rc != 0) {
        why = std::string("cannot run ") + tool + ": " + std::strerror(rc);
        return Echo::Unavailable;
    }
    std::string text;
    bool open = true;
    while (open && !stop.stop_requested()) {
        pollfd p{reader.fd, POLLIN, 0};
        if (poll(&p, 1, kSliceMs) <= 0) continue;
        char buf[512];
        const ssize_t n = read(reader.fd, buf, sizeof buf);
        if (n > 0) text.append(buf, static_cast<size_t>(n));
        else open = false;
    }
    // Still open here means the loop ended on a stop request; the tool is killed so that waitpid
    // does not sit out its wait.
    if (open) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t at = text.find("time=");
    if (at != std::string::npos) {
        // Skips the five characters of "time=" and rounds to the nearest millisecond: 12.4 gives
        // 12 and 0.6 gives 1. SocketEcho truncates instead.
        rtt = static_cast<int>(std::strtod(text.c_str() + at + 5, nullptr) + 0.5);
        return Echo::Replied;
    }
    if (open) why = "stopped";
    else why = "no echo reply (" + tool + " answered " + std::to_string(WEXITSTATUS(status)) + ")";
    return Echo::NoReply;
}

}  // namespace

Ping::Ping(std::string address) : ip_(std::move(address)) {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

Ping::~Ping() {
    // The join follows when thread_ is destroyed. It is declared last and so goes first, while the
    // mutex and strings that Run uses still exist.
    thread_.request_stop();
}

std::string Ping::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void Ping::Fail(std::string why) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(why);
}

void Ping::Run(std::stop_token stop) {
    in_addr to{};
    if (inet_pton(AF_INET, ip_.c_str(), &to) != 1) return Fail("'" + ip_ + "' is no IPv4 address");
    int rtt = -1;
    std::string dgramWhy, rawWhy, toolWhy;
    Echo e = SocketEcho(SOCK_DGRAM, to, stop, rtt, dgramWhy);
    if (e == Echo::Unavailable) e = SocketEcho(SOCK_RAW, to, stop, rtt, rawWhy);
    if (e == Echo::Unavailable) {
        const std::string tool = FindPingTool();
        if (tool.empty()) {
            return Fail("ping is not available here: no unprivileged ICMP socket (" + dgramWhy +
                        "; see net.ipv4.ping_group_range), no raw ICMP socket (" + rawWhy + "), no ping tool");
        }
        e = ToolEcho(tool, ip_, stop, rtt, toolWhy);
        if (e == Echo::Unavailable) return Fail(toolWhy);
    }
    // Reports the reason of the last method tried, since later texts are filled only when the
    // earlier methods were unavailable.
    if (e != Echo::Replied) return Fail(!toolWhy.empty() ? toolWhy : !rawWhy.empty() ? rawWhy : dgramWhy);
    time_.store(rtt);
    // Stored after the time with release order, so a reader that sees isDone() true also sees the
    // round trip.
    done_.store(true, std::memory_order_release);
}

void Ping::Bind(TypeBuilder<Ping>& b) {
    b.ReadOnly("isDone", &Ping::isDone).ReadOnly("time", &Ping::time).ReadOnly("ip", &Ping::ip);
}

}  // namespace engine
