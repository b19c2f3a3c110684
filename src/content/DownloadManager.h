#pragma once
// Downloads single resource files on demand (music bundles the package leaves out, for example):
// at most DownloadingMaxCount (5) at once, the rest queued; each resumes its partial file with a
// Range request through its own WebDownloadHandler. Finished files are recorded in the download
// folder's "downloadedfiles.txt" ({lower-case path: progress 0..1}, 1 = complete), which
// BundleUtils::RealPath reads them by. Files the file list marks as dynamic downloads come from
// the hot-update server into the update folder instead, checked against their MD5 first, and are
// recorded by the update manager.
//
// On carrier data every active download goes back to the queue; on a local network the queue
// starts again. A request that ends without its handler hearing the end (a transport failure) is
// found by the per-frame poll and handled as a pause, so every caller hears how its download ended.
//
// The component sits on "GameManager"; the scripts drive it. Main thread only; requests are
// aborted and released one frame after they leave the lists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/WebDownloadHandler.h"
#include "core/ManagerInit.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
class WebRequest;
}  // namespace engine

namespace Com::Vossa::Framework::Net {
enum class NetReachability;
}

namespace Com::Vossa::Framework::Manager {

class DownloadManager : public engine::Component, public IManagerInit {
public:
    // One queued or active download.
    struct DownloadStatus {
        std::int64_t size = 0;  // expected bytes; the total the server reports once known
        WebDownloadHandler::CallbackFileSize cbSize;
        WebDownloadHandler::CallbackProgress cbProgress;
        WebDownloadHandler::CallbackError cbError;
        WebDownloadHandler::CallbackFile cbComplete;
        std::shared_ptr<engine::WebRequest> request;  // once active
        std::shared_ptr<WebDownloadHandler> handler;  // once active
    };
    using Status = std::shared_ptr<DownloadStatus>;
    // path -> status, in the order the paths came in.
    using StatusList = std::vector<std::pair<std::string, Status>>;

    // The one on "GameManager"; without that object, the one on an object "DownloadManager" of its
    // own, made when there is none.
    static DownloadManager* Locate();

    void Init() override;

    int DownloadingMaxCount() const { return downloadingMaxCount; }
    void SetDownloadingMaxCount(int count) { downloadingMaxCount = count; }
    const std::string& UpdateUri() const { return updateUri; }
    // Adds the closing "/" when missing.
    void SetUpdateUri(const std::string& uri);

    // The expected size from "downloadlist.txt"; 0 when unlisted.
    std::int64_t GetSizeByDependency(const std::string& path) const;
    // The record holds the path as complete.
    bool Exist(const std::string& path) const;
    float GetDownloadProgress(const std::string& path) const;
    // The finished file's length, else its temporary file's, else 0.
    std::int64_t GetDownloadedSize(const std::string& path) const;
    void StartDownload(const std::string& path, std::int64_t size, WebDownloadHandler::CallbackFileSize cbSize,
                       WebDownloadHandler::CallbackProgress cbProgress, WebDownloadHandler::CallbackError cbError,
                       WebDownloadHandler::CallbackFile cbComplete);
    void StopDownload(const std::string& path);
    // Stops it, forgets its record, deletes its file and temporary file, and its known-bundle entry.
    void DeleteDownload(const std::string& path);
    bool IsDownloading(const std::string& path) const;
    bool IsWaiting(const std::string& path) const;
    void Clear();

    void OnNetStatusChanged(Net::NetReachability state);

    void Update() override;
    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<DownloadManager>& b);

private:
    struct Failure {
        int code = 0;
        std::string message;
    };
    struct Place {
        std::string baseUrl;
        std::string folder;  // where the handler writes
        std::string target;  // where the finished file lives
    };

    bool IsDynamic(const std::string& path) const;
    Place PlaceOf(const std::string& path) const;
    void AddWaitingObject(const std::string& path, Status status);
    // 0 on success.
    Failure AddDownloadFileSafe(const std::string& path, const Status& status);
    void AddDownloadFile(const std::string& path, const Status& status);
    void AutoAddDownloadFile();
    void AddToUpdatedFileList(const std::string& path, float progress, const WebDownloadHandler::CallbackError& cbError = {});
    void SaveDownloadedList(const std::string& path, const WebDownloadHandler::CallbackError& cbError);
    // Moves a verified dynamic file into the update folder; false (and the caller told) otherwise.
    bool InstallDynamic(const std::string& path, const Status& status);
    void Release(std::shared_ptr<engine::WebRequest> request);
    void RunNextFrame(std::function<void()> job);
    void Pause(const std::string& path);

    void OnFileSizeCallback(const std::string& path, std::int64_t size);
    void OnProgressCallback(const std::string& path, float progress);
    void OnErrorCallback(const std::string& path, int32_t code, const std::string& message);
    void OnPauseCallback(const std::string& path);
    void OnCompleteCallback(const std::string& path);

    int downloadingMaxCount = 5;
    StatusList downloadingList;
    StatusList waitingList;
    StatusList tempList;
    std::string updateUri;
    std::string dataPath;
    std::map<std::string, std::int64_t> downloadDependency;
    std::string downloadedFilelistName = "downloadedfiles.txt";
    std::map<std::string, double> downloadedFilelist;
    double updatedFileSaveTime = 0;

    bool observing_ = false;
    // Requests and jobs for a later frame, with the frame they were queued in.
    std::vector<std::pair<int, std::shared_ptr<engine::WebRequest>>> releasing_;
    std::vector<std::pair<int, std::function<void()>>> nextFrame_;
};

}  // namespace Com::Vossa::Framework::Manager
