#include "net/NetworkManager.h"

#include "platform/engine/GameObject.h"

namespace Com::Vossa::Framework::Net {

namespace {

NetworkManager::EventReceiver& Receiver() {
    static NetworkManager::EventReceiver receiver;
    return receiver;
}

}  // namespace

void NetworkManager::AddEvent(int key, LuaBytes payload) { NetEventQueues::AddPlain(key, std::move(payload)); }

void NetworkManager::AddEvent(int key, int sn, LuaBytes payload) { NetEventQueues::AddWithSN(key, sn, std::move(payload)); }

void NetworkManager::SetEventReceiver(EventReceiver receiver) { Receiver() = std::move(receiver); }

void NetworkManager::DeliverEvents() {
    const bool withSN = TcpWithMsgSN();
    if (!withSN && NetEventQueues::PlainCount() == 0) return;
    // Taken one at a time, so events a receiver adds are delivered in this same loop.
    while (std::optional<NetEvent> e = NetEventQueues::TakePlain()) {
        if (Receiver()) Receiver()(*e);
    }
    if (!withSN) return;
    while (std::optional<NetEvent> e = NetEventQueues::TakeWithSN()) {
        if (Receiver()) Receiver()(*e);
    }
}

void NetworkManager::Update() { DeliverEvents(); }

void NetworkManager::Bind(engine::TypeBuilder<NetworkManager>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .StaticMethod("AddEvent", engine::Overload<void(int, LuaBytes)>(&NetworkManager::AddEvent))
        .StaticMethod("AddEvent", engine::Overload<void(int, int, LuaBytes)>(&NetworkManager::AddEvent))
        .Property("TcpWithMsgSN", &NetworkManager::TcpWithMsgSN, &NetworkManager::SetTcpWithMsgSN);
}

VOSSA_REGISTER_TYPE(NetworkManager, "Com.Vossa.Framework.Net.NetworkManager");

}  // namespace Com::Vossa::Framework::Net
