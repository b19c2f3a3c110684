/*
 * Turns the many send forms into one request to the host's notification class and converts
 * durations between script tables and milliseconds. The forms narrow step by step: a missing id is
 * drawn, durations become milliseconds, and the two full millisecond forms build the content that
 * SendNotificationEX passes on as JSON. Scripts reach the same overloads through Bind, with the
 * Conv functions at the end reading their duration tables.
 */
#include "sdk/LocalNotification.h"

#include <cmath>
#include <mutex>
#include <random>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Texture.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/host/Notifications.h"

namespace {

using Content = LocalNotification::NotificationContent;

// Fills the record in one place for single and repeating sends; the colour is packed here, so
// callers pass it unpacked. A repeatMs of 0 is what the single sends give.
Content Make(int32_t id, int64_t delayMs, int64_t repeatMs, const std::string& title, const std::string& message,
             LocalNotification::Color color, bool sound, bool vibrate, bool lights) {
    Content c;
    c.id = id;
    c.message = message;
    c.title = title;
    c.delayMs = delayMs;
    c.repeatMs = repeatMs;
    c.sound = sound;
    c.vibrate = vibrate;
    c.lights = lights;
    c.rgb = LocalNotification::ToRgb(color);
    return c;
}

constexpr LocalNotification::Color kBlack = LocalNotification::Color::Black();

}  // namespace

// The ordered JSON type keeps the members in insertion order, where the library's default type
// would sort them by name.
std::string LocalNotification::NotificationContent::ToJson() const {
    nlohmann::ordered_json o;
    o["id"] = id;
    o["message"] = message;
    o["title"] = title;
    o["delayMs"] = delayMs;
    o["repeatMs"] = repeatMs;
    o["sound"] = sound;
    o["vibrate"] = vibrate;
    o["lights"] = lights;
    o["rgb"] = rgb;
    // Texts from the scripts may hold bytes that are not UTF-8; they are replaced, not thrown on.
    return o.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Clamping keeps each channel within its own eight bits, so a value above 1 cannot spill into its
// neighbour. Red 1, green 0.5 and blue 0 become 255, 128 and 0: 127.5 rounds away from zero, and
// the result is 0xFF8000.
int32_t LocalNotification::ToRgb(Color color) {
    auto channel = [](float v) { return static_cast<int32_t>(std::lround(toolkit::Clamp01(v) * 255.0f)); };
    return (channel(color.r) << 16) + (channel(color.g) << 8) + channel(color.b);
}

// The generator and the set of drawn ids last as long as the process, and the mutex covers both.
// Zero is a possible result. The set knows only the ids drawn here, not those that callers choose
// themselves.
int32_t LocalNotification::NewId() {
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    static std::unordered_set<int32_t> drawn;
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<int32_t> any(0, INT32_MAX);
    for (;;) {
        const int32_t id = any(random);
        // Inserting fails for an id already in the set, and the loop then draws again.
        if (drawn.insert(id).second) return id;
    }
}

// The short form: black, with sound, vibration and lights all on.
int32_t LocalNotification::SendNotification(int32_t id, int64_t delayMs, const std::string& title, const std::string& message) {
    return SendNotification(id, delayMs, title, message, kBlack, true, true, true, nullptr);
}

// The full single send, where the other single forms end up. The texture is accepted for the
// signature's sake but does not travel to the host.
int32_t LocalNotification::SendNotification(int32_t id, int64_t delayMs, const std::string& title, const std::string& message,
                                            Color bgColor, bool sound, bool vibrate, bool lights, engine::Texture2D*) {
    return SendNotificationEX(Make(id, delayMs, 0, title, message, bgColor, sound, vibrate, lights));
}

// Draws the id first and returns whatever the send answers, which is the host's integer and not
// necessarily the drawn id.
int32_t LocalNotification::SendNotification(Duration delay, const std::string& title, const std::string& message,
                                            Color bgColor, bool sound, bool vibrate, bool lights, engine::Texture2D* bigIcon) {
    return SendNotification(NewId(), delay, title, message, bgColor, sound, vibrate, lights, bigIcon);
}

int32_t LocalNotification::SendNotification(int32_t id, Duration delay, const std::string& title, const std::string& message,
                                            Color bgColor, bool sound, bool vibrate, bool lights, engine::Texture2D* bigIcon) {
    // Passing the bare millisecond count selects the int64_t overload, so this does not call
    // itself.
    return SendNotification(id, delay.milliseconds, title, message, bgColor, sound, vibrate, lights, bigIcon);
}

int32_t LocalNotification::SendRepeatingNotification(int32_t id, int64_t delayMs, int64_t timeoutMs, const std::string& title,
                                                     const std::string& message) {
    return SendRepeatingNotification(id, delayMs, timeoutMs, title, message, kBlack, true, true, true, nullptr);
}

// The full repeating send. Neither the title nor the texture is used; timeoutMs becomes the
// content's repeatMs, the interval between repeats.
int32_t LocalNotification::SendRepeatingNotification(int32_t id, int64_t delayMs, int64_t timeoutMs, const std::string&,
                                                     const std::string& message, Color bgColor, bool sound, bool vibrate,
                                                     bool lights, engine::Texture2D*) {
    return SendNotificationEX(
        Make(id, delayMs, timeoutMs, engine::Application::productName(), message, bgColor, sound, vibrate, lights));
}

// As with the single send, an id is drawn and the durations are unpacked one overload further on.
int32_t LocalNotification::SendRepeatingNotification(Duration delay, Duration timeout, const std::string& title,
                                                     const std::string& message, Color bgColor, bool sound, bool vibrate,
                                                     bool lights, engine::Texture2D* bigIcon) {
    return SendRepeatingNotification(NewId(), delay, timeout, title, message, bgColor, sound, vibrate, lights, bigIcon);
}

int32_t LocalNotification::SendRepeatingNotification(int32_t id, Duration delay, Duration timeout, const std::string& title,
                                                     const std::string& message, Color bgColor, bool sound, bool vibrate,
                                                     bool lights, engine::Texture2D* bigIcon) {
    return SendRepeatingNotification(id, delay.milliseconds, timeout.milliseconds, title, message, bgColor, sound, vibrate,
                                     lights, bigIcon);
}

void LocalNotification::CancelNotification(int32_t id) {
    host::CallStatic(fullClassName, "CancelNotification", {id}, host::ResultType::Void);
}

// The last step of every send. When the host call yields no value the answer is 0, which a caller
// cannot tell from a 0 returned by the class itself.
int32_t LocalNotification::SendNotificationEX(const NotificationContent& content) {
    const std::optional<host::Boxed> answer =
        host::CallStatic(fullClassName, "SetNotificationEX", {content.ToJson()}, host::ResultType::Int32);
    return answer ? answer->AsInt() : 0;
}

// Each script name is registered once per C++ overload, and Overload picks the exact signature
// because the bare function name would be ambiguous. A delay given as a number or as a duration
// table tells the otherwise similar forms apart.
void LocalNotification::Bind(engine::TypeBuilder<LocalNotification>& b) {
    using L = LocalNotification;
    using engine::Overload;
    using Tex = engine::Texture2D*;
    using S = const std::string&;
    b.StaticMethod("SendNotification", Overload<int32_t(int32_t, int64_t, S, S)>(&L::SendNotification))
        .StaticMethod("SendNotification", Overload<int32_t(int32_t, int64_t, S, S, Color, bool, bool, bool, Tex)>(&L::SendNotification))
        .StaticMethod("SendNotification", Overload<int32_t(Duration, S, S, Color, bool, bool, bool, Tex)>(&L::SendNotification))
        .StaticMethod("SendNotification", Overload<int32_t(int32_t, Duration, S, S, Color, bool, bool, bool, Tex)>(&L::SendNotification))
        .StaticMethod("SendRepeatingNotification", Overload<int32_t(int32_t, int64_t, int64_t, S, S)>(&L::SendRepeatingNotification))
        .StaticMethod("SendRepeatingNotification",
                      Overload<int32_t(int32_t, int64_t, int64_t, S, S, Color, bool, bool, bool, Tex)>(&L::SendRepeatingNotification))
        .StaticMethod("SendRepeatingNotification",
                      Overload<int32_t(Duration, Duration, S, S, Color, bool, bool, bool, Tex)>(&L::SendRepeatingNotification))
        .StaticMethod("SendRepeatingNotification",
                      Overload<int32_t(int32_t, Duration, Duration, S, S, Color, bool, bool, bool, Tex)>(&L::SendRepeatingNotification))
        .StaticMethod("CancelNotification", &L::CancelNotification);
}

// ---- the scripts' durations ----

namespace engine {

// Sums the named units into milliseconds: hours 1 and minutes 30 give 3600000 + 1800000 = 5400000.
// Fractions and negative amounts are accepted. An empty table, a key that is not one of the four
// names, or a value that is not a number refuses the whole table, and out is then left untouched.
bool Conv<NotificationDuration>::Read(const Variant& v, NotificationDuration& out) {
    const Table* t = v.TryTable();
    if (!t || t->empty()) return false;
    double ms = 0;
    for (const auto& [key, value] : t->entries()) {
        const std::string* name = key.TryString();
        if (!name || !value.IsNumber()) return false;
        const double n = value.ToNumber();
        if (*name == "hours") ms += n * 3600000.0;
        else if (*name == "minutes") ms += n * 60000.0;
        else if (*name == "seconds") ms += n * 1000.0;
        else if (*name == "milliseconds") ms += n;
        else return false;
    }
    // Must come before the rounding, since llround has no defined result for NaN, infinity or
    // values beyond 64 bits. Below this limit a double still holds whole milliseconds exactly.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e15) return false;
    out.milliseconds = std::llround(ms);
    return true;
}

// Runs the full read and discards the result, so a table that merely looks like a duration does
// not match and Get accepts exactly the tables that matched.
int Conv<NotificationDuration>::Match(const CallArgs& a, int i) {
    if (a.KindAt(i) != Variant::Kind::Table) return score::kNone;
    NotificationDuration probe;
    return Read(a.VariantAt(i), probe) ? score::kExact : score::kNone;
}

NotificationDuration Conv<NotificationDuration>::Get(const CallArgs& a, int i) {
    NotificationDuration out;
    if (!Read(a.VariantAt(i), out)) ThrowArgument(a, i, "a duration table (hours, minutes, seconds, milliseconds)");
    return out;
}

// Writes the total under one unit, which Read accepts, so a pushed duration can be passed back in.
void Conv<NotificationDuration>::Push(CallResults& r, const NotificationDuration& v) {
    Table t;
    t.Set("milliseconds", v.milliseconds);
    r.Push(Variant(std::move(t)));
}

}  // namespace engine
