/*
 * Sends a line to standard output, then to the sinks, and on the main thread also to the log
 * callbacks. One mutex guards both lists and keeps printed lines whole. Write copies the receivers
 * under the lock and calls them after releasing it, so a receiver can itself use the console
 * without deadlock.
 */
#include "platform/engine/Console.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Starts as the id of whichever thread calls this first, until SetMainThread replaces it.
std::atomic<std::thread::id>& MainThreadId() {
    static std::atomic<std::thread::id> id{std::this_thread::get_id()};
    return id;
}

struct Registry {
    std::mutex mutex;
    int nextId = 1;
    std::vector<std::pair<int, Console::LogCallback>> callbacks;
    std::vector<std::pair<int, Console::Sink>> sinks;
    // Atomic because SetEcho stores it without taking the mutex.
    std::atomic<bool> echo{true};
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// Set while this thread runs log callbacks. Lines written meanwhile are still echoed and reach the
// sinks.
thread_local bool inCallback = false;

}  // namespace

std::string_view LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Log";
}

bool IsMainThread() { return MainThreadId().load() == std::this_thread::get_id(); }

void SetMainThread() { MainThreadId().store(std::this_thread::get_id()); }

void Console::Write(LogType type, std::string_view message) {
    Registry& reg = Reg();
    std::vector<Sink> sinks;
    std::vector<LogCallback> callbacks;
    {
        std::lock_guard lock(reg.mutex);
        if (reg.echo.load(std::memory_order_relaxed)) {
            std::FILE* out = stdout;
            std::fwrite(message.data(), 1, message.size(), out);
            std::fputc('\n', out);
            std::fflush(out);
        }
        sinks.reserve(reg.sinks.size());
        for (auto& [id, sink] : reg.sinks) sinks.push_back(sink);
        if (IsMainThread() && !inCallback) {
            for (auto& [id, cb] : reg.callbacks) callbacks.push_back(cb);
        }
    }
    for (auto& sink : sinks) sink(type, message);
    if (callbacks.empty()) return;
    // A callback that logs must not feed itself.
    struct Reentry {
        Reentry() { inCallback = true; }
        // A destructor clears the flag even when a callback throws; otherwise this thread's later
        // lines would never reach the callbacks.
        ~Reentry() { inCallback = false; }
    } reentry;
    const std::string text(message);
    const std::string noTrace;
    for (auto& cb : callbacks) cb(text, noTrace, type);
}

int Console::AddLogCallback(LogCallback callback) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    int id = reg.nextId++;
    reg.callbacks.emplace_back(id, std::move(callback));
    return id;
}

// Does not wait for a Write in progress: one that has already copied the callback still calls it
// after this returns. RemoveSink behaves the same.
void Console::RemoveLogCallback(int id) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.callbacks, [id](const auto& p) { return p.first == id; });
}

int Console::AddSink(Sink sink) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    int id = reg.nextId++;
    reg.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Console::RemoveSink(int id) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    std::erase_if(reg.sinks, [id](const auto& p) { return p.first == id; });
}

void Console::SetEcho(bool echo) { Reg().echo.store(echo); }

}  // namespace engine
