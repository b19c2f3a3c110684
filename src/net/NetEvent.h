#pragma once
// Network results on their way to the scripts: LuaBytes (a byte string that reaches the scripts as
// a binary-safe string of the same bytes), NetEvent (one queued result), and the two process-wide
// event queues - the plain one and the sequence-number one - guarded by one lock, the event lock.
// The lock is held only to add or to take one event, never while an event is handled, so a handler
// may add events itself.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/TypeRegistry.h"
#include "platform/engine/Variant.h"

namespace Com::Vossa::Framework::Net {

class LuaBytes {
public:
    LuaBytes() = default;
    // Raw bytes, taken over without a copy.
    static LuaBytes FromBytes(std::string bytes) { return LuaBytes(std::move(bytes)); }
    static LuaBytes FromBytes(const void* data, size_t size) {
        return LuaBytes(std::string(static_cast<const char*>(data), size));
    }
    // A text as its UTF-8 bytes.
    static LuaBytes FromText(std::string_view text) { return LuaBytes(std::string(text)); }

    const std::string& bytes() const;
    std::string_view view() const { return bytes(); }
    const char* data() const { return bytes().data(); }
    size_t size() const { return data_ ? data_->size() : 0; }
    bool empty() const { return size() == 0; }

    // As the scripts receive it: a string of the same bytes.
    engine::Variant ToVariant() const { return engine::Variant(bytes()); }

    friend bool operator==(const LuaBytes& a, const LuaBytes& b) { return a.view() == b.view(); }

private:
    explicit LuaBytes(std::string bytes) : data_(std::make_shared<const std::string>(std::move(bytes))) {}
    // Shared and never changed: queued copies of an event do not copy its bytes.
    std::shared_ptr<const std::string> data_;
};

// One queued network result. `sn` is set for events of the sequence-number queue.
struct NetEvent {
    int key = 0;
    LuaBytes payload;
    std::optional<int> sn;
};

class NetEventQueues {
public:
    // Callable from any thread.
    static void AddPlain(int key, LuaBytes payload);
    static void AddWithSN(int key, int sn, LuaBytes payload);
    // The oldest event, removed from its queue; nothing when the queue is empty.
    static std::optional<NetEvent> TakePlain();
    static std::optional<NetEvent> TakeWithSN();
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
