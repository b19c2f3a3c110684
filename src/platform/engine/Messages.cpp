/*
 * Queues native messages and jobs under one mutex, then drains them in batches. Senders only
 * append to the shared World; DeliverMessages and RunJobs swap a whole queue out under the lock
 * and work through it unlocked. Whatever a receiver or job queues meanwhile therefore waits for
 * the next drain.
 */
#include "platform/engine/Messages.h"

#include <exception>

#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/detail/World.h"

namespace engine {

using detail::W;

void SendMessage(std::string objectName, std::string methodName, std::string arg) {
    detail::World& w = W();
    std::lock_guard lock(w.queueMutex);
    w.messages.push_back({std::move(objectName), std::move(methodName), std::move(arg)});
}

void MainThreadDispatcher::Post(std::function<void()> job) {
    // An empty function would throw when RunJobs called it, so it is never queued.
    if (!job) return;
    detail::World& w = W();
    std::lock_guard lock(w.queueMutex);
    w.jobs.push_back(std::move(job));
}

std::size_t MainThreadDispatcher::PendingJobs() {
    detail::World& w = W();
    std::lock_guard lock(w.queueMutex);
    return w.jobs.size();
}

namespace detail {

void DeliverMessages() {
    World& w = W();
    std::vector<NativeMessage> batch;
    {
        std::lock_guard lock(w.queueMutex);
        batch.swap(w.messages);
    }
    // The argument is never logged: native answers carry tokens and receipts.
    for (const auto& m : batch) {
        // The name is looked up at delivery, so the target need not exist when the message is
        // sent.
        GameObject* target = GameObject::Find(m.object);
        if (!target) {
            Console::Write(LogType::Warning, "SendMessage: no active object '" + m.object + "'; message '" + m.method + "' dropped");
            continue;
        }
        if (!target->SendMessage(m.method, m.arg)) {
            Console::Write(LogType::Warning, "SendMessage: '" + m.object + "' has no receiver '" + m.method + "'; message dropped");
        }
    }
}

void RunJobs() {
    World& w = W();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(w.queueMutex);
        batch.swap(w.jobs);
    }
    for (auto& job : batch) {
        // The try sits inside the loop so that one throwing job does not end the batch.
        try {
            job();
        } catch (const std::exception& e) {
            Console::Write(LogType::Exception, std::string("A main-thread job threw: ") + e.what());
        } catch (...) {
            Console::Write(LogType::Exception, "A main-thread job threw");
        }
    }
}

void ClearQueues() {
    World& w = W();
    // Declared outside the locked block: whatever the jobs captured is destroyed after the mutex
    // is released.
    std::vector<NativeMessage> messages;
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(w.queueMutex);
        messages.swap(w.messages);
        jobs.swap(w.jobs);
    }
}

}  // namespace detail
}  // namespace engine
