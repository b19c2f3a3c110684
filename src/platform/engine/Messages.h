#pragma once
// The two ways other threads reach the main thread.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// A native message: queued from any thread, delivered on the main thread at the start of the next
// frame, in sending order (so each thread's messages stay in order), to every component of the
// active object named objectName that registered a receiver called methodName
// (Component::RegisterMessage). An unknown object or method is dropped with a warning.
void SendMessage(std::string objectName, std::string methodName, std::string arg);

// Jobs posted from any thread run on the main thread, in posting order, in a later frame (after the
// native messages of that frame). A job that throws is logged; the others still run.
class MainThreadDispatcher {
public:
    static void Post(std::function<void()> job);
    static std::size_t PendingJobs();
};

}  // namespace engine
