#include "net/NetworkManager.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/Debugger.h"
#include "core/GameHost.h"
#include "core/ScriptHost.h"
#include "net/SocketFrames.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Net {

namespace {

NetworkManager::EventReceiver& Receiver() {
    static NetworkManager::EventReceiver receiver;
    return receiver;
}

void ToScripts(const NetEvent& e) {
    Manager::ScriptHost* host = GameHost::Get().Scripts();
    if (!host) return;  // no game manager, or quitting: the event is dropped
    // The payload goes from the received bytes straight onto the script's stack.
    const Manager::ScriptArg args[] = {e.key, e.payload.view(), e.sn.value_or(0)};
    host->CallGlobal("OnGeneralMsgCallBack", std::span<const Manager::ScriptArg>(args, e.sn ? 3 : 2));
}

void Deliver(const NetEvent& e) {
    if (Receiver()) Receiver()(e);
    else ToScripts(e);
}

}  // namespace

NetworkManager::NetworkManager() : socketClient_(std::make_unique<SocketClient>()) {}

NetworkManager::~NetworkManager() = default;

void NetworkManager::AddEvent(int key, LuaBytes payload) { NetEventQueues::AddPlain(key, std::move(payload)); }

void NetworkManager::AddEvent(int key, int sn, LuaBytes payload) { NetEventQueues::AddWithSN(key, sn, std::move(payload)); }

void NetworkManager::SetEventReceiver(EventReceiver receiver) { Receiver() = std::move(receiver); }

void NetworkManager::SetTcpWithMsgSN(bool on) {
    tcpWithMsgSN_.store(on, std::memory_order_relaxed);
    socketClient_->SetWithMsgSN(on);
}

void NetworkManager::SetEncrypterKey(std::optional<LuaBytes> key) {
    if (!key) {
        encrypterKey_.reset();
        encrypterBox_.reset();
    } else {
        // Throws for an empty key before anything changes.
        auto box = std::make_shared<const RC4Box>(Encrypter::Init(key->view()));
        encrypterKey_ = std::move(key);
        encrypterBox_ = std::move(box);
    }
    socketClient_->SetReceiveCipher(encrypterBox_.get());
}

std::optional<LuaBytes> NetworkManager::EncrypterBox() const {
    if (!encrypterBox_) return std::nullopt;
    return LuaBytes::FromBytes(encrypterBox_->data(), encrypterBox_->size());
}

void NetworkManager::SendConnect(const std::string& host, int port, const std::string& ext) {
    socketClient_->Connect(host, port, ext);
}

void NetworkManager::SendSocketMsg(int64_t msgId, const LuaBytes& payload) {
    Debugger::Log("SendSocketMsg " + std::to_string(msgId));
    socketClient_->SendMessage(BuildSocketMsgFrame(msgId, payload.view(), encrypterBox_.get()));
}

void NetworkManager::SendSocketMsgWithSN(int64_t msgId, int64_t sn, const LuaBytes& payload) {
    Debugger::Log("SendSocketMsgWithSN MsgID:{0} SN:{1}", false, msgId, sn);
    socketClient_->SendMessage(BuildSocketMsgFrameWithSN(msgId, sn, payload.view(), encrypterBox_.get()));
}

namespace {

// Delivers up to `budget` events of one queue. Every queued event is taken at once (one hold of
// the event lock, never held while a handler runs); events a handler adds queue behind them and
// are taken by the next round. A handler that throws, or the end of the budget, puts the rest
// back in front.
template <class TakeAll, class Return>
void DeliverQueue(size_t budget, TakeAll takeAll, Return giveBack) {
    NetEventBatches taken;
    while (budget > 0) {
        takeAll(taken);
        if (taken.empty()) return;
        for (size_t b = 0; b < taken.size(); ++b) {
            std::vector<NetEvent>& events = taken[b];
            const size_t count = std::min(budget, events.size());
            size_t next = 0;
            try {
                while (next < count) Deliver(events[next++]);  // the one given to a failing handler is gone
            } catch (...) {
                giveBack(taken, b, next);
                throw;
            }
            budget -= count;
            if (count < events.size()) {
                giveBack(taken, b, count);
                return;
            }
            std::vector<NetEvent>().swap(events);  // its payloads go now, not at the end of the frame
        }
        taken.clear();
    }
}

}  // namespace

void NetworkManager::DeliverEvents() {
    const bool withSN = TcpWithMsgSN();
    const size_t plainAtStart = NetEventQueues::PlainCount();
    if (!withSN && plainAtStart == 0) return;
    // The events present now, plus at most kMaxAddedPerFrame added while delivering.
    DeliverQueue(plainAtStart + kMaxAddedPerFrame, [](auto& out) { NetEventQueues::TakeAllPlain(out); },
                 [](auto& taken, size_t batch, size_t from) { NetEventQueues::ReturnPlain(taken, batch, from); });
    if (!withSN) return;
    DeliverQueue(NetEventQueues::WithSNCount() + kMaxAddedPerFrame,
                 [](auto& out) { NetEventQueues::TakeAllWithSN(out); },
                 [](auto& taken, size_t batch, size_t from) { NetEventQueues::ReturnWithSN(taken, batch, from); });
}

void NetworkManager::Update() {
    socketClient_->PumpActions();
    DeliverEvents();
}

void NetworkManager::OnDestroy() {
    if (Manager::ScriptHost* host = GameHost::Get().Scripts()) {
        try {
            host->CallFunction("network.Unload");
        } catch (const std::exception&) {
            // Reported by the script host; the destruction goes on.
        }
    }
    Debugger::Log("NetworkManager OnDestroy");
}

void NetworkManager::Bind(engine::TypeBuilder<NetworkManager>& b) {
    b.Base<engine::Component>()
        .AsComponent()
        .StaticMethod("AddEvent", engine::Overload<void(int, LuaBytes)>(&NetworkManager::AddEvent))
        .StaticMethod("AddEvent", engine::Overload<void(int, int, LuaBytes)>(&NetworkManager::AddEvent))
        .Property("TcpWithMsgSN", &NetworkManager::TcpWithMsgSN, &NetworkManager::SetTcpWithMsgSN)
        .Property("EncrypterKey", &NetworkManager::EncrypterKey, &NetworkManager::SetEncrypterKey)
        .ReadOnly("EncrypterBox", &NetworkManager::EncrypterBox)
        .Method("HttpRequest", &NetworkManager::HttpRequest)
        .Method("SendConnect", &NetworkManager::SendConnect)
        .Method("SendSocketMsg", &NetworkManager::SendSocketMsg)
        .Method("SendSocketMsgWithSN", &NetworkManager::SendSocketMsgWithSN)
        .Method("LogoutSocket", &NetworkManager::LogoutSocket)
        .Method("CloseSocket", &NetworkManager::CloseSocket)
        .Method("IsSocketConnected", &NetworkManager::IsSocketConnected)
        .Method("ClearSocketEvents", &NetworkManager::ClearSocketEvents)
        .Method("ClearSocketMemStream", &NetworkManager::ClearSocketMemStream);
}

}  // namespace Com::Vossa::Framework::Net
