#pragma once
// Network results on their way to the scripts: LuaBytes (a byte string that reaches the scripts as
// a binary-safe string of the same bytes), NetEvent (one queued result), and the two process-wide
// event queues - the plain one and the sequence-number one - guarded by one lock, the event lock.
// The lock is held only to add events or to take them, never while an event is handled, so a
// handler may add events itself. A read's events travel as one vector, taken whole.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/CallInterface.h"
#include "platform/engine/Conversions.h"
#include "platform/engine/Variant.h"

namespace Com::Vossa::Framework::Net {

class LuaBytes {
public:
    LuaBytes() = default;
    // Raw bytes, taken over without a copy.
    static LuaBytes FromBytes(std::string bytes) {
        const size_t size = bytes.size();
        return LuaBytes(std::make_shared<const std::string>(std::move(bytes)), 0, size);
    }
    static LuaBytes FromBytes(const void* data, size_t size) {
        return FromBytes(std::string(static_cast<const char*>(data), size));
    }
    // A text as its UTF-8 bytes.
    static LuaBytes FromText(std::string_view text) { return FromBytes(std::string(text)); }
    // size bytes at offset of a shared buffer: the payloads of one socket read share one allocation.
    static LuaBytes Slice(std::shared_ptr<const std::string> buffer, size_t offset, size_t size) {
        return LuaBytes(std::move(buffer), offset, size);
    }

    std::string bytes() const { return std::string(view()); }
    std::string_view view() const { return data_ ? std::string_view(*data_).substr(offset_, size_) : std::string_view(); }
    const char* data() const { return view().data(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // As the scripts receive it: a string of the same bytes.
    engine::Variant ToVariant() const { return engine::Variant(view()); }

    friend bool operator==(const LuaBytes& a, const LuaBytes& b) { return a.view() == b.view(); }

private:
    LuaBytes(std::shared_ptr<const std::string> data, size_t offset, size_t size)
        : data_(std::move(data)), offset_(offset), size_(size) {}
    // Shared and never changed: queued copies of an event do not copy its bytes.
    std::shared_ptr<const std::string> data_;
    size_t offset_ = 0;
    size_t size_ = 0;
};

// One queued network result. `sn` is set for events of the sequence-number queue.
struct NetEvent {
    int key = 0;
    LuaBytes payload;
    std::optional<int> sn;
};

// Queued events in order, as the batches they were added in.
using NetEventBatches = std::vector<std::vector<NetEvent>>;

class NetEventQueues {
public:
    // Callable from any thread.
    static void AddPlain(int key, LuaBytes payload);
    static void AddWithSN(int key, int sn, LuaBytes payload);
    // Several events in order under one hold of the lock (a read's frames), handed over as one
    // vector; events is left empty.
    static void AddPlain(std::vector<NetEvent>& events);
    static void AddWithSN(std::vector<NetEvent>& events);
    // The oldest event, removed from its queue; nothing when the queue is empty.
    static std::optional<NetEvent> TakePlain();
    static std::optional<NetEvent> TakeWithSN();
    // Every queued event, in order, handed over whole into out (which must be empty).
    static void TakeAllPlain(NetEventBatches& out);
    static void TakeAllWithSN(NetEventBatches& out);
    // Taken and not handled: the events from taken[batch][from] on go back to the front, in their
    // order; taken is left empty.
    static void ReturnPlain(NetEventBatches& taken, size_t batch, size_t from);
    static void ReturnWithSN(NetEventBatches& taken, size_t batch, size_t from);
    static size_t PlainCount();
    static size_t WithSNCount();
    static void Clear();
};

}  // namespace Com::Vossa::Framework::Net

namespace engine {

// LuaBytes crosses into and out of the scripts as a binary-safe string.
template <>
struct Conv<Com::Vossa::Framework::Net::LuaBytes> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "bytes";
    static int Match(const CallArgs& a, int i) { return Conv<std::string_view>::Match(a, i); }
    static Com::Vossa::Framework::Net::LuaBytes Get(const CallArgs& a, int i) {
        return Com::Vossa::Framework::Net::LuaBytes::FromBytes(std::string(Conv<std::string_view>::Get(a, i)));
    }
    static void Push(CallResults& r, const Com::Vossa::Framework::Net::LuaBytes& v) { r.PushString(v.view()); }
};

}  // namespace engine
