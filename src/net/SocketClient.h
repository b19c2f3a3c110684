#pragma once
// The one TCP connection to a game server. The scripts' connect, send and close requests are
// queued as actions and run by the network manager's per-frame pump; the socket itself lives on one
// I/O thread of this client (asio), which connects, writes one frame batch at a time, reads up to
// MAX_READ bytes per read, cuts the stream into frames and queues each message as a network event.
//
// Connections: each connect makes a new Connection; a completion that belongs to a connection that
// is no longer the current one (closed, or replaced by a reconnect) does nothing at all, so it can
// neither close the new socket nor raise an event. A read of 0 bytes closes and raises 103 and
// nothing after it; a read error or received data that is not a frame closes and raises 102. Close
// raises no event.
//
// Sending: a connection holds at most kMaxUnsentBytes that the system has not taken yet (a server
// that stops reading fills the system's buffers first; one frame larger than that still goes when
// nothing else waits). A send that would go past it closes the connection and raises 102
// "SocketException: send buffer full ..." instead of queuing: that frame and what waits in the
// client are dropped, so the server gets a prefix of the stream, never one with a hole in it.
// While bytes wait, the system must take some at least every GameConfig::tcpSendTimeout seconds
// (read when connecting; 0 or less: no limit), else the connection closes with 102
// "SocketException: send timed out ...". Either is logged once, as any 102 is; later sends are
// those of a closed connection.
//
// Locks: `lock_` (the socket client's lock) guards the action queue, the current connection, the
// receive buffer and its parse, and the receive cipher. Events are queued from inside it (the event
// lock is taken inside this lock, never the other way round). No caller waits for the I/O thread
// while holding it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/Encrypter.h"
#include "net/SocketFrames.h"

namespace Com::Vossa::Framework::Net {

class SocketClient {
public:
    enum class NetActionType { Connect = 0, Message = 1, Logout = 2 };
    enum class DisType { Exception = 0, Disconnect = 1 };
    // A read takes up to this much: a burst of small frames costs few reads.
    static constexpr int MAX_READ = 64 * 1024;
    // Far above any burst of game messages, small enough that a stalled server costs little.
    static constexpr size_t kMaxUnsentBytes = 4u << 20;

    SocketClient();
    ~SocketClient();  // closes without an event and ends the I/O thread
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Main thread: stores the server and queues a connect; ext is not used.
    void Connect(const std::string& host, int port, const std::string& ext = {});
    // Main thread: queues a complete frame for sending.
    void SendMessage(std::string frame);
    // Main thread, once per frame: runs the queued actions in order.
    void PumpActions();

    // Any thread: closes at once; pending actions are dropped; no event.
    void Close();
    void Logout() { Close(); }
    void ClearEvents();
    void ClearMemStream();

    size_t RemainingBytes() const;
    size_t PendingActions() const;
    // Bytes of the current connection's sends that the system has not taken yet.
    size_t UnsentBytes() const;
    bool WithMsgSN() const { return withMsgSN_.load(std::memory_order_relaxed); }
    void SetWithMsgSN(bool on) { withMsgSN_.store(on, std::memory_order_relaxed); }
    bool IsConnected() const;
    // The state received frames are deciphered with (null: in the clear); copied.
    void SetReceiveCipher(const RC4Box* box);

    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    // The asio side lives in the .cpp; this header stays light for everything that includes the
    // network manager.
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> withMsgSN_{false};
    // Main thread only.
    std::string host_;
    int port_ = 0;
};

}  // namespace Com::Vossa::Framework::Net
