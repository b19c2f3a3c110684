#pragma once
// The hot update: keeps the game's content current file by file against a content server.
//
// A process-wide singleton whose routines run on the "GameManager" object. Its records:
//   update folder + "updatedfiles.txt"   the UpdatedFileRecord: which files the update folder holds
//                                        ({path: [md5, size, flag?] | "1" | md5})
//   temp update folder + "filelist_tmp.txt"  the TempFileRecord: files an unfinished hot update
//                                        has already verified into the temp update folder
//   update folder + "filesign", "filelist"   the server's signature and file list of the last
//                                        finished update (asset bundles)
// The scripts drive it: UpdateUri, CheckUpdate (compares the server's signature and file list with
// the local ones and builds the pending list), then BeginHotUpdate (downloads the pending list
// with one worker or three, verifies each file's MD5 while streaming it to disk, and moves the
// files into the update folder: that finishing step's file work runs on a worker thread while
// frames go on, and reports on the main thread). Callback codes: see HotUpdateCode.
//
// Crash safety. Every record is written through a synced temporary file and a rename. The
// finishing step first writes a journal (what it moves, the server files it installs, whether a
// recheck ends), then carries it out: files, file list, record, and the signature last, so a
// signature that matches the server's is only ever in place once everything it vouches for is.
// Init completes a journal left by a crash before it reads the records. Temp entries carried
// across a restart count only when their file is there with the recorded size and MD5, so the
// TempFileRecord needs no sync of the files it names; the journal does (HotUpdateFinish.h).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/HotUpdateFinish.h"
#include "content/HotUpdateRecords.h"
#include "core/Callbacks.h"
#include "platform/engine/Routine.h"

namespace engine {
template <class T>
class TypeBuilder;
class WebRequest;
}  // namespace engine

namespace Com::Vossa::Framework::Manager {

namespace hotupdate {
class StagingWorker;
}

// The first argument of the hot update's callbacks.
struct HotUpdateCode {
    static constexpr int CheckFailed = -1;    // CheckUpdate: signature or file list missing, malformed, unsafe or unreachable
    static constexpr int Finished = 100;      // BeginHotUpdate: everything is in the update folder and recorded
    static constexpr int FileFailed = -1;     // BeginHotUpdate: a file was not fetched intact within its attempts
    static constexpr int FileStatus = -2;     // BeginHotUpdate: a file's response status was 300 or more
    static constexpr int WriteFailed = -3;    // BeginHotUpdate: writing into the temp update folder failed
    static constexpr int FinishFailed = -4;   // BeginHotUpdate: moving or recording failed
    // BeginHotUpdate while one runs: this call fetched nothing, as when a file could not be
    // fetched; the running update goes on and answers its own callback.
    static constexpr int AlreadyRunning = FileFailed;
};

class UpdateManager {
public:
    // (code, size in MiB, speed in MiB/s).
    using CallbackIntFloat = std::function<void(int32_t code, float size, float speed)>;

    enum class FileListFlag { Default = 0, DynamicDownload = 1, InPackage = 2 };
    // What ExistsInPackage answers about a path.
    enum class ResType { Origin_Or_Mvp = 0, DynRes = 1, Null_Or_ManualDownloadedRes = 2 };
    enum class FileUpdateState { WaitingToDownload = 0, Downloading = 1, Downloaded = 2 };

    // The state the three concurrent workers share.
    struct ConcurrentDownloadOperation {
        static constexpr int CONCURRENT_WORKER_NUMBER = 3;
        int totalFileCount = 0;
        int currentDownloadedCount = 0;
        std::int64_t downloadedSize = 0;
        double operationStartTime = 0;
        std::vector<engine::RoutineHandle> workers;
        // In the pending list's order.
        std::vector<std::pair<std::string, FileUpdateState>> downloadCheckMap;
        // Each path's entry, beside downloadCheckMap, as the pending list held it at the start.
        std::vector<hotupdate::FileListEntry> entries;

        // Stops every worker but `keep`, then forgets the workers and the state map.
        void RequireTermination(int keep);
    };

    static UpdateManager& Instance();

    // --- settings ---
    const std::string& UpdateUri() const { return updateUri; }
    // Adds the closing "/" when missing.
    void SetUpdateUri(const std::string& uri);
    bool IsUpdating() const { return isUpdating; }
    int DynCacheMaxCount() const { return _dynCacheMaxCount; }
    void SetDynCacheMaxCount(int count) { _dynCacheMaxCount = count; }
    float DynCacheMaxTime() const { return _dynCacheMaxTime; }
    void SetDynCacheMaxTime(float seconds) { _dynCacheMaxTime = seconds; }
    // BundleUtils::TempCachePath() + "update/".
    std::string tempPath() const;
    // A file GET that receives fewer than bytesPerSecond for `seconds` in a row is a failed
    // attempt (20 s below 1 KiB/s unless set).
    void SetStallTimeout(int seconds, long bytesPerSecond);

    // --- records and check ---
    // Completes an interrupted finishing step, loads the records and the source list, stores the
    // version; calls the callback before it returns.
    void Init(const Callback& callback);
    // The path is a key of the UpdatedFileRecord (no case change).
    bool Exist(const std::string& path) const;
    void ClearUpdatedList();
    // Forgets the pending list, its size, the in-memory TempFileRecord and the server files.
    void ClearUpdateTemp();
    void CheckUpdate(const CallbackIntFloat& callback);
    static float ConvertToMBSize(std::int64_t bytes);

    // --- download and finish ---
    void BeginHotUpdate(const CallbackIntFloat& callback);
    // Developer probe: GETs the URL and writes the body under "F:/test/".
    void TestDownload(const std::string& url);

    // --- per-path queries and on-demand records ---
    // The per-frame tick: writes pending on-demand records once enough or old enough.
    void Update();
    ResType ExistsInPackage(const std::string& path) const;
    bool IsDynRes(const std::string& path) const;
    bool CheckFileIsLastest(const std::string& path) const;
    void RecordUpdatedFile(const std::string& path);
    // Drops an on-demand file from the update record and writes the record.
    void ForgetUpdatedFile(const std::string& path);
    // The source list's entry for the path; null when unlisted.
    const hotupdate::FileListEntry* SourceEntry(const std::string& path) const;
    void ClearDynUpdateRes();
    bool ClearAssetsFromApks();
    int GetSvnNumInConfigLua(bool inPack);
    void LoadStreamingAssets(const std::string& relativePath, const CallbackBytes& callback);

    // The number of files still to download (the pending list).
    std::size_t PendingCount() const { return updateFilelist.size(); }
    // Forgets every state, as a new process starts; for tests that run many updates in one process.
    void Reset();

    static void Bind(engine::TypeBuilder<UpdateManager>& b);

private:
    UpdateManager() = default;

    struct FileFetch;
    enum class FetchOutcome { Done, Failed, Status, WriteFailed };
    struct FileAttempt {
        FetchOutcome outcome = FetchOutcome::Failed;
        std::string error;
        long status = 0;
    };

    // Check.
    std::optional<hotupdate::FileTable> LoadLocalFilelist();
    // GETs the URL on the game manager with a time-out in seconds and calls back with the body,
    // or with nothing after logging why.
    void WWWLoadBytes(const std::string& url, int timeout, std::function<void(std::optional<std::vector<std::uint8_t>>)> callback);
    void OnServerFileSign(const CallbackIntFloat& callback, const std::optional<std::vector<std::uint8_t>>& bytes);
    void OnServerFileList(const CallbackIntFloat& callback, const std::optional<std::vector<std::uint8_t>>& bytes);
    bool Checking() const;
    void EndCheck(const CallbackIntFloat& callback, int code, float size);
    std::optional<std::string> ReadServerText(const std::optional<std::vector<std::uint8_t>>& bytes, const char* name,
                                              const char* nullText, const char* nonExistText, const char* errorText,
                                              const char* emptyText, std::vector<std::uint8_t>* keep);
    void RecheckAllAssetsStats(const CallbackIntFloat& callback);
    void Report(const CallbackIntFloat& callback, int code, float size, float speed);

    // Download.
    engine::Routine HotUpdate();
    engine::Routine HotUpdateConcurrent(int worker, std::shared_ptr<ConcurrentDownloadOperation> op);
    engine::Routine SpeedRoutine(bool concurrent);
    std::unique_ptr<FileFetch> StartFetch(const std::string& path, const hotupdate::FileListEntry& entry, int slot);
    FileAttempt ConcludeFetch(FileFetch& fetch);
    int Progress(std::int64_t completed) const;
    void SaveTempFilelist();
    void EndCallback(int code, std::int64_t bytes);
    // The finishing step: its file work on a worker thread, its report on the main thread.
    engine::Routine FinishHotUpdate();
    // Takes in the finished worker's record entries and lets the record be written again.
    void TakeInFinish(const hotupdate::FinishJob& job);
    std::string StagingPath(int slot) const;

    // On-demand records.
    void CheckRecordUpdatedToFile();
    bool WriteUpdatedRecord();

    static std::string RecheckPrefKey();
    static std::string VersionText();

    std::shared_ptr<ConcurrentDownloadOperation> overallOp;
    int localRecordThreshold = 500;
    int lastRecordedFileCount = 0;
    engine::RoutineHandle speedTimer;
    float speedMBps = 0;
    float speedUpdateIntervalSec = 1;
    std::int64_t lastRecordedFileSize = 0;
    std::int64_t completedSize = 0;
    static inline std::mutex _lock;
    std::string updateUri;
    bool isUpdating = false;
    CallbackIntFloat progressFunc;
    std::vector<std::uint8_t> svrFilesignBytes, svrFilelistBytes;
    std::string tempFilelistName = "filelist_tmp.txt";
    std::string updatedFilelistName = "updatedfiles.txt";
    hotupdate::OrderedFileTable updateFilelist;
    std::int64_t updateFileSize = 0;
    hotupdate::FileTable tmpFilelist;
    hotupdate::RecordTable updatedFilelist;
    hotupdate::FileTable srcFileList;
    int dynUpdatedCacheCount = 0;
    int _dynCacheMaxCount = 5;
    float dynUpdatedCacheTime = 0;
    float _dynCacheMaxTime = 5;
    double dynFirstUpdatedTime = 0;
    bool recheckStarted = false;

    // Not in the records: guards and settings of this build.
    bool checking_ = false;
    engine::RoutineHandle checkLoad_;   // the check's request in flight
    engine::RoutineHandle singleWorker_;
    int stallSeconds_ = 20;
    long stallBytesPerSecond_ = 1024;
    // Bumped by Reset, so routines of an earlier run stop touching the state.
    int generation_ = 0;
    // The server's file list of the last check, parsed: the source list once it is installed.
    hotupdate::FileTable serverList_;
    // The finishing step's worker, from its start until its results are taken in. Meanwhile the
    // update record on disk is the worker's to write.
    std::shared_ptr<hotupdate::FinishJob> finishJob_;
    // The threads that write and hash the running hot update's files.
    std::shared_ptr<hotupdate::StagingWorker> staging_;
};

}  // namespace Com::Vossa::Framework::Manager
