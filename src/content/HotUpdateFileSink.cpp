#include "content/HotUpdateFileSink.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager::hotupdate {

namespace fs = std::filesystem;

namespace {
// Write-back of a large file starts every this many bytes, so its sync at commit waits for
// little more than the last stretch.
constexpr std::int64_t kWriteBackBytes = 8 << 20;
// Chunks handed over and not yet written and hashed; past it the main thread waits for the disk.
constexpr std::size_t kMaxQueuedBytes = 32u << 20;

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

// ---- StagingWorker ----

StagingWorker::Lane::Lane() : thread_([this] { Run(); }) {}

StagingWorker::Lane::~Lane() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void StagingWorker::Lane::Post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void StagingWorker::Lane::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // stopping, everything done
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

StagingWorker::StagingWorker() = default;

StagingWorker::~StagingWorker() = default;

bool StagingWorker::MakeFolder(const std::string& folder, std::string* error) {
    if (folders_.count(folder)) return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    folders_.insert(folder);
    return true;
}

// ---- StagedFileSink ----

struct StagedFileSink::State {
    StagingWorker* worker = nullptr;  // outlives every task it runs
    std::string stagingPath, target, md5Expected;
    std::int64_t sizeExpected = 0;

    // File thread.
    int fd = -1;
    std::int64_t written = 0;
    std::int64_t writeBackFrom = 0;

    // Digest thread.
    EVP_MD_CTX* digest = nullptr;
    std::int64_t hashed = 0;

    // Shared, under `mutex`.
    mutable std::mutex mutex;
    std::condition_variable changed;
    int outstanding = 0;  // tasks handed to the worker and not yet done
    std::size_t queuedBytes = 0;
    std::string writeError;
    std::string md5;
    bool committed = false;
    std::string commitError;
    bool abandoned = false;

    ~State() {
        if (fd >= 0) ::close(fd);
        EVP_MD_CTX_free(digest);
    }

    void Begin(int tasks) {
        std::lock_guard lock(mutex);
        outstanding += tasks;
    }
    void End() {
        {
            std::lock_guard lock(mutex);
            --outstanding;
        }
        changed.notify_all();
    }
    void FailWrite(const std::string& what) {
        std::lock_guard lock(mutex);
        if (writeError.empty()) writeError = what + " " + stagingPath + ": " + std::strerror(errno);
    }
    bool Failed() const {
        std::lock_guard lock(mutex);
        return !writeError.empty();
    }

    bool Open() {
        if (fd >= 0) return true;
        std::string error;
        if (!worker->MakeFolder(fs::path(stagingPath).parent_path().string(), &error)) {
            std::lock_guard lock(mutex);
            if (writeError.empty()) writeError = error;
            return false;
        }
        fd = ::open(stagingPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) FailWrite("cannot open");
        return fd >= 0;
    }

    void WriteChunk(const std::vector<std::uint8_t>& bytes) {
        if (Failed() || !Open()) return;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                FailWrite("cannot write");
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        written += static_cast<std::int64_t>(bytes.size());
        if (written - writeBackFrom >= kWriteBackBytes) {
            ::sync_file_range(fd, writeBackFrom, written - writeBackFrom, SYNC_FILE_RANGE_WRITE);
            writeBackFrom = written;
        }
    }

    void HashChunk(const std::vector<std::uint8_t>& bytes) {
        if (digest) EVP_DigestUpdate(digest, bytes.data(), bytes.size());
        hashed += static_cast<std::int64_t>(bytes.size());
    }

    // Digest thread, after the last chunk: whether the body is the listed file.
    bool FinishDigest() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        std::string hex;
        if (digest && EVP_DigestFinal_ex(digest, out, &length) == 1) {
            static const char* digits = "0123456789abcdef";
            for (unsigned int i = 0; i < length; ++i) {
                hex += digits[out[i] >> 4];
                hex += digits[out[i] & 15];
            }
        }
        std::lock_guard lock(mutex);
        if (hex.empty() && writeError.empty()) writeError = "the MD5 digest failed";
        md5 = hex;
        return !hex.empty() && EqualsIgnoreCase(hex, md5Expected) && hashed == sizeExpected && !abandoned;
    }

    // File thread, after every write: the verified body goes to its target.
    void Commit() {
        {
            std::lock_guard lock(mutex);
            if (abandoned || !writeError.empty()) return;
        }
        if (!Open()) return;  // an empty body makes an empty file
        // A file whose write-back started is flushed now, while the next one downloads.
        if (writeBackFrom > 0 && ::fdatasync(fd) != 0) return FailWrite("cannot sync");
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return FailWrite("cannot close");
        std::string error;
        if (!worker->MakeFolder(fs::path(target).parent_path().string(), &error)) {
            std::lock_guard lock(mutex);
            commitError = error;
            return;
        }
        if (::rename(stagingPath.c_str(), target.c_str()) != 0) {
            std::lock_guard lock(mutex);
            commitError = "cannot move " + stagingPath + " to " + target + ": " + std::strerror(errno);
            return;
        }
        std::lock_guard lock(mutex);
        committed = true;
    }

    // File thread, once the sink is gone.
    void Discard() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        std::lock_guard lock(mutex);
        if (!committed) ::unlink(stagingPath.c_str());
    }
};

StagedFileSink::StagedFileSink(std::shared_ptr<StagingWorker> worker, std::string stagingPath, std::string target, std::string md5,
                               std::int64_t size, const engine::WebRequest* request)
    : worker_(std::move(worker)), state_(std::make_shared<State>()), request_(request) {
    State& s = *state_;
    s.worker = worker_.get();
    s.stagingPath = std::move(stagingPath);
    s.target = std::move(target);
    s.md5Expected = std::move(md5);
    s.sizeExpected = size;
    s.digest = EVP_MD_CTX_new();
    if (!s.digest || EVP_DigestInit_ex(s.digest, EVP_md5(), nullptr) != 1) s.writeError = "the MD5 digest cannot start";
    // Made while the request is on its way: making a file waits for the journal when a sync is
    // committing it, and the body's arrival should not.
    worker_->Write([s = state_] { s->Open(); });
}

StagedFileSink::~StagedFileSink() {
    {
        std::lock_guard lock(state_->mutex);
        state_->abandoned = true;
    }
    // After everything queued for this sink: a commit queued before still lands.
    worker_->Write([s = state_] { s->Discard(); });
}

bool StagedFileSink::ReceiveData(std::span<const std::uint8_t> chunk, long responseCode) {
    std::vector<std::uint8_t> copy(chunk.begin(), chunk.end());
    return ReceiveOwnedData(copy, responseCode);
}

bool StagedFileSink::ReceiveOwnedData(std::vector<std::uint8_t>& chunk, long responseCode) {
    received_ += static_cast<std::int64_t>(chunk.size());
    if (responseCode >= 300) return true;
    State& s = *state_;
    const std::size_t n = chunk.size();
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.queuedBytes < kMaxQueuedBytes || !s.writeError.empty(); });
        if (!s.writeError.empty()) return false;
        s.queuedBytes += n;
        s.outstanding += 2;
    }
    // Written and hashed from the same buffer; it goes once both are done with it.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes(new std::vector<std::uint8_t>(std::move(chunk)),
                                                           [state = state_, n](const std::vector<std::uint8_t>* b) {
                                                               delete b;
                                                               {
                                                                   std::lock_guard lock(state->mutex);
                                                                   state->queuedBytes -= n;
                                                               }
                                                               state->changed.notify_all();
                                                           });
    worker_->Write([s = state_, bytes]() mutable {
        s->WriteChunk(*bytes);
        bytes.reset();
        s->End();
    });
    worker_->Hash([s = state_, bytes]() mutable {
        s->HashChunk(*bytes);
        bytes.reset();
        s->End();
    });
    return true;
}

void StagedFileSink::CompleteContent() {
    const bool isFile = !request_ || request_->responseCode() < 300;
    state_->Begin(1);
    worker_->Hash([s = state_, isFile] {
        if (s->FinishDigest() && isFile) {
            s->Begin(1);
            s->worker->Write([s] {
                s->Commit();
                s->End();
            });
        }
        s->End();
    });
}

bool StagedFileSink::Settle(std::chrono::microseconds patience) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, patience, [&] { return state_->outstanding == 0; });
}

bool StagedFileSink::writeFailed() const {
    std::lock_guard lock(state_->mutex);
    return !state_->writeError.empty();
}

std::string StagedFileSink::writeError() const {
    std::lock_guard lock(state_->mutex);
    return state_->writeError;
}

std::string StagedFileSink::md5() const {
    std::lock_guard lock(state_->mutex);
    return state_->md5;
}

bool StagedFileSink::committed() const {
    std::lock_guard lock(state_->mutex);
    return state_->committed;
}

std::string StagedFileSink::commitError() const {
    std::lock_guard lock(state_->mutex);
    return state_->commitError;
}

}  // namespace Com::Vossa::Framework::Manager::hotupdate
