#pragma once
// The per-launch log file: every console line the engine reports on the main thread is appended to
// "<persistent>/log/log_yyyyMMdd_HHmmss.kph". Distribution builds write none.
#include <string>

#include "platform/engine/Console.h"

namespace Com::Vossa::Framework::Manager {

class LaunchLog {
public:
    // Creates the folder, subscribes to the engine's log callback and answers the file's path;
    // answers the empty text (and does nothing) when isDistVer is on.
    static std::string Open(const std::string& persistentDataPath, bool isDistVer);
    // Stops writing (the path is kept for a later Open).
    static void Close();
    static const std::string& Path();

    // The engine's log callback: appends one record; a failure drops the record silently,
    // since logging it would feed this same callback.
    static void HandleFileLog(const std::string& message, const std::string& stackTrace, engine::LogType type);

    // "log" + "_yyyyMMdd_HHmmss" + ".kph" for the local time given.
    static std::string FileNameFor(long long unixSeconds);
};

}  // namespace Com::Vossa::Framework::Manager
