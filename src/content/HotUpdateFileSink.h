#pragma once
// Where a hot-update file's body goes while it downloads: straight into a staging file, with its
// MD5 computed on the way, so no file is ever held whole in memory. Receiving, writing and
// hashing overlap: the main thread hands each chunk's buffer over without copying it, one thread
// of the StagingWorker writes it (starting write-back of a large file every few MiB) and another
// hashes it. Once the request has completed with a status below 300 and the digest and the size
// match the listed entry, the writing thread renames the staging file to its place in the temp
// update folder; a file whose digest or size differs never gets there. A sink that is not
// committed has its staging file removed.
//
// Bodies of answers with a status of 300 or more are counted but not written: they are error
// pages, not the file.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/DownloadHandler.h"

namespace engine {
class WebRequest;
}

namespace Com::Vossa::Framework::Manager::hotupdate {

// The two threads the sinks of one hot update share: one for the file work, in order (writes,
// folders, renames), one for the digests.
class StagingWorker {
public:
    StagingWorker();
    // Carries out what is queued, then ends the threads.
    ~StagingWorker();
    StagingWorker(const StagingWorker&) = delete;
    StagingWorker& operator=(const StagingWorker&) = delete;

    void Write(std::function<void()> task) { files_.Post(std::move(task)); }
    void Hash(std::function<void()> task) { digests_.Post(std::move(task)); }

    // File thread: makes the folder once per worker. False with *error when that fails.
    bool MakeFolder(const std::string& folder, std::string* error);

private:
    class Lane {
    public:
        Lane();
        ~Lane();
        void Post(std::function<void()> task);

    private:
        void Run();
        std::mutex mutex_;
        std::condition_variable wake_;
        std::deque<std::function<void()>> tasks_;
        bool stop_ = false;
        std::thread thread_;
    };

    std::set<std::string> folders_;  // file thread only
    // Last: the threads start once everything they use exists, and end first (a digest may still
    // queue a commit).
    Lane files_;
    Lane digests_;
};

class StagedFileSink : public engine::DownloadHandler {
public:
    // The body of `request` goes to `stagingPath`; verified against `md5` and `size`, it moves to
    // `target`. The request only answers its status at completion and must outlive that.
    StagedFileSink(std::shared_ptr<StagingWorker> worker, std::string stagingPath, std::string target, std::string md5,
                   std::int64_t size, const engine::WebRequest* request);
    ~StagedFileSink() override;
    StagedFileSink(const StagedFileSink&) = delete;
    StagedFileSink& operator=(const StagedFileSink&) = delete;

    bool ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) override;
    bool ReceiveOwnedData(std::vector<std::uint8_t>& chunk, long responseCode) override;
    void CompleteContent() override;

    // Whether the worker is done with everything handed over, waiting up to `patience` for it.
    // The results below are read once it answers true.
    bool Settle(std::chrono::microseconds patience);

    std::int64_t received() const { return received_; }
    bool writeFailed() const;
    std::string writeError() const;
    // 32 lowercase hexadecimal digits of the bytes written; valid after completion.
    std::string md5() const;
    // Renamed to its target (made with its folders).
    bool committed() const;
    // Why a verified body did not reach its target.
    std::string commitError() const;

private:
    struct State;
    std::shared_ptr<StagingWorker> worker_;
    std::shared_ptr<State> state_;
    const engine::WebRequest* request_;
    std::int64_t received_ = 0;
};

}  // namespace Com::Vossa::Framework::Manager::hotupdate
