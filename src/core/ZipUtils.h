#pragma once
// Writes zip archives from files and directory trees and extracts archives from a file, a stream or
// bytes, asking a callback about each entry. A toolkit for tools and later features; the pack flows
// use UnzipJob.
//
// Archives are deflated at level 6; with a password every file entry is enciphered the way `zip -P`
// does it (traditional PKWARE), which is what other tools read. Nothing is written to the output
// file until the archive is complete, so a failed Zip leaves no half archive behind.
//
// Extraction writes only below the output folder: names that are absolute, carry a drive letter or a
// ".." step, link entries, and entries whose way passes a link found below the folder are refused
// (skipped with a warning).
#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

struct zip;

namespace Com::Vossa::Framework::Utils {

class ZipUtils {
public:
    // One archive entry as the callbacks see it; names use slashes, folders end with one.
    struct ZipEntry {
        std::string name;
        bool isDirectory = false;
        std::int64_t size = 0;            // uncompressed
        std::int64_t compressedSize = 0;  // 0 while zipping: known once the archive is written
    };

    class ZipCallback {
    public:
        virtual ~ZipCallback() = default;
        // true: add it; false: skip it.
        virtual bool OnPreZip(const ZipEntry& entry) { return true; }
        virtual void OnPostZip(const ZipEntry& entry) {}
        virtual void OnFinished(bool result) {}
    };

    // In the background variant these run on the worker; curSize and totalSize may be read from
    // any thread.
    class UnzipCallback {
    public:
        virtual ~UnzipCallback() = default;
        std::atomic<std::int64_t> curSize{0};
        std::atomic<std::int64_t> totalSize{1};
        // true: extract it.
        virtual bool OnPreUnzip(const ZipEntry& entry) { return true; }
        virtual void OnPostUnzip(const ZipEntry& entry) {}
        virtual void OnFinished(bool result) {}
    };

    // The archive being written: entries are recorded as they are added and compressed when the
    // archive is finished.
    class ZipOutputStream {
    public:
        ZipOutputStream(const std::string& outputPathName, const std::string& password);
        ~ZipOutputStream();
        ZipOutputStream(const ZipOutputStream&) = delete;
        ZipOutputStream& operator=(const ZipOutputStream&) = delete;

        bool IsOpen() const { return za_ != nullptr; }
        const std::string& Error() const { return error_; }
        // Throws std::runtime_error with the library's text.
        void AddFolder(const std::string& name);
        void AddFile(const std::string& name, const std::string& filePath);
        // Compresses and writes everything; false (and Error()) when that fails.
        bool Finish();

    private:
        void Apply(std::int64_t index, bool encipher);

        zip* za_ = nullptr;
        std::string password_;
        std::string error_;
    };

    // A running background extraction. Stop asks it to end after the entry in progress and waits.
    class UnzipThread {
    public:
        ~UnzipThread() { Stop(); }
        void Stop();
        void Join();
        bool StopRequested() const { return stop_.load(std::memory_order_relaxed); }

    private:
        friend class ZipUtils;
        std::atomic<bool> stop_{false};
        std::thread thread_;
    };

    static bool Zip(const std::vector<std::string>& paths, const std::string& outputPathName,
                    const std::string& password = "", ZipCallback* zipCallback = nullptr);
    // The contents of one directory: its files at the root, its folders below it. A file whose path
    // (backslashes read as slashes) holds one of the filter texts is skipped; with any filter given,
    // ".meta" and ".manifest" files are skipped too.
    static bool ZipEx(const std::string& directoryPath, const std::string& outputPathName,
                      const std::vector<std::string>& filterFilesPath, const std::string& password = "",
                      ZipCallback* zipCallback = nullptr);
    // Each path under the folder part of its path relative to sourcePath; missing paths are skipped.
    static bool ZipExt(std::span<const std::string> paths, const std::string& outputPathName, const std::string& sourcePath,
                       const std::string& password = "", ZipCallback* zipCallback = nullptr);
    static bool ZipDirectory(const std::string& path, const std::string& parentRelPath, ZipOutputStream& zipOutputStream,
                             ZipCallback* zipCallback = nullptr);
    static bool ZipFile(const std::string& filePathName, const std::string& parentRelPath, ZipOutputStream& zipOutputStream,
                        ZipCallback* zipCallback = nullptr);

    static bool UnzipFile(const std::string& filePath, const std::string& outputPath, const std::string& password = "",
                          UnzipCallback* unzipCallback = nullptr);
    static bool UnzipFile(std::istream& stream, const std::string& outputPath, const std::string& password = "",
                          UnzipCallback* unzipCallback = nullptr);
    static bool UnzipFile(std::span<const std::uint8_t> bytes, const std::string& outputPath,
                          const std::string& password = "", UnzipCallback* unzipCallback = nullptr);
    // Extracts the entry at index of an open archive. true when a file was written; false for a
    // folder and for every skipped entry. Throws std::runtime_error when the entry cannot be read or
    // written.
    static bool UnzipEntry(std::int64_t index, const std::string& outputPath, zip* zipInputStream,
                           UnzipCallback* unzipCallback);
    // The same extraction on a new thread, resting 1 ms after each file. The stream is read on the
    // worker. The callback must outlive the thread.
    static std::unique_ptr<UnzipThread> UnzipFileInThread(std::unique_ptr<std::istream> stream, const std::string& outputPath,
                                                          const std::string& password, UnzipCallback* unzipCallback);
    static std::unique_ptr<UnzipThread> UnzipFileInThread(std::vector<std::uint8_t> bytes, const std::string& outputPath,
                                                          const std::string& password, UnzipCallback* unzipCallback);

    // MD5 of a JSON file's canonical text (parsed and written again, keys sorted, no spaces).
    static std::string caculatMd5(const std::string& fileName);
};

}  // namespace Com::Vossa::Framework::Utils
