#pragma once
// Ping: the engine's ICMP echo to an IPv4 address, started when it is made and answered on a
// thread of its own. isDone() turns true when the echo reply came back; time() is then the round
// trip in milliseconds (-1 before). A ping that gets no reply within a few seconds stays not done.
//
// It uses what the machine allows, in this order: an unprivileged ICMP datagram socket (allowed by
// net.ipv4.ping_group_range), a raw ICMP socket (with CAP_NET_RAW), the system's ping tool. When
// none is there, failure() says so and the ping never completes.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

template <class T>
class TypeBuilder;

class Ping {
public:
    explicit Ping(std::string address);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    int time() const { return isDone() ? time_.load() : -1; }
    const std::string& ip() const { return ip_; }
    // Why the echo could not be sent or answered; empty while nothing went wrong.
    std::string failure() const;

    // How long the thread waits for a reply before it gives up.
    static constexpr int kReplyWaitMs = 4000;

    static void Bind(TypeBuilder<Ping>& b);

private:
    void Run(std::stop_token stop);
    void Fail(std::string why);

    std::string ip_;
    std::atomic<bool> done_{false};
    std::atomic<int> time_{-1};
    mutable std::mutex mutex_;
    std::string failure_;
    std::jthread thread_;
};

}  // namespace engine
