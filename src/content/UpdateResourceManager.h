#pragma once
// The whole-resource pack: the scripts ask through cdnUrlResourceManager::checkUpdateZip; when
// the pack is needed, cdnUrlResourceManager (the scripts' entry) and updateResourceManager (the
// work) are added to "GameManager". The flow is the first-run pack's (ZipPackFlow) with these
// differences: on Android the pack itself comes through the host's background download service
// until that has failed once ("bgDownloadHasFailed"), then, and where there is no service, through
// the engine request; a changed fingerprint waits for the player's OK before the partial pack
// goes; the progress goes to the download screen or, in in-game mode, to the scripts as
// "Event.Broadcast" events; at the end both components remove themselves.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "content/ZipPackFlow.h"
#include "platform/engine/Variant.h"

namespace engine {
template <class T>
class TypeBuilder;
}
namespace EngineMobileDownloadPlugin {
class DownloadOperation;
}

namespace Com::Vossa::Framework::Manager {

class updateResourceManager : public ZipPackFlow {
public:
    static constexpr const char* kFetchedFlag = "updateZipFinished";
    static constexpr const char* kUnzipFlag = "unzipFinished";
    static constexpr const char* kBgFailedFlag = "bgDownloadHasFailed";

    updateResourceManager* PreInit(std::function<void(bool)> cb, bool useOldVersionGUI, bool inGameDownload);
    void Init(const std::string& url);
    void GotoDownloadOrZip();
    void DownloadZipFile() override;
    void OnDownlodSuccess() override;
    void ClearNativeDownloadingRecords();

    bool IsDownloadingZip() const { return mIsDownloadingZip; }
    static bool BgDownloadHasFailed();
    std::int64_t DownloadIdCache() const { return downloadIdCache; }
    bool WaitingForService() const { return static_cast<bool>(backgroundOperation); }

    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;

protected:
    const char* FetchedFlag() const override { return kFetchedFlag; }
    std::string BaseUrl() const override;
    void checkUpdateProgress(int errorCode, const std::string& fileName) override;
    void OnUnzipResult(int result) override;
    void OnUnzipFailedTry(int result) override;
    bool ConfirmChangedFingerprint() override;
    void DropServiceRecord() override { ClearNativeDownloadingRecords(); }
    void ShowDownloadView(const ViewNumbers& view) override;
    void ShowUnzipProgress(float progress) override;
    void UpdateDownloadView() override;

private:
    bool UsesService() const;
    engine::Routine ZipUpdateBackground(std::string url, std::string fileName);
    void StartNewBackgroundOperation(const std::string& url, const std::string& fileName, const std::string& writePath);
    void OnBackgroundDownloadComplete(const std::string& fileName);
    void OnServiceFailed();
    void Broadcast(const std::string& event, std::initializer_list<engine::Variant> args);
    void clear();

    std::shared_ptr<EngineMobileDownloadPlugin::DownloadOperation> backgroundOperation;
    std::int64_t downloadIdCache = -1;
    bool isInGameDownload = false;
    bool mIsDownloadingZip = false;
    std::string game_title;
    std::string zip_notice_success;
    std::string zip_notice_fail;
    std::string zip_desc;
    std::string update_zip_change;
};

class cdnUrlResourceManager : public engine::Component {
public:
    using OnUpdateAndZipResultDelegate = std::function<void(bool)>;

    static cdnUrlResourceManager* Instance();
    static void checkUpdateZip(const std::string& zipUrl, int updateVer, bool inGameDownload, OnUpdateAndZipResultDelegate callback);
    void Init(const std::string& zipUrl, int updateVer, bool inGameDownload, OnUpdateAndZipResultDelegate cb);
    updateResourceManager* Worker() const { return urMgr.get(); }

    void OnDestroy() override;

    static void Bind(engine::TypeBuilder<cdnUrlResourceManager>& b);

private:
    void UpdateAndZipCallback(bool result);

    OnUpdateAndZipResultDelegate OnUpdateAndZipResult;
    engine::Ref<updateResourceManager> urMgr;
};

}  // namespace Com::Vossa::Framework::Manager
