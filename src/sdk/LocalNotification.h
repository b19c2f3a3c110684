#pragma once
// Local notifications through the host's notification class: every send builds a
// NotificationContent and hands its JSON text to the class's static "SetNotificationEX", answering
// the integer the class returns. Delays and repeat intervals travel in milliseconds, also from the
// forms that take them as durations. A send without an id draws a random non-negative one that no
// other send of this process has used, so two equal requests never share a native tag. Main thread.
#include <cstdint>
#include <string>

#include "platform/engine/Conversions.h"
#include "platform/toolkit/Geometry.h"

namespace engine {
template <class T>
class TypeBuilder;
class Texture2D;
}  // namespace engine

// A span of time as the scripts give it: a table of "hours", "minutes", "seconds" and
// "milliseconds" (any of them, summed).
struct NotificationDuration {
    int64_t milliseconds = 0;
};

class LocalNotification {
public:
    static inline std::string fullClassName = "com.marrowick.androidplugin.EngineNotificationManager";

    struct NotificationContent {
        int32_t id = 0;
        std::string message;
        std::string title;
        int64_t delayMs = 0;
        int64_t repeatMs = 0;
        bool sound = true;
        bool vibrate = true;
        bool lights = true;
        int32_t rgb = 0;

        // The JSON object of the fields, in their order.
        std::string ToJson() const;
    };

    using Color = toolkit::Color;
    using Duration = NotificationDuration;

    static int32_t SendNotification(int32_t id, int64_t delayMs, const std::string& title, const std::string& message);
    static int32_t SendNotification(int32_t id, int64_t delayMs, const std::string& title, const std::string& message,
                                    Color bgColor, bool sound, bool vibrate, bool lights, engine::Texture2D* bigIcon);
    static int32_t SendNotification(Duration delay, const std::string& title, const std::string& message, Color bgColor,
                                    bool sound, bool vibrate, bool lights, engine::Texture2D* bigIcon);
    static int32_t SendNotification(int32_t id, Duration delay, const std::string& title, const std::string& message,
                                    Color bgColor, bool sound, bool vibrate, bool lights, engine::Texture2D* bigIcon);

    // Repeating notifications carry the application's product name as their title.
    static int32_t SendRepeatingNotification(int32_t id, int64_t delayMs, int64_t timeoutMs, const std::string& title,
                                             const std::string& message);
    static int32_t SendRepeatingNotification(int32_t id, int64_t delayMs, int64_t timeoutMs, const std::string& title,
                                             const std::string& message, Color bgColor, bool sound, bool vibrate,
                                             bool lights, engine::Texture2D* bigIcon);
    static int32_t SendRepeatingNotification(Duration delay, Duration timeout, const std::string& title,
                                             const std::string& message, Color bgColor, bool sound, bool vibrate,
                                             bool lights, engine::Texture2D* bigIcon);
    static int32_t SendRepeatingNotification(int32_t id, Duration delay, Duration timeout, const std::string& title,
                                             const std::string& message, Color bgColor, bool sound, bool vibrate,
                                             bool lights, engine::Texture2D* bigIcon);

    static void CancelNotification(int32_t id);
    static int32_t SendNotificationEX(const NotificationContent& content);

    // 0xRRGGBB: each channel clamped to 0..1 and scaled to 0..255; alpha dropped.
    static int32_t ToRgb(Color color);
    // A non-negative id that this process has not drawn before.
    static int32_t NewId();

    static void Bind(engine::TypeBuilder<LocalNotification>& b);
};

namespace engine {
template <>
struct Conv<NotificationDuration> {
    static constexpr bool kValue = true;
    static constexpr const char* kName = "Duration";
    static bool Read(const Variant& v, NotificationDuration& out);
    static int Match(const CallArgs& a, int i);
    static NotificationDuration Get(const CallArgs& a, int i);
    static void Push(CallResults& r, const NotificationDuration& v);
};
}  // namespace engine
