#pragma once
// The first-run resource pack: fetches "small_<platform>[_<tag>].zip" and its fingerprint file
// from "<base>android/", checks the pack against the fingerprint, unpacks it into the update
// folder behind the download screen, reloads the content loaders and calls the scripts back with
// true. Failures loop through OK-only boxes and counted retries (ZipPackFlow). The flags
// "updateSmallZipFinished" (both files fetched and accepted) and "unzipSmallZipFinished" (the
// update folder holds an unpacked pack; start-up empties it otherwise) let a restart go on where
// the last run stopped. On "GameManager", added by the start-up chain; the scripts drive it.
#include <string>

#include "content/ZipPackFlow.h"
#include "core/ManagerInit.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace Com::Vossa::Framework::Manager {

class DownloadZipManager : public ZipPackFlow, public IManagerInit {
public:
    static constexpr const char* localDownZipFlag = "updateSmallZipFinished";
    static constexpr const char* localUnZipFlag = "unzipSmallZipFinished";

    // Keeps the screen awake and reads the four message texts.
    void Init() override;
    // Ignored while a run is active.
    void StartDownload(const std::string& url, std::function<void(bool)> cb);
    void GotoDownloadOrZip();
    void OnDownlodSuccess() override;

    bool StartZipDownload() const { return startZipDownload; }
    bool Running() const { return running_; }

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    static void Bind(engine::TypeBuilder<DownloadZipManager>& b);

protected:
    const char* FetchedFlag() const override { return localDownZipFlag; }
    std::string BaseUrl() const override { return zipBaseUrl; }
    void checkUpdateProgress(int errorCode, const std::string& fileName) override;
    void OnUnzipResult(int result) override;

private:
    // Both files and the fingerprint agree on disk already.
    bool CheckMd5AndZipStats();
    void clear();

    bool startZipDownload = false;
    bool running_ = false;
};

}  // namespace Com::Vossa::Framework::Manager
