#pragma once
// Validates one zip archive and extracts it into a folder on a worker thread, while the main
// thread polls TotalBytes, Progress2 and UnzipResult each frame.
//
// Before anything is written every entry name is checked: an absolute name, a ".." component or a
// symbolic-link entry fails the whole job with kUnsafeEntry and nothing is written. The entries are
// then streamed into a staging folder inside the destination, each checked against its CRC and its
// declared size; only when every entry is sound are they moved into place, so a damaged archive
// (kInvalidArchive, like one whose end record or central directory does not read) leaves the
// destination as it was. Below the destination no link is followed: a link where a folder of an
// entry must go fails the job (kUnsafeEntry) before anything moves; a link in a file's place is
// replaced by the file.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/ThreadedJob.h"

namespace Com::Vossa::Framework::Utils {

class UnzipJob : public ThreadedJob {
public:
    static constexpr int kSucceeded = 1;
    static constexpr int kInvalidArchive = -66;
    static constexpr int kUnsafeEntry = -2;   // absolute name, ".." component, a link in the archive or on an entry's way
    static constexpr int kReadFailed = -3;    // the system could not read the archive file
    static constexpr int kWriteFailed = -4;   // the destination could not be written
    static constexpr int kFailed = -5;        // anything else (the job was destroyed early, no memory)

    UnzipJob(std::string zipPath, std::string outPath);
    ~UnzipJob() override;

    // Total uncompressed size, at least 1 (and 1 until validation ends), so that
    // progress = bytes / total never divides by 0.
    std::int64_t TotalBytes() const { return totalBytes.load(std::memory_order_relaxed); }
    // Bytes extracted so far.
    std::int64_t Progress2() const { return progress2.load(std::memory_order_relaxed); }
    // Entries (files and folders) extracted so far.
    int Progress() const { return progress.load(std::memory_order_relaxed); }
    // 0 while running, then one of the codes above.
    int UnzipResult() const { return m_unzipResult.load(std::memory_order_acquire); }

protected:
    void ThreadFunction() override;

private:
    int Extract();

    std::string m_zipPath;
    std::string m_outPath;
    std::atomic<std::int32_t> progress{0};
    std::atomic<std::int64_t> totalBytes{1};
    std::atomic<std::int64_t> progress2{0};
    std::atomic<int> m_unzipResult{0};
};

}  // namespace Com::Vossa::Framework::Utils
