#pragma once
// An extraction on a background thread that a routine can wait for:
//
//   UnzipUtil unzip(archivePath, folder);
//   co_await engine::WaitUntil{unzip.Done()};    // build the condition before the co_await
//   if (unzip.isSuccessful()) ...
//
// Every flag belongs to its extraction, so two extractions at once each report their own end.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ZipUtils.h"

namespace Com::Vossa::Framework::Utils {

class UnzipUtil {
public:
    // Counts each extracted entry's compressed size against the archive's length, on the worker.
    class UnzipHandler : public ZipUtils::UnzipCallback {
    public:
        void OnPostUnzip(const ZipUtils::ZipEntry& entry) override;
        void OnFinished(bool result) override;

        std::atomic<bool> isUnziping{false};
        std::atomic<bool> isOnFinished{false};
        std::atomic<bool> isResultOK{true};
        std::atomic<float> progress{0};
    };

    UnzipUtil(const std::string& sourcePath, const std::string& destinationPath);
    UnzipUtil(std::vector<std::uint8_t> bytes, const std::string& destinationPath);
    ~UnzipUtil() { Dispose(); }
    UnzipUtil(const UnzipUtil&) = delete;
    UnzipUtil& operator=(const UnzipUtil&) = delete;

    // The routine's wait: true while the extraction has not reported its end. Once it has, notes
    // isFinished and isSuccessful.
    bool keepWaiting();
    // keepWaiting's negation, for WaitUntil; the extraction must outlive the wait.
    std::function<bool()> Done() {
        return [this] { return !keepWaiting(); };
    }

    bool isFinished() const { return isFinished_; }
    bool isSuccessful() const { return isSuccessful_; }
    bool isUnziping() const { return handler_.isUnziping.load(std::memory_order_relaxed); }
    float progress() const { return handler_.progress.load(std::memory_order_relaxed); }

    // Stops the extraction after the entry in progress and waits for its thread.
    void Dispose();

private:
    UnzipHandler handler_;
    std::unique_ptr<ZipUtils::UnzipThread> mUnzipThread;
    bool isFinished_ = false;
    bool isSuccessful_ = false;
};

}  // namespace Com::Vossa::Framework::Utils
