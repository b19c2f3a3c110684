#include "core/ThreadedJob.h"

#include <exception>

#include "core/Debugger.h"

namespace Com::Vossa::Framework::Utils {

ThreadedJob::~ThreadedJob() { StopAndJoin(); }

void ThreadedJob::Start() {
    if (started_) return;
    started_ = true;
    m_Thread = std::thread([this] { Run(); });
}

void ThreadedJob::Abort() {
    // A done worker has nothing left but to return; a running one is joined by the destructor.
    if (m_Thread.joinable() && IsDone()) m_Thread.join();
}

bool ThreadedJob::Update() {
    bool done = IsDone();
    if (done) OnFinished();
    return done;
}

bool ThreadedJob::IsDone() const {
    std::lock_guard lock(m_Handle);
    return m_IsDone;
}

void ThreadedJob::SetIsDone(bool done) {
    std::lock_guard lock(m_Handle);
    m_IsDone = done;
}

std::function<bool()> ThreadedJob::WaitFor() {
    return [this] { return Update(); };
}

void ThreadedJob::StopAndJoin() {
    stopRequested_.store(true, std::memory_order_relaxed);
    if (m_Thread.joinable()) m_Thread.join();
}

void ThreadedJob::Run() {
    try {
        ThreadFunction();
    } catch (const std::exception& e) {
        Debugger::LogError("threaded job failed: {0}", e.what());
    } catch (...) {
        Debugger::LogError("threaded job failed");
    }
    SetIsDone(true);
}

}  // namespace Com::Vossa::Framework::Utils
