#pragma once
// The engine's console: every log line of the process passes through here.
// Write may be called from any thread. Log callbacks hear only lines written on the main thread,
// as the engine reports them; sinks hear every line from every thread (tests capture with them).
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Log", "Warning", "Error", "Exception" or "Assert".
std::string_view LogTypeName(LogType type);

// The main thread is the thread that runs frames. It is the thread that first touched the engine
// unless SetMainThread names another (the frame drivers call it).
bool IsMainThread();
void SetMainThread();

class Console {
public:
    using LogCallback = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
    using Sink = std::function<void(LogType type, std::string_view message)>;

    static void Write(LogType type, std::string_view message);

    // Main-thread lines only; a callback that writes to the console is not called again for that line.
    static int AddLogCallback(LogCallback callback);
    static void RemoveLogCallback(int id);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Whether lines are printed on the process's standard output (on by default).
    static void SetEcho(bool echo);
};

}  // namespace engine
