#include "net/NetEvent.h"

#include <deque>
#include <mutex>

namespace Com::Vossa::Framework::Net {

namespace {

struct Queues {
    std::mutex lock;  // the event lock
    std::deque<NetEvent> plain;
    std::deque<NetEvent> withSN;
};

Queues& Q() {
    // Never destroyed: worker threads may still add events while the process exits.
    static Queues* q = new Queues();
    return *q;
}

std::optional<NetEvent> TakeFrom(std::deque<NetEvent>& queue) {
    std::lock_guard guard(Q().lock);
    if (queue.empty()) return std::nullopt;
    NetEvent e = std::move(queue.front());
    queue.pop_front();
    return e;
}

}  // namespace

const std::string& LuaBytes::bytes() const {
    static const std::string empty;
    return data_ ? *data_ : empty;
}

void NetEventQueues::AddPlain(int key, LuaBytes payload) {
    std::lock_guard guard(Q().lock);
    Q().plain.push_back(NetEvent{key, std::move(payload), std::nullopt});
}

void NetEventQueues::AddWithSN(int key, int sn, LuaBytes payload) {
    std::lock_guard guard(Q().lock);
    Q().withSN.push_back(NetEvent{key, std::move(payload), sn});
}

std::optional<NetEvent> NetEventQueues::TakePlain() { return TakeFrom(Q().plain); }
std::optional<NetEvent> NetEventQueues::TakeWithSN() { return TakeFrom(Q().withSN); }

size_t NetEventQueues::PlainCount() {
    std::lock_guard guard(Q().lock);
    return Q().plain.size();
}

size_t NetEventQueues::WithSNCount() {
    std::lock_guard guard(Q().lock);
    return Q().withSN.size();
}

void NetEventQueues::Clear() {
    std::lock_guard guard(Q().lock);
    Q().plain.clear();
    Q().withSN.clear();
}

}  // namespace Com::Vossa::Framework::Net
