#pragma once
// The wrapper of the host's background download service: each operation is a static call of
// "com.engineMobileDownloading.BackgroundDownloadService", the service's 64-bit id is wrapped in a
// waitable operation, and its state and progress are cached so the service is asked at most once
// every 6 frames. The wrapper keeps no download logic of its own. Main thread. Its lines go to the
// engine's log directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace host {
class Activity;
}

namespace EngineMobileDownloadPlugin {

enum class DownloadState : int32_t { Pending = 1, Running = 2, Paused = 4, Successful = 8, Failed = 16 };
const char* StateName(DownloadState state);

class DownloadParameter {
public:
    using Success = std::function<void()>;
    using Fail = std::function<void(int32_t, const std::string&)>;
    using Paused = std::function<void()>;
    using RunningCb = std::function<void(std::int64_t, std::int64_t, float)>;

    static constexpr const char* DEFAULT_TITLE = "Download Task";
    static constexpr const char* DEFAULT_DESCRIPTION = "Downloading...";

    explicit DownloadParameter(const std::string& url);
    DownloadParameter(const std::string& url, const std::string& savePath, bool deleteExistingFile, const std::string& title,
                      const std::string& description, Success onSuccess, Fail onFail, Paused onPaused, RunningCb onRunning);

    const std::string& Url() const { return _url; }
    const std::string& SavePath() const { return _savePath; }
    bool DeleteExistingFile() const { return _deleteExistingFile; }
    const std::string& Title() const { return _title; }
    const std::string& Description() const { return _description; }

private:
    std::string _url;
    std::string _savePath;
    bool _deleteExistingFile = false;
    std::string _title;
    std::string _description;
    std::string DEFAULT_SAVE_PATH;
    bool DEFAULT_DELETE_OPTION = false;
    Success _callback_success;
    Fail _callback_fail;
    Paused _callback_paused;
    RunningCb _callback_running;
};

// A value read from the service at most once per 6 frames.
template <class T>
class CacheValue {
public:
    static constexpr int GET_VALUE_FRAME_INTERVAL = 5;
    explicit CacheValue(std::function<T()> get) : getMethod(std::move(get)) {
        if (!getMethod) throw std::invalid_argument("CacheValue get method is invalid");
    }
    T Value();
    operator T() { return Value(); }

private:
    int lastCachingFrame = 0;
    T cachedValue{};
    // A value never fetched is fetched on its first read, whatever frame it is.
    bool fetched_ = false;
    std::function<T()> getMethod;
};

class AndroidDownloader;

class DownloadOperation {
public:
    explicit DownloadOperation(DownloadParameter parameters);
    explicit DownloadOperation(const std::string& url) : DownloadOperation(DownloadParameter(url)) {}
    virtual ~DownloadOperation() = default;

    std::int64_t ID() const { return id; }
    explicit operator std::int64_t() const { return id; }
    const DownloadParameter& Config() const { return config; }

    virtual bool keepWaiting() { return !IsDone(); }
    virtual DownloadState GetState() = 0;
    virtual float GetProgress() = 0;
    virtual std::int64_t GetDownloadedBytes() = 0;
    virtual bool IsDone();
    virtual std::optional<std::string> GetError();

protected:
    std::int64_t id = -1;
    DownloadParameter config;
};

class IDownloader {
public:
    virtual ~IDownloader() = default;
    virtual std::shared_ptr<DownloadOperation> Download(const std::string& url) = 0;
    virtual std::shared_ptr<DownloadOperation> Download(const DownloadParameter& downloadParams) = 0;
    virtual std::shared_ptr<DownloadOperation> GetDownloadProcess(const std::string& url) = 0;
    virtual void Cancel(const DownloadOperation& currentDownload) = 0;
    virtual void Cancel(std::int64_t refID) = 0;
    virtual void StartListenNotification(const std::string& successTitle, const std::string& failTitle, const std::string& successDesc,
                                         const std::string& failDesc) = 0;
    virtual void StopListenNotification() = 0;
};

class AndroidDownloader : public IDownloader {
public:
    static constexpr const char* DOWNLOADER_CLASS_NAME = "com.engineMobileDownloading.BackgroundDownloadService";

    std::shared_ptr<DownloadOperation> Download(const std::string& url) override;
    std::shared_ptr<DownloadOperation> Download(const DownloadParameter& downloadParams) override;
    std::shared_ptr<DownloadOperation> GetDownloadProcess(const std::string& url) override;
    void Cancel(const DownloadOperation& currentDownload) override;
    void Cancel(std::int64_t refID) override;
    void StartListenNotification(const std::string& successTitle, const std::string& failTitle, const std::string& successDesc,
                                 const std::string& failDesc) override;
    void StopListenNotification() override;

    DownloadState GetState(std::int64_t id);
    float GetProgress(std::int64_t id);
    std::int64_t GetDownloadedBytes(std::int64_t id);

private:
    host::Activity& Context();
    host::Activity* context = nullptr;
};

class AndroidDownloadOperation : public DownloadOperation {
public:
    AndroidDownloadOperation(AndroidDownloader& downloader, std::int64_t id, DownloadParameter parameters);
    DownloadState GetState() override { return status.Value(); }
    float GetProgress() override;
    std::int64_t GetDownloadedBytes() override { return mDownloader->GetDownloadedBytes(mRefID); }

private:
    CacheValue<DownloadState> status;
    CacheValue<float> progress;
    std::int64_t downloadedBytes = 0;
    AndroidDownloader* mDownloader;
    std::int64_t mRefID;
};

class EngineMobileDownloading {
public:
    static constexpr std::int64_t DOWNLOAD_ERROR_ID = -1;
    static std::shared_ptr<DownloadOperation> StartDownload(const std::string& url);
    static std::shared_ptr<DownloadOperation> StartDownload(const DownloadParameter& downloadParams);
    static void CancelDownload(const DownloadOperation& currentDownload);
    static std::shared_ptr<DownloadOperation> GetCurrentDownloadStatus(const std::string& url);
    static void StartOrContinueDownload() {}
    // Null on a platform without the service (the editor, iOS).
    static IDownloader* Downloader();
};

}  // namespace EngineMobileDownloadPlugin
