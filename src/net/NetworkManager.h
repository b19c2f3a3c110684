#pragma once
// The component through which the scripts use the network, and the single road by which every
// network result reaches them: results are queued as NetEvents from any thread and handed, on the
// main thread once per frame, to one receiver.
//
// Delivery each frame: when TcpWithMsgSN is off and the plain queue is empty, nothing; else every
// plain event (also ones added while delivering), then, when TcpWithMsgSN is on, every
// sequence-number event. With no receiver, events are taken and discarded. A receiver that throws
// ends that frame's delivery: the event it was given is gone, the rest wait for the next frame.
//
// The game-server connection and the scripts' HTTP requests join this class later; the receiver
// then becomes the scripts' "OnGeneralMsgCallBack".
#include <atomic>
#include <functional>

#include "net/NetEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Com::Vossa::Framework::Net {

class NetworkManager : public engine::Component {
public:
    // Sequence-number messages travel in their own queue; a NetEvent of it carries `sn`.
    struct MsgStructSN {
        int sn = 0;
        LuaBytes buffer;
    };

    // Callable from any thread.
    static void AddEvent(int key, LuaBytes payload);
    static void AddEvent(int key, int sn, LuaBytes payload);

    bool TcpWithMsgSN() const { return tcpWithMsgSN_.load(std::memory_order_relaxed); }
    void SetTcpWithMsgSN(bool on) { tcpWithMsgSN_.store(on, std::memory_order_relaxed); }

    // Who events are handed to (main thread). Process-wide like the queues; empty: discard.
    using EventReceiver = std::function<void(const NetEvent& event)>;
    static void SetEventReceiver(EventReceiver receiver);

    // One frame's delivery (Update runs it).
    void DeliverEvents();

    void Update() override;

    static void Bind(engine::TypeBuilder<NetworkManager>& b);

private:
    std::atomic<bool> tcpWithMsgSN_{false};
};

}  // namespace Com::Vossa::Framework::Net
