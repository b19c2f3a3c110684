#pragma once
// The host's notification class "com.marrowick.androidplugin.EngineNotificationManager", reached as
// a Java class is: by its full name, through static methods with boxed arguments (CallStatic).
//
//   int  SetNotificationEX(String json)   schedules the notification the JSON object describes
//                                         (id, message, title, delayMs, repeatMs, sound, vibrate,
//                                         lights, rgb; every member present and of its type) and
//                                         answers its id; a notification of the same id is
//                                         replaced, as Android replaces one of the same tag. A text
//                                         that is not such an object schedules nothing and answers -1.
//   void CancelNotification(int id)        removes the notification of that id, if any.
//
// Every static call is recorded. Any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Activity.h"
#include "platform/host/Boxed.h"

namespace host {

// A static method of a host class by the class's full name. An unknown class, or a method or
// signature the class lacks, throws HostError (the Java exception of such a call).
std::optional<Boxed> CallStatic(std::string_view className, std::string_view method, std::vector<Boxed> args,
                                ResultType result);

struct ScheduledNotification {
    int32_t id = 0;
    std::string message;
    std::string title;
    int64_t delayMs = 0;
    int64_t repeatMs = 0;
    bool sound = false;
    bool vibrate = false;
    bool lights = false;
    int32_t rgb = 0;
};

class Notifications {
public:
    static constexpr std::string_view kClassName = "com.marrowick.androidplugin.EngineNotificationManager";

    static Notifications& Current();

    std::optional<Boxed> Call(std::string_view method, const std::vector<Boxed>& args, ResultType result);

    // Scheduled now, by id.
    std::vector<ScheduledNotification> Scheduled() const;
    // The static calls made, oldest first.
    std::vector<CallRecord> Calls() const;
    // Forgets every notification and call (Activity::Reset does this too).
    void Reset();

private:
    mutable std::mutex mutex_;
    std::vector<ScheduledNotification> scheduled_;
    std::vector<CallRecord> calls_;
};

}  // namespace host
