#pragma once
// The component through which the scripts use the network, and the single road by which every
// network result reaches them: socket messages, connection events and HTTP answers are queued as
// NetEvents from any thread and handed, on the main thread once per frame, to the script function
// "OnGeneralMsgCallBack"(key, payload[, sn]) of the host ioo::luaMgr returns (none: discarded).
//
// Each frame (Update): the socket client runs its queued actions (connect, send, close); then, when
// TcpWithMsgSN is on or the plain queue holds events, the plain events are delivered, then - in
// sequence-number mode only - the sequence-number events. Events a handler adds are delivered in the
// same frame, but at most kMaxAddedPerFrame of them per queue beyond those present when delivery
// began, so a handler that keeps queueing cannot hold the main thread. A handler that throws ends
// that frame's delivery: the event it was given is gone, the rest wait for the next frame.
//
// Sending: the frame is built and ciphered on the calling (main) thread with the cipher state of the
// moment, and goes out in the next pump, in call order.
//
// Script HTTP (HttpRequest): on Android with GameConfig::androidNativeHttp (or iOS with
// iosNativeHttp) the host does the request and PlatformAdapter::OnHttpBack queues its answer;
// otherwise a pooled worker thread (an idle one, or a new one when all are busy) runs an HttpClient
// POST of its own and queues the decoded answer, or "-1" after a warning naming the URL without
// its query. Either way the answer arrives as an event under the script's key.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/Encrypter.h"
#include "net/HttpClient.h"
#include "net/NetEvent.h"
#include "net/SocketClient.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Com::Vossa::Framework::Net {

class NetworkManager : public engine::Component {
public:
    // Sequence-number messages travel in their own queue; a NetEvent of it carries `sn`.
    struct MsgStructSN {
        int sn = 0;
        LuaBytes buffer;
    };

    static constexpr size_t kMaxAddedPerFrame = 4096;

    NetworkManager();
    ~NetworkManager() override;

    // Callable from any thread.
    static void AddEvent(int key, LuaBytes payload);
    static void AddEvent(int key, int sn, LuaBytes payload);

    bool TcpWithMsgSN() const { return tcpWithMsgSN_.load(std::memory_order_relaxed); }
    // Also switches the socket client's parse at once.
    void SetTcpWithMsgSN(bool on);

    // The RC4 key; setting one makes a new state, none sends and reads frames in the clear.
    // An empty key throws std::invalid_argument.
    const std::optional<LuaBytes>& EncrypterKey() const { return encrypterKey_; }
    void SetEncrypterKey(std::optional<LuaBytes> key);
    // The current initial state (256 bytes), or none.
    std::optional<LuaBytes> EncrypterBox() const;

    void HttpRequest(int key, const std::string& url, const std::string& data);

    void SendConnect(const std::string& host, int port, const std::string& ext);
    // std::invalid_argument (and nothing queued) for msgId or sn outside 0..65535 or a plain
    // payload over 65,533 bytes.
    void SendSocketMsg(int64_t msgId, const LuaBytes& payload);
    void SendSocketMsgWithSN(int64_t msgId, int64_t sn, const LuaBytes& payload);
    void LogoutSocket() { socketClient_->Close(); }
    void CloseSocket() { socketClient_->Close(); }
    bool IsSocketConnected() const { return socketClient_ && socketClient_->IsConnected(); }
    void ClearSocketEvents() { socketClient_->ClearEvents(); }
    void ClearSocketMemStream() { socketClient_->ClearMemStream(); }

    SocketClient& socketClient() { return *socketClient_; }
    HttpClient& httpClient() { return httpClient_; }

    // Who events are handed to (main thread), in place of the scripts; process-wide like the
    // queues. Empty (the default): the scripts' "OnGeneralMsgCallBack". Tests and benches use it.
    using EventReceiver = std::function<void(const NetEvent& event)>;
    static void SetEventReceiver(EventReceiver receiver);

    // One frame's delivery (Update runs it after the socket pump).
    void DeliverEvents();

    // Managed HTTP requests still running, process-wide; WaitForHttpWorkers blocks until none is
    // (their answers are then posted to the main thread). Idle workers do not count.
    static int RunningHttpWorkers();
    static void WaitForHttpWorkers();

    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<NetworkManager>& b);

private:
    void StartManagedRequest(int key, const std::string& url, const std::string& data);

    HttpClient httpClient_;
    std::unique_ptr<SocketClient> socketClient_;
    std::atomic<bool> tcpWithMsgSN_{false};
    std::optional<LuaBytes> encrypterKey_;
    SharedRC4Box encrypterBox_;  // main thread; the socket client keeps its own copy
};

}  // namespace Com::Vossa::Framework::Net
