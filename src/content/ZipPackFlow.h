#pragma once
// What the two zip-pack flows (the first-run pack and the whole-resource pack) do alike: the
// fingerprint file ("<md5>,<size>"), its acceptance, the storage check, the engine request that
// fetches a file with resume, the counted retries, the download and unpack views' arithmetic, the
// unpack job and the message box. Each flow derives from it and decides what a result leads to.
//
// The zip folder (TempCachePath + "tempPath/") holds both packs and their fingerprint files. A
// fingerprint file is fetched into "<name>.tmp" and takes its own name only by acceptance; a
// fetched one that does not read as 32 lowercase hex digits, a comma and a size (a captive
// portal's page, say) is a failed request. Main thread, but for the unpack worker.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/DownloadHanlderFile.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {
class WebRequest;
}
namespace Com::Vossa::Framework {
class IZipScreen;
}
namespace Com::Vossa::Framework::Utils {
class UnzipJob;
}

namespace Com::Vossa::Framework::Manager {

// The fingerprint file of a pack.
struct ZipMd5File {
    std::string md5;        // CalVerificationStr3 of the pack
    std::int64_t size = 0;  // the pack's bytes
    static std::optional<ZipMd5File> Parse(std::string_view text);
    // nullopt when the file is absent or does not parse.
    static std::optional<ZipMd5File> Read(const std::string& path);
};

// Milliseconds of real time while running.
class Stopwatch {
public:
    void Restart();
    void Stop();
    std::int64_t ElapsedMilliseconds() const;
    bool IsRunning() const { return running_; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_{};
    std::int64_t stoppedAt_ = 0;
    bool running_ = false;
};

class ZipPackFlow : public engine::Component {
public:
    enum ErrorType { Success = 0, WWWError = 1, ResponseCodeOver300 = 2, UnzipFailed = 3, MemoryOver = 4 };
    static constexpr std::size_t kReceiveBufferBytes = 524288;
    static constexpr std::int64_t kViewIntervalMs = 500;

    ZipPackFlow();
    ~ZipPackFlow() override;

    static std::string zipFilePath();

    // The numbers the engine request's download view shows.
    struct ViewNumbers {
        float progress = 0;
        std::int64_t kilobytesLeft = 0;
        float megabytesPerSecond = 0;
    };
    // Refreshed every 500 ms: the speed counts the bytes of that half second twice.
    static ViewNumbers EngineView(float progress, std::int64_t zipSize, std::uint64_t receivedNow, std::uint64_t receivedBefore);
    // Refreshed every 2000 ms: the speed counts half the bytes of those two seconds.
    static ViewNumbers ServiceView(float progress, std::uint64_t downloadedNow, std::uint64_t downloadedBefore);

    const std::string& ZipFileName() const { return zipFileName; }
    void SetZipFileName(const std::string& name) { zipFileName = name; }
    const std::string& ZipFileMD5Name() const { return zipFileMD5Name; }
    void SetZipFileMD5Name(const std::string& name) { zipFileMD5Name = name; }
    bool IfCheckZipFileMd5() const { return ifCheckZipFileMd5; }
    void SetIfCheckZipFileMd5(bool on) { ifCheckZipFileMd5 = on; }
    const std::function<void(bool)>& Callback() const { return callback; }
    void SetCallback(std::function<void(bool)> cb) { callback = std::move(cb); }

    int DownloadTimes() const { return downloadTimes; }
    int DownloadMd5Times() const { return downloadMd5Times; }
    bool IsPaused() const { return isPaused; }
    std::int64_t ZipSize() const { return zipSize; }
    bool UnzipRunning() const { return static_cast<bool>(mUnzipJob); }
    // Whether a request for the file is in flight.
    bool InFlight(const std::string& fileName) const;

    void AbortUnzip();
    void AbortDownload();
    void ClearWWW();
    void ClearWWWByKey(const std::string& name);
    void ClearUpdateFolder();
    void ClearZipFile();
    void ClearMD5File();
    void ClearZipAndMd5File();
    static int GetErrorCode(bool wwwError, long responseCode);
    std::string GetErrorString(int code) const;
    std::int64_t GetZipSize();
    bool CheckFileMD5();
    bool isAllFileDown() const;
    // The OK-only box at depth Top; the flow goes on only in onConfirm.
    static void CreateDownLoadMsgBox(const std::string& content, std::function<void()> onConfirm);

    void DownloadMD5File();
    virtual void DownloadZipFile();

    // A stalled connection ends as a network error after this many seconds without a byte.
    int stallTimeoutSeconds = 30;

    void Update() override;
    void OnDestroy() override;

protected:
    // "updateSmallZipFinished" or "updateZipFinished".
    virtual const char* FetchedFlag() const = 0;
    virtual std::string BaseUrl() const = 0;
    virtual void checkUpdateProgress(int errorCode, const std::string& fileName) = 0;
    // The unpack job ended with this result (1: success).
    virtual void OnUnzipResult(int result) = 0;
    // Verify and unpack.
    virtual void OnDownlodSuccess() = 0;
    // A failed unpack, counted: up to 6 more tries, none after -66 (no archive); then both files
    // go and OK starts over from the fingerprint file.
    void CountUnzipFailure(int result);
    // Told of each counted failure before the update folder is emptied.
    virtual void OnUnzipFailedTry(int result) {}
    static std::string SecondsText(std::int64_t ms);
    virtual void ShowDownloadView(const ViewNumbers& view);
    virtual void ShowUnzipProgress(float progress);
    // The per-frame download view (the engine request's by default).
    virtual void UpdateDownloadView();

    IZipScreen* Screen() const;
    void CreateScreen(bool useOldVersionGUI);
    static std::string ReadText(const std::string& name);
    void SetFlag(const char* key, int value);
    static int GetFlag(const char* key);
    // The file names by platform and language tag: "<stem>.zip" and "<stem>zip.md5".
    void ChooseFileNames(const std::string& smallPrefix);

    std::string ZipPath() const { return zipFilePath() + zipFileName; }
    std::string Md5Path() const { return zipFilePath() + zipFileMD5Name; }
    std::string Md5TempPath() const { return Md5Path() + ".tmp"; }

    // The engine request for one file (the fetch routine).
    void StartEngineFetch(const std::string& fileName, bool ifRedownLoad);
    engine::Routine ZipUpdate(std::string url, std::string fileName, bool ifRedownLoad);
    // Counts the pack attempt and restarts the stopwatch; false while a pack request is in flight.
    bool BeginZipFetch();
    // The fingerprint file's outcome: true when the flow may go on to the storage check. A
    // changed fingerprint goes through ConfirmChangedFingerprint.
    bool checkZipChangeByMd5New();
    // Replaces the accepted fingerprint file by the fetched one and deletes the partial pack.
    void AcceptChangedFingerprint();
    // Default: accepted at once (the first-run pack).
    virtual bool ConfirmChangedFingerprint();
    void CheckStorageAttemptDownloadZip();
    // The storage refusal and the write failure: flag 0, everything stopped, the box.
    void StopForMemory();
    // What a failure also lets go of (the whole pack's held service record).
    virtual void DropServiceRecord() {}
    void DownloadMD5FileAgain();
    void DownloadZipAgain(const std::string& text);
    void MarkFetched(const std::string& fileName) { wwwSuc[fileName] = true; }
    void unZipFile();
    void Finish(bool result);

    std::string zipBaseUrl;
    std::string zipFileName;
    std::string zipFileMD5Name;
    bool ifCheckZipFileMd5 = true;
    int downloadTimes = 0;
    int downloadMd5Times = 0;
    std::map<std::string, std::shared_ptr<engine::WebRequest>> wwwDic;
    std::map<std::string, bool> wwwSuc;
    bool isPaused = false;
    engine::Ref<engine::Component> zipSceneCtrl;
    Stopwatch stopwatch;
    std::int64_t prevTime = 0;
    std::uint64_t prevDownloadSize = 0;
    int unzipTryCount = 0;
    std::unique_ptr<Utils::UnzipJob> mUnzipJob;
    std::function<void(bool)> callback;
    std::int64_t zipSize = -1;
    std::string update_unzip_fail;
    std::string update_unzip_network_fail;
    std::string update_unzip_memory_out;
    std::string update_unzip_fail_redownload;

private:
    std::map<std::string, std::shared_ptr<DownloadHanlderFile>> handlers_;
};

}  // namespace Com::Vossa::Framework::Manager
