#pragma once
// A piece of work run once on a dedicated thread of its own, polled frame by frame by the main
// thread until it is done.
//
// The worker uses the job object, so the job never goes before its worker: the destructor waits
// for it. A subclass whose ThreadFunction uses its own members calls StopAndJoin() first thing in its
// destructor, and may poll StopRequested() to end early once the job is being destroyed.
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace Com::Vossa::Framework::Utils {

class ThreadedJob {
public:
    ThreadedJob() = default;
    ThreadedJob(const ThreadedJob&) = delete;
    ThreadedJob& operator=(const ThreadedJob&) = delete;
    virtual ~ThreadedJob();

    // Starts a new thread running ThreadFunction; a job runs once, so later calls do nothing.
    virtual void Start();
    // Abandons the job: nobody polls it again. Work in progress is not interrupted and runs to its
    // end on the worker; a finished worker is released at once, a running one when the job goes.
    virtual void Abort();

protected:
    // The job's work, on the worker. An exception that escapes it is logged and the job is done.
    virtual void ThreadFunction() {}
    // Called by Update on the main thread each time it finds the job done.
    virtual void OnFinished() {}

public:
    // The per-frame check: whether the job is done, calling OnFinished when it is.
    virtual bool Update();

    bool IsDone() const;
    void SetIsDone(bool done);

    // The condition a routine waits on frame by frame (the routine layer wraps it in its
    // wait-until); answers Update().
    std::function<bool()> WaitFor();

protected:
    // Asks the work to end early and waits for the worker. Idempotent.
    void StopAndJoin();
    bool StopRequested() const { return stopRequested_.load(std::memory_order_relaxed); }

private:
    void Run();

    mutable std::mutex m_Handle;  // guards m_IsDone
    bool m_IsDone = false;
    std::thread m_Thread;
    bool started_ = false;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace Com::Vossa::Framework::Utils
