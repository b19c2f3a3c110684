/*
 * Drives ThreadedJob through a subclass whose worker waits at a gate, so the test decides when the
 * work ends. The test thread opens the gate or destroys the job, while atomics carry what the
 * worker did back to it. Completion is seen by polling, through Update, IsDone or the callable
 * from WaitFor, with WaitUntil putting a limit on the wait. The last test needs no gate and starts
 * a plain ThreadedJob.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/ThreadedJob.h"
#include "support/ConsoleCapture.h"

using Com::Vossa::Framework::Utils::ThreadedJob;
using testsupport::ConsoleCapture;
using namespace std::chrono_literals;

namespace {

// Runs until the gate opens (or the job is being destroyed), counting what happens to it.
class GatedJob : public ThreadedJob {
public:
    // The join has to happen here: once this destructor is over, the gate and the counters are
    // gone, and a worker still in ThreadFunction would read dead members.
    ~GatedJob() override { StopAndJoin(); }
    std::atomic<bool> gate{false};
    std::atomic<int> runs{0};
    std::atomic<bool> finishedWork{false};
    int finishedCalls = 0;
    bool throwInstead = false;
    std::atomic<bool>* ended = nullptr;  // set by the worker as its last act; lives outside the job

protected:
    void ThreadFunction() override {
        ++runs;
        while (!gate.load() && !StopRequested()) std::this_thread::sleep_for(1ms);
        if (throwInstead) throw std::runtime_error("work failed");
        // False when a stop request rather than the gate ended the loop. A throw above skips this
        // line and the next.
        finishedWork = gate.load();
        if (ended) *ended = true;
    }
    void OnFinished() override { ++finishedCalls; }
};

bool WaitUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace

TEST(ThreadedJobTest, TheFrameCheckCallsOnFinishedOnEveryCallOnceDone) {
    GatedJob job;
    EXPECT_FALSE(job.IsDone());
    job.Start();
    job.Start();  // a job runs once
    EXPECT_FALSE(job.Update());
    EXPECT_EQ(job.finishedCalls, 0);
    job.gate = true;
    auto waitFor = job.WaitFor();
    // The condition is a poll with a side effect: its first true calls OnFinished, then WaitUntil
    // stops asking, so the count is exactly 1 here and 3 after two more Updates.
    ASSERT_TRUE(WaitUntil(waitFor));
    EXPECT_EQ(job.finishedCalls, 1);
    EXPECT_TRUE(job.Update());
    EXPECT_TRUE(job.Update());
    EXPECT_EQ(job.finishedCalls, 3);
    EXPECT_EQ(job.runs, 1);
    EXPECT_TRUE(job.finishedWork);
    job.Abort();
}

TEST(ThreadedJobTest, AbortLetsRunningWorkFinish) {
    GatedJob job;
    job.Start();
    ASSERT_TRUE(WaitUntil([&] { return job.runs == 1; }));
    job.Abort();
    job.gate = true;
    EXPECT_TRUE(WaitUntil([&] { return job.IsDone(); }));
    EXPECT_TRUE(job.finishedWork);
}

TEST(ThreadedJobTest, AJobDestroyedWhileRunningEndsItsWorkerFirst) {
    for (bool abortFirst : {false, true}) {
        SCOPED_TRACE(abortFirst ? "aborted, then destroyed" : "destroyed");
        std::atomic<bool> ended{false};
        auto job = std::make_unique<GatedJob>();
        job->ended = &ended;
        job->Start();
        // The gate stays shut, so the worker runs until the destructor asks it to stop.
        ASSERT_TRUE(WaitUntil([&] { return job->runs == 1; }));
        if (abortFirst) job->Abort();
        EXPECT_FALSE(ended);
        // The destructor's stop request lets the worker out of its loop. The flag can be read
        // afterwards because it is not a member of the job.
        job.reset();
        EXPECT_TRUE(ended);
    }
}

TEST(ThreadedJobTest, AnEscapingExceptionIsLoggedAndTheJobIsDone) {
    ConsoleCapture capture;
    GatedJob job;
    job.throwInstead = true;
    job.gate = true;
    job.Start();
    EXPECT_TRUE(WaitUntil([&] { return job.Update(); }));
    EXPECT_TRUE(capture.Contains("work failed"));
}

TEST(ThreadedJobTest, TheBaseJobDoesNothingAndFinishes) {
    ThreadedJob job;
    job.Start();
    EXPECT_TRUE(WaitUntil([&] { return job.Update(); }));
    job.Abort();
    job.Abort();
}
