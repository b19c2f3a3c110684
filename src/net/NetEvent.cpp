/*
 * Holds two first-in, first-out queues of network events as batches, so that a whole vector of
 * events changes hands by a move instead of event by event. The public functions only pick a queue
 * and pass on to the shared helpers. A consumer takes single events, which advances `head` in the
 * first batch, or swaps out all batches at once and gives back what it did not handle. `count`
 * follows the untaken events within the same hold of the lock.
 */
#include "net/NetEvent.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

namespace Com::Vossa::Framework::Net {

namespace {

// One queue: its batches in order, none empty; the first `head` events of the first batch have
// been taken one at a time. `count` is written under the event lock and read without it, so that
// a frame with nothing to deliver does not contend with the socket's thread for the lock.
struct Queue {
    NetEventBatches batches;
    size_t head = 0;
    std::atomic<size_t> count{0};

    // Call with the event lock held. `head` refers to the first batch only, so its taken events
    // must go before the batches are swapped out or others are put in front. With `head` 2 and
    // five events, two are erased and three stay.
    void DropTaken() {
        if (head == 0) return;
        auto& first = batches.front();
        first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
};

struct Queues {
    std::mutex lock;  // the event lock
    Queue plain;
    Queue withSN;
};

Queues& Q() {
    // Never destroyed: worker threads may still add events while the process exits.
    static Queues* q = new Queues();
    return *q;
}

void AddOne(Queue& queue, NetEvent e) {
    std::lock_guard guard(Q().lock);
    // The event joins the last batch, even one that came whole through Append; a new batch starts
    // only when there is none.
    if (queue.batches.empty()) queue.batches.emplace_back();
    queue.batches.back().push_back(std::move(e));
    queue.count.fetch_add(1, std::memory_order_release);
}

void Append(Queue& queue, std::vector<NetEvent>& events) {
    if (events.empty()) return;
    std::lock_guard guard(Q().lock);
    queue.batches.push_back(std::move(events));
    // Counted from the stored batch, since `events` has been moved from.
    queue.count.fetch_add(queue.batches.back().size(), std::memory_order_release);
    events.clear();
}

std::optional<NetEvent> TakeFrom(Queue& queue) {
    std::lock_guard guard(Q().lock);
    if (queue.count == 0) return std::nullopt;
    auto& first = queue.batches.front();
    NetEvent e = std::move(first[queue.head++]);
    queue.count.fetch_sub(1, std::memory_order_release);
    // A used-up batch goes at once: the indexing above relies on the first batch holding an
    // untaken event whenever `count` is not 0.
    if (queue.head == first.size()) {
        queue.batches.erase(queue.batches.begin());
        queue.head = 0;
    }
    return e;
}

void TakeAll(Queue& queue, NetEventBatches& out) {
    if (queue.count.load(std::memory_order_acquire) == 0) return;  // what comes meanwhile waits for the next take
    std::lock_guard guard(Q().lock);
    queue.DropTaken();
    // Whatever `out` held would become the queue's content while `count` says 0, so `out` has to
    // come in empty.
    out.swap(queue.batches);
    queue.count.store(0, std::memory_order_release);
}

// Gathers the unhandled events before locking, then puts those queued meanwhile behind them, so
// the order holds. With batches of 3 and 2 events, `batch` 0 and `from` 1, two events move into a
// new vector, the second batch moves whole, and `count` grows by 4.
void PutBack(Queue& queue, NetEventBatches& taken, size_t batch, size_t from) {
    NetEventBatches rest;
    size_t count = 0;
    for (size_t b = batch; b < taken.size(); ++b) {
        auto& events = taken[b];
        auto start = events.begin() + static_cast<std::ptrdiff_t>(b == batch ? std::min(from, events.size()) : 0);
        // Nothing is left of a batch when its last event was the one being handled; an empty batch
        // must not enter the queue.
        if (start == events.end()) continue;
        count += static_cast<size_t>(events.end() - start);
        if (start == events.begin()) {
            rest.push_back(std::move(events));
        } else {
            rest.emplace_back(std::make_move_iterator(start), std::make_move_iterator(events.end()));
        }
    }
    taken.clear();
    std::lock_guard guard(Q().lock);
    queue.DropTaken();
    rest.insert(rest.end(), std::make_move_iterator(queue.batches.begin()), std::make_move_iterator(queue.batches.end()));
    queue.batches.swap(rest);
    // Added, not stored: events queued since the take are already counted.
    queue.count.fetch_add(count, std::memory_order_release);
}

}  // namespace

void NetEventQueues::AddPlain(int key, LuaBytes payload) { AddOne(Q().plain, NetEvent{key, std::move(payload), std::nullopt}); }
void NetEventQueues::AddWithSN(int key, int sn, LuaBytes payload) { AddOne(Q().withSN, NetEvent{key, std::move(payload), sn}); }
void NetEventQueues::AddPlain(std::vector<NetEvent>& events) { Append(Q().plain, events); }
void NetEventQueues::AddWithSN(std::vector<NetEvent>& events) { Append(Q().withSN, events); }
void NetEventQueues::TakeAllPlain(NetEventBatches& out) { TakeAll(Q().plain, out); }
void NetEventQueues::TakeAllWithSN(NetEventBatches& out) { TakeAll(Q().withSN, out); }
void NetEventQueues::ReturnPlain(NetEventBatches& taken, size_t batch, size_t from) { PutBack(Q().plain, taken, batch, from); }
void NetEventQueues::ReturnWithSN(NetEventBatches& taken, size_t batch, size_t from) { PutBack(Q().withSN, taken, batch, from); }

std::optional<NetEvent> NetEventQueues::TakePlain() { return TakeFrom(Q().plain); }
std::optional<NetEvent> NetEventQueues::TakeWithSN() { return TakeFrom(Q().withSN); }

size_t NetEventQueues::PlainCount() { return Q().plain.count.load(std::memory_order_acquire); }
size_t NetEventQueues::WithSNCount() { return Q().withSN.count.load(std::memory_order_acquire); }

void NetEventQueues::Clear() {
    std::lock_guard guard(Q().lock);
    for (Queue* q : {&Q().plain, &Q().withSN}) {
        q->batches.clear();
        // A leftover `head` would skip the first events of the next batch.
        q->head = 0;
        q->count.store(0, std::memory_order_release);
    }
}

}  // namespace Com::Vossa::Framework::Net
