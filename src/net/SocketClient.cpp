#include "net/SocketClient.h"

#include <sys/socket.h>
#include <sys/time.h>

// ThreadSanitizer does not model the standalone fences asio puts around handler calls; handlers run
// on the one I/O thread and reach it through the scheduler's mutex, which TSan does see. asio is
// used in this file only, so the setting is the same for all of it.
#if defined(__SANITIZE_THREAD__)
#define ASIO_DISABLE_FENCED_BLOCK 1
#endif
#include <asio.hpp>

#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/Debugger.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "core/Platform.h"
#include "core/Presentation.h"
#include "net/NetworkManager.h"
#include "platform/engine/Messages.h"

namespace Com::Vossa::Framework::Net {

using asio::ip::tcp;

namespace {

const char* DisTypeName(SocketClient::DisType type) {
    return type == SocketClient::DisType::Exception ? "Exception" : "Disconnect";
}

void SetTimeout(tcp::socket& socket, int option, int seconds) {
    timeval tv{};
    tv.tv_sec = seconds;
    ::setsockopt(socket.native_handle(), SOL_SOCKET, option, &tv, sizeof tv);
}

// Receive buffers come back here when the last payload in them is gone, so that later reads land
// in memory already mapped rather than in fresh pages. Process-wide and never destroyed: payloads
// outlive their client, and the last one may go on any thread.
class ReceiveBuffers {
public:
    // An empty buffer, with room when one came back.
    static std::string Take() {
        Pool& p = P();
        std::lock_guard guard(p.mutex);
        if (p.free.empty()) return {};
        std::string buffer = std::move(p.free.back());
        p.free.pop_back();
        return buffer;
    }
    // A buffer handed to the payloads of one read; it comes back when they are all gone.
    static std::shared_ptr<const std::string> Share(std::string bytes) {
        return std::shared_ptr<const std::string>(new std::string(std::move(bytes)), [](const std::string* shared) {
            std::unique_ptr<std::string> owned(const_cast<std::string*>(shared));
            Give(std::move(*owned));
        });
    }
    static void Give(std::string buffer) {
        if (buffer.capacity() > kLargest) return;
        buffer.clear();
        Pool& p = P();
        std::lock_guard guard(p.mutex);
        if (p.free.size() < kKept) p.free.push_back(std::move(buffer));
    }

private:
    // Enough for the reads that wait to be delivered in a busy frame; a buffer grown for one huge
    // frame is not kept.
    static constexpr size_t kKept = 32;
    static constexpr size_t kLargest = 1u << 20;
    struct Pool {
        std::mutex mutex;
        std::vector<std::string> free;
    };
    static Pool& P() {
        static Pool* pool = new Pool();
        return *pool;
    }
};

}  // namespace

// One socket from one connect. Touched only on the I/O thread after it is made; completions hold
// it alive and test whether it is still the client's current connection.
struct SocketClientConnection {
    explicit SocketClientConnection(asio::io_context& io) : socket(io), resolver(io), sendTimer(io) {}
    tcp::socket socket;
    tcp::resolver resolver;
    std::array<char, SocketClient::MAX_READ> byteBuffer{};
    std::deque<std::string> outQueue;
    std::string writing;  // the batch in flight; empty when none
    size_t written = 0;   // of `writing`, taken by the system
    // Handed over by WriteMessage and not yet taken by the system; written on both threads.
    std::atomic<size_t> unsent{0};
    // The send time-out: the system must take some of a waiting batch this often.
    int sendTimeoutSeconds = 0;
    int receiveTimeoutSeconds = 0;
    asio::steady_timer sendTimer;
    bool sendTimerArmed = false;
    std::chrono::steady_clock::time_point lastProgress;
    bool closed = false;
};

struct SocketClient::Impl {
    using ConnectionPtr = std::shared_ptr<SocketClientConnection>;
    using Results = tcp::resolver::results_type;

    explicit Impl(SocketClient& owner) : owner(owner) {}

    SocketClient& owner;

    // The socket client's lock.
    mutable std::mutex lock;
    std::deque<std::pair<NetActionType, std::string>> events;
    ConnectionPtr current;
    FrameReader reader;
    // The keystream of the receive cipher's state (null: frames arrive in the clear), made when
    // the state is set; a new state makes a new one.
    std::unique_ptr<RC4Keystream> receiveKeystream;
    // A read's frames, reused from read to read.
    std::vector<FrameReader::Frame> frames;
    std::atomic<bool> isConnected{false};

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::thread ioThread;  // started and joined on the main thread
    std::atomic<std::thread::id> ioThreadId{};

    bool OnIoThread() const { return std::this_thread::get_id() == ioThreadId.load(std::memory_order_acquire); }

    void EnsureIoThread() {
        if (ioThread.joinable()) return;
        work.emplace(asio::make_work_guard(io));
        std::promise<void> started;
        auto ready = started.get_future();
        ioThread = std::thread([this, &started] {
            ioThreadId.store(std::this_thread::get_id(), std::memory_order_release);
            started.set_value();
            io.run();
        });
        ready.wait();
    }

    void StopIoThread() {
        if (!ioThread.joinable()) return;
        // Every operation of a closed socket completes (aborted) and finds itself no longer current.
        work.reset();
        ioThread.join();
    }

    // ---- closing ----

    // Under lock: forgets the current connection and the received bytes; the caller closes it.
    ConnectionPtr DetachLocked() {
        events.clear();
        isConnected.store(false, std::memory_order_release);
        // Input that waited for the server comes back on the main thread.
        engine::MainThreadDispatcher::Post([] {
            IGameHost& game = GameHost::Get();
            if (game.Exists() && !game.AppWillQuit()) Presentation::Get().EnableControl();
        });
        reader.Clear();
        return std::exchange(current, nullptr);
    }

    // I/O thread.
    static void ShutSocket(SocketClientConnection& conn) {
        if (conn.closed) return;
        conn.closed = true;
        asio::error_code ignored;
        conn.resolver.cancel();
        conn.sendTimer.cancel();
        conn.socket.shutdown(tcp::socket::shutdown_both, ignored);
        conn.socket.close(ignored);
        conn.outQueue.clear();
    }

    // At once on the I/O thread; from any other thread, waits until the I/O thread has done it.
    void CloseSocketOf(ConnectionPtr conn) {
        if (!conn) return;
        if (OnIoThread() || !ioThread.joinable()) {
            ShutSocket(*conn);
            return;
        }
        std::promise<void> done;
        auto finished = done.get_future();
        asio::post(io, [conn, &done] {
            ShutSocket(*conn);
            done.set_value();
        });
        finished.wait();
    }

    void Close() {
        ConnectionPtr old;
        {
            std::lock_guard guard(lock);
            old = DetachLocked();
        }
        CloseSocketOf(std::move(old));
        Debugger::Log("Close Socket");
    }

    // Under lock, I/O thread: a completion of the current connection found it broken.
    void OnDisconnectedLocked(const ConnectionPtr& conn, DisType type, const std::string& message) {
        if (conn != current) return;
        Debugger::LogWarning("OnDisconnected > {0} type:>{1}", message, DisTypeName(type));
        ShutSocket(*DetachLocked());
        RaiseDisconnected(type, message);
    }

    // Main thread, without the lock (the socket is shut on the I/O thread, which is waited for).
    void Disconnect(const ConnectionPtr& conn, DisType type, const std::string& message) {
        {
            std::lock_guard guard(lock);
            // The I/O thread may have found it broken first and said so.
            if (conn != current) return;
            Debugger::LogWarning("OnDisconnected > {0} type:>{1}", message, DisTypeName(type));
            DetachLocked();
        }
        CloseSocketOf(conn);
        RaiseDisconnected(type, message);
    }

    static void RaiseDisconnected(DisType type, const std::string& message) {
        Debugger::Log("Close Socket");
        NetworkManager::AddEvent(type == DisType::Exception ? Protocal::Exception : Protocal::Disconnect,
                                 LuaBytes::FromText(message));
    }

    // ---- connecting (main thread, from the pump) ----

    void ConnectServer() {
        Debugger::Log("ConnectServer");
        bool ipv6 = false;
        try {
            const std::string answer = Utils::Platform::GetIPv6(owner.host_, std::to_string(owner.port_));
            std::vector<std::string> parts;
            for (size_t start = 0;;) {
                const size_t at = answer.find("&&", start);
                parts.push_back(answer.substr(start, at == std::string::npos ? std::string::npos : at - start));
                if (at == std::string::npos) break;
                start = at + 2;
            }
            if (parts.size() >= 2 && parts[1] == "ipv6") {
                ipv6 = true;
                if (!parts[0].empty()) owner.host_ = parts[0];
            }
        } catch (const std::exception& e) {
            Debugger::LogError("GetIPv6 error:" + std::string(e.what()));
        }

        EnsureIoThread();
        auto conn = std::make_shared<SocketClientConnection>(io);
        ConnectionPtr old;
        {
            std::lock_guard guard(lock);
            // A reconnect replaces the socket without an event and keeps the queued actions; bytes
            // of the old stream must not be read as the start of the new one.
            old = std::exchange(current, conn);
            isConnected.store(false, std::memory_order_release);
            reader.Clear();
        }
        const int sendTimeout = GameConfig::tcpSendTimeout;
        const int receiveTimeout = GameConfig::tcpReceiveTimeout;
        const std::string host = owner.host_;
        const std::string port = std::to_string(owner.port_);
        asio::post(io, [this, conn, old, ipv6, host, port, sendTimeout, receiveTimeout] {
            if (old) ShutSocket(*old);
            if (conn->closed) return;
            conn->sendTimeoutSeconds = sendTimeout;
            conn->receiveTimeoutSeconds = receiveTimeout;
            conn->resolver.async_resolve(ipv6 ? tcp::v6() : tcp::v4(), host, port,
                                         [this, conn](const asio::error_code& ec, Results results) {
                                             // A name that does not resolve is a connect that failed: nothing.
                                             if (ec || conn->closed || results.empty()) return;
                                             OpenAndConnect(conn, results, results.begin());
                                         });
        });
    }

    // I/O thread: opens the socket for the next address and begins connecting to it.
    void OpenAndConnect(const ConnectionPtr& conn, const Results& results, Results::const_iterator next) {
        if (conn->closed) return;
        asio::error_code ec;
        if (conn->socket.is_open()) conn->socket.close(ec);
        const tcp::endpoint endpoint = *next;
        conn->socket.open(endpoint.protocol(), ec);
        if (!ec) conn->socket.set_option(tcp::no_delay(true), ec);
        if (ec) {
            // Beginning the connect failed at once.
            bool wasCurrent;
            {
                std::lock_guard guard(lock);
                wasCurrent = conn == current;
                if (wasCurrent) DetachLocked();
            }
            ShutSocket(*conn);
            if (wasCurrent) {
                Debugger::Log("Close Socket");
                Debugger::LogWarning("{0}", ec.message());
            }
            return;
        }
        SetTimeout(conn->socket, SO_SNDTIMEO, conn->sendTimeoutSeconds);
        SetTimeout(conn->socket, SO_RCVTIMEO, conn->receiveTimeoutSeconds);
        conn->socket.async_connect(endpoint, [this, conn, results, next](const asio::error_code& e) {
            OnConnect(conn, e, results, next);
        });
    }

    void OnConnect(const ConnectionPtr& conn, const asio::error_code& ec, const Results& results,
                   Results::const_iterator next) {
        if (conn->closed) return;
        if (ec) {
            // Refused or unreachable: the next address, else nothing at all (no event, no log).
            if (++next != results.end()) OpenAndConnect(conn, results, next);
            return;
        }
        std::lock_guard guard(lock);
        if (conn != current) return;
        try {
            isConnected.store(true, std::memory_order_release);
            BeginRead(conn);
            NetworkManager::AddEvent(Protocal::Connect, LuaBytes::FromText("connect"));
        } catch (const std::exception& e) {
            Debugger::LogError("OnConnect Exception: {0}", e.what());
        }
    }

    // ---- reading (I/O thread) ----

    void BeginRead(const ConnectionPtr& conn) {
        conn->socket.async_read_some(asio::buffer(conn->byteBuffer),
                                     [this, conn](const asio::error_code& ec, size_t n) { OnRead(conn, ec, n); });
    }

    void OnRead(const ConnectionPtr& conn, const asio::error_code& ec, size_t bytes) {
        // A read that completes after a close raises nothing.
        if (!isConnected.load(std::memory_order_acquire) || conn->closed) return;
        std::lock_guard guard(lock);
        if (conn != current) return;
        if (ec == asio::error::eof || (!ec && bytes == 0)) {
            OnDisconnectedLocked(conn, DisType::Disconnect, "bytesRead < 1");
            return;
        }
        if (ec) {
            OnDisconnectedLocked(conn, DisType::Exception, "SocketException: " + ec.message());
            return;
        }
        const bool withSN = owner.WithMsgSN();
        // A read's frames share one payload buffer and are queued together, in order, under one
        // hold of the event lock; those before a frame that fails to parse still reach the
        // scripts, ahead of the 102.
        frames.clear();
        std::string payloads = ReceiveBuffers::Take();
        auto queueFrames = [&] {
            if (frames.empty()) {
                ReceiveBuffers::Give(std::move(payloads));
                return;
            }
            auto buffer = ReceiveBuffers::Share(std::move(payloads));
            std::vector<NetEvent> events;
            events.reserve(frames.size());
            for (const auto& f : frames) {
                events.push_back(NetEvent{f.msgId, LuaBytes::Slice(buffer, f.offset, f.size), std::nullopt});
                if (withSN) events.back().sn = f.sn;
            }
            if (withSN) NetEventQueues::AddWithSN(events);
            else NetEventQueues::AddPlain(events);
        };
        try {
            reader.Feed(conn->byteBuffer.data(), bytes, withSN, receiveKeystream.get(), frames, payloads);
            queueFrames();
            BeginRead(conn);
        } catch (const std::exception& e) {
            queueFrames();
            OnDisconnectedLocked(conn, DisType::Exception, e.what());
        }
    }

    // ---- writing ----

    // Main thread, from the pump.
    void WriteMessage(std::string frame) {
        ConnectionPtr full;
        size_t unsent = 0;
        {
            std::lock_guard guard(lock);
            if (!current || !isConnected.load(std::memory_order_acquire)) {
                Debugger::LogWarning("WriteMessage failed because not connected.");
                return;
            }
            unsent = current->unsent.load(std::memory_order_acquire);
            // A frame larger than the bound still goes when nothing else waits.
            if (unsent > 0 && unsent + frame.size() > kMaxUnsentBytes) {
                full = current;
            } else {
                current->unsent.fetch_add(frame.size(), std::memory_order_acq_rel);
                try {
                    asio::post(io, [this, conn = current, frame = std::move(frame)]() mutable {
                        if (conn->closed) return;
                        conn->outQueue.push_back(std::move(frame));
                        StartWrite(conn);
                    });
                } catch (const std::exception& e) {
                    Debugger::LogError("WriteMessage Exception: {0}", e.what());
                }
                return;
            }
        }
        Disconnect(full, DisType::Exception,
                   "SocketException: send buffer full: " + std::to_string(unsent) + " bytes wait unsent, at most " +
                       std::to_string(kMaxUnsentBytes));
    }

    // I/O thread. One batch in flight per socket: the frames queued meanwhile go out together next,
    // in order.
    void StartWrite(const ConnectionPtr& conn) {
        if (conn->closed || !conn->writing.empty() || conn->outQueue.empty()) return;
        for (std::string& f : conn->outQueue) conn->writing += f;
        conn->outQueue.clear();
        conn->written = 0;
        conn->lastProgress = std::chrono::steady_clock::now();
        ArmSendTimer(conn);
        WriteSome(conn);
    }

    // I/O thread. Writes the rest of the batch piece by piece, so that each piece the system takes
    // counts as progress for the send time-out.
    void WriteSome(const ConnectionPtr& conn) {
        const asio::const_buffer rest(conn->writing.data() + conn->written, conn->writing.size() - conn->written);
        conn->socket.async_write_some(rest, [this, conn](const asio::error_code& ec, size_t n) {
            if (conn->closed || ec) {
                conn->writing.clear();
                // The read side reports the broken connection.
                if (!conn->closed) Debugger::LogError("OnWrite exception--->>>" + ec.message());
                return;
            }
            conn->written += n;
            conn->unsent.fetch_sub(n, std::memory_order_acq_rel);
            conn->lastProgress = std::chrono::steady_clock::now();
            if (conn->written < conn->writing.size()) {
                WriteSome(conn);
                return;
            }
            conn->writing.clear();
            StartWrite(conn);
        });
    }

    // I/O thread. asio's writes never block, so the socket's own send time-out never fires: this
    // timer does its work, waking at the last progress plus the time-out while a batch waits.
    void ArmSendTimer(const ConnectionPtr& conn) {
        if (conn->sendTimeoutSeconds <= 0 || conn->sendTimerArmed) return;
        conn->sendTimerArmed = true;
        conn->sendTimer.expires_at(conn->lastProgress + std::chrono::seconds(conn->sendTimeoutSeconds));
        conn->sendTimer.async_wait([this, conn](const asio::error_code& ec) {
            conn->sendTimerArmed = false;
            if (ec || conn->closed || conn->writing.empty()) return;
            if (std::chrono::steady_clock::now() - conn->lastProgress < std::chrono::seconds(conn->sendTimeoutSeconds)) {
                ArmSendTimer(conn);
                return;
            }
            std::lock_guard guard(lock);
            OnDisconnectedLocked(conn, DisType::Exception,
                                 "SocketException: send timed out: the server took nothing for " +
                                     std::to_string(conn->sendTimeoutSeconds) + " s");
        });
    }

    // ---- actions ----

    void Pump() {
        for (;;) {
            std::pair<NetActionType, std::string> action;
            {
                std::lock_guard guard(lock);
                if (events.empty()) return;
                action = std::move(events.front());
                events.pop_front();
            }
            switch (action.first) {
                case NetActionType::Connect: ConnectServer(); break;
                case NetActionType::Message: WriteMessage(std::move(action.second)); break;
                case NetActionType::Logout: Close(); break;
            }
        }
    }

    void Queue(NetActionType type, std::string bytes) {
        std::lock_guard guard(lock);
        events.emplace_back(type, std::move(bytes));
    }
};

SocketClient::SocketClient() : impl_(std::make_unique<Impl>(*this)) {}

SocketClient::~SocketClient() {
    Impl::ConnectionPtr old;
    {
        std::lock_guard guard(impl_->lock);
        old = impl_->DetachLocked();
    }
    impl_->CloseSocketOf(std::move(old));
    impl_->StopIoThread();
}

void SocketClient::Connect(const std::string& host, int port, const std::string& ext) {
    host_ = host;
    port_ = port;
    impl_->Queue(NetActionType::Connect, {});
}

void SocketClient::SendMessage(std::string frame) { impl_->Queue(NetActionType::Message, std::move(frame)); }

void SocketClient::PumpActions() { impl_->Pump(); }

void SocketClient::Close() { impl_->Close(); }

void SocketClient::ClearEvents() {
    std::lock_guard guard(impl_->lock);
    impl_->events.clear();
}

void SocketClient::ClearMemStream() {
    std::lock_guard guard(impl_->lock);
    impl_->reader.Clear();
}

size_t SocketClient::RemainingBytes() const {
    std::lock_guard guard(impl_->lock);
    return impl_->reader.RemainingBytes();
}

size_t SocketClient::PendingActions() const {
    std::lock_guard guard(impl_->lock);
    return impl_->events.size();
}

size_t SocketClient::UnsentBytes() const {
    std::lock_guard guard(impl_->lock);
    return impl_->current ? impl_->current->unsent.load(std::memory_order_acquire) : 0;
}

bool SocketClient::IsConnected() const { return impl_->isConnected.load(std::memory_order_acquire); }

void SocketClient::SetReceiveCipher(const RC4Box* box) {
    // Made outside the lock; the parse holds the lock, so a read uses one state throughout.
    std::unique_ptr<RC4Keystream> keystream = box ? std::make_unique<RC4Keystream>(*box) : nullptr;
    std::lock_guard guard(impl_->lock);
    impl_->receiveKeystream.swap(keystream);
}

}  // namespace Com::Vossa::Framework::Net
