/*
 * Keeps an in-memory table of scheduled notifications and a log of the calls made to it, behind a
 * call interface that picks a method by name, argument kinds and result type. CallStatic checks
 * the class name and hands the call to the one shared Notifications object, which parses the JSON,
 * updates the table and answers with a boxed value or nothing. One mutex guards both table and
 * log, and the readers return copies, so a caller can walk them without the lock.
 */
#include "platform/host/Notifications.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace host {

namespace {

using Json = nlohmann::json;

// Fails on a missing key, a fractional number such as 5.0, or a value that T cannot hold: for an
// int32_t, 3000000000 is refused because the limit is 2147483647. On failure out keeps its value.
template <class T>
bool ReadInt(const Json& o, const char* key, T& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    const int64_t v = it->get<int64_t>();
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) || v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
    out = static_cast<T>(v);
    return true;
}

bool ReadText(const Json& o, const char* key, std::string& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

bool ReadFlag(const Json& o, const char* key, bool& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

std::optional<ScheduledNotification> ReadContent(const std::string& text) {
    // The false turns off parse exceptions; malformed text comes back as a discarded value and
    // ends as -1 in Call.
    const Json o = Json::parse(text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    ScheduledNotification n;
    if (!ReadInt(o, "id", n.id) || !ReadText(o, "message", n.message) || !ReadText(o, "title", n.title) ||
        !ReadInt(o, "delayMs", n.delayMs) || !ReadInt(o, "repeatMs", n.repeatMs) || !ReadFlag(o, "sound", n.sound) ||
        !ReadFlag(o, "vibrate", n.vibrate) || !ReadFlag(o, "lights", n.lights) || !ReadInt(o, "rgb", n.rgb))
        return std::nullopt;
    if (n.delayMs < 0 || n.repeatMs < 0) return std::nullopt;
    return n;
}

}  // namespace

std::optional<Boxed> CallStatic(std::string_view className, std::string_view method, std::vector<Boxed> args,
                                ResultType result) {
    if (className == Notifications::kClassName) return Notifications::Current().Call(method, args, result);
    throw HostError("class not found: " + std::string(className));
}

Notifications& Notifications::Current() {
    static Notifications notifications;
    return notifications;
}

std::optional<Boxed> Notifications::Call(std::string_view method, const std::vector<Boxed>& args, ResultType result) {
    std::lock_guard lock(mutex_);
    // Recorded before any check, so calls that answer -1 or throw are in the log too. A call to an
    // unknown class never gets here.
    calls_.push_back(CallRecord{std::string(method), args, result});
    const bool oneText = args.size() == 1 && args[0].kind() == Boxed::Kind::String;
    const bool oneInt = args.size() == 1 && args[0].kind() == Boxed::Kind::Int;
    if (method == "SetNotificationEX" && oneText && result == ResultType::Int32) {
        std::optional<ScheduledNotification> n = ReadContent(args[0].AsString());
        if (!n) return Boxed(-1);
        // Scheduling id 7 twice leaves one entry, the later. A text that fails to parse has
        // already returned, so it cannot remove an existing entry.
        std::erase_if(scheduled_, [&](const ScheduledNotification& s) { return s.id == n->id; });
        scheduled_.push_back(*n);
        std::sort(scheduled_.begin(), scheduled_.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return Boxed(n->id);
    }
    // The result type is part of the match: asking for an Int32 result here throws, as an unknown
    // name does.
    if (method == "CancelNotification" && oneInt && result == ResultType::Void) {
        const int32_t id = args[0].AsInt();
        std::erase_if(scheduled_, [&](const ScheduledNotification& s) { return s.id == id; });
        return std::nullopt;
    }
    throw HostError("no static method " + std::string(method) + " with these arguments in " + std::string(kClassName));
}

std::vector<ScheduledNotification> Notifications::Scheduled() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
}

std::vector<CallRecord> Notifications::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void Notifications::Reset() {
    std::lock_guard lock(mutex_);
    scheduled_.clear();
    calls_.clear();
}

}  // namespace host
