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

void Append(std::deque<NetEvent>& queue, std::deque<NetEvent>& events) {
    std::lock_guard guard(Q().lock);
    for (NetEvent& e : events) queue.push_back(std::move(e));
    events.clear();
}

void TakeInto(std::deque<NetEvent>& queue, std::deque<NetEvent>& out, size_t max) {
    std::lock_guard guard(Q().lock);
    for (; max > 0 && !queue.empty(); --max) {
        out.push_back(std::move(queue.front()));
        queue.pop_front();
    }
}

void PutBack(std::deque<NetEvent>& queue, std::deque<NetEvent>& events) {
    std::lock_guard guard(Q().lock);
    for (auto it = events.rbegin(); it != events.rend(); ++it) queue.push_front(std::move(*it));
    events.clear();
}

}  // namespace

void NetEventQueues::AddPlain(int key, LuaBytes payload) {
    std::lock_guard guard(Q().lock);
    Q().plain.push_back(NetEvent{key, std::move(payload), std::nullopt});
}

void NetEventQueues::AddWithSN(int key, int sn, LuaBytes payload) {
    std::lock_guard guard(Q().lock);
    Q().withSN.push_back(NetEvent{key, std::move(payload), sn});
}

void NetEventQueues::AddPlain(std::deque<NetEvent>& events) { Append(Q().plain, events); }
void NetEventQueues::AddWithSN(std::deque<NetEvent>& events) { Append(Q().withSN, events); }
void NetEventQueues::TakePlain(std::deque<NetEvent>& out, size_t max) { TakeInto(Q().plain, out, max); }
void NetEventQueues::TakeWithSN(std::deque<NetEvent>& out, size_t max) { TakeInto(Q().withSN, out, max); }
void NetEventQueues::ReturnPlain(std::deque<NetEvent>& events) { PutBack(Q().plain, events); }
void NetEventQueues::ReturnWithSN(std::deque<NetEvent>& events) { PutBack(Q().withSN, events); }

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
