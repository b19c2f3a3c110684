/*
 * Fetches the game's zip pack, checks its MD5, has it unzipped and then brings up the content
 * managers. A run starts in checkUpdateZip, which puts a cdnUrlResourceManager on the
 * "GameManager" object; that one adds an updateResourceManager, calls PreInit and then Init on it,
 * and waits for its callback. The MD5 file comes first, then the zip, either through the Android
 * download service or through the engine request of ZipPackFlow. Both ways meet in
 * OnDownlodSuccess, and a good unzip ends in clear. Flags for fetched, unzipped and service failed
 * decide where a run enters and which way it takes.
 */
#include "content/UpdateResourceManager.h"

#include <filesystem>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "content/DownloadZipManager.h"
#include "content/EngineMobileDownloading.h"
#include "content/ResManager.h"
#include "content/UpdateManager.h"
#include "content/ZipPackUi.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameConfig.h"
#include "core/GameHost.h"
#include "core/Localization.h"
#include "core/ManagerLookup.h"
#include "core/Platform.h"
#include "core/ScriptHost.h"
#include "core/UnzipJob.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

namespace fs = std::filesystem;
using namespace EngineMobileDownloadPlugin;
using Utils::BundleUtils;

namespace {
constexpr const char* kEngineEvent = "engine_zip_download";
constexpr const char* kServiceEvent = "background_zip_download";
// Least time between two refreshes of the view while the service downloads.
constexpr std::int64_t kServiceViewIntervalMs = 2000;


// The run in progress. Init sets it, and UpdateAndZipCallback or OnDestroy clears it; while it is
// set, checkUpdateZip starts no second run.
engine::Ref<cdnUrlResourceManager> instance;
}  // namespace

// ---- updateResourceManager ----

bool updateResourceManager::BgDownloadHasFailed() { return GetFlag(kBgFailedFlag) == 1; }

// Without the service (the editor, iOS) the pack takes the engine request, as after a failure.
bool updateResourceManager::UsesService() const { return !BgDownloadHasFailed() && EngineMobileDownloading::Downloader(); }

// The value Init stored. DownloadZipFile appends "android/" straight to it, so the URL passed to
// Init has to end with a slash.
std::string updateResourceManager::BaseUrl() const { return GameConfig::ZipUrl; }

// Has to run before Init: Init may go straight to checking a pack that is already there, and the
// message boxes on that path need the texts loaded here. An in-game download gets no screen of its
// own and reports through script events instead.
updateResourceManager* updateResourceManager::PreInit(std::function<void(bool)> cb, bool useOldVersionGUI, bool inGameDownload) {
    callback = std::move(cb);
    isInGameDownload = inGameDownload;
    engine::Screen::set_sleepTimeout(engine::SleepTimeout::NeverSleep);
    Utils::Platform::removeSplash();
    if (!isInGameDownload) CreateScreen(useOldVersionGUI);
    update_unzip_fail = ReadText("update_unzip_fail");
    update_unzip_network_fail = ReadText("update_unzip_network_fail");
    update_unzip_memory_out = ReadText("update_unzip_memory_out");
    update_unzip_fail_redownload = ReadText("update_unzip_fail_redownload");
    game_title = ReadText("game_title");
    zip_notice_success = ReadText("zip_notice_success");
    zip_notice_fail = ReadText("zip_notice_fail");
    zip_desc = ReadText("zip_desc");
    update_zip_change = ReadText("update_zip_change");
    return this;
}

void updateResourceManager::Init(const std::string& url) {
    GameConfig::ZipUrl = url;
    ChooseFileNames("");
    // Only this object's handle and id are forgotten. ZipUpdateBackground asks the service by URL,
    // so a download still running there is found again.
    backgroundOperation.reset();
    downloadIdCache = -1;
    mIsDownloadingZip = true;
    GotoDownloadOrZip();
}

void updateResourceManager::GotoDownloadOrZip() {
    // A pack marked as fetched goes directly to the MD5 check and unzip. The flag does not prove
    // that the file is still there; OnDownlodSuccess tests that.
    if (GetFlag(kFetchedFlag) <= 0) DownloadMD5File();
    else OnDownlodSuccess();
}

// Acts only once OnBackgroundDownloadComplete has stored an id, as -1 means there is none. The id
// is forgotten even when no service is there to cancel it.
void updateResourceManager::ClearNativeDownloadingRecords() {
    if (downloadIdCache == -1) return;
    if (IDownloader* d = EngineMobileDownloading::Downloader()) d->Cancel(downloadIdCache);
    downloadIdCache = -1;
}

void updateResourceManager::DownloadZipFile() {
    if (!UsesService()) {
        ZipPackFlow::DownloadZipFile();
        return;
    }
    if (backgroundOperation) return;  // the service download in flight
    if (!BeginZipFetch()) return;
    StartRoutine(ZipUpdateBackground(BaseUrl() + "android/", zipFileName));
}

// Finds or starts the service's download, then waits for it across frames. The strings are taken
// by value because the routine outlives the call that started it, and fileName is still needed
// after the wait.
engine::Routine updateResourceManager::ZipUpdateBackground(std::string url, std::string fileName) {
    const std::string writePath = zipFilePath() + fileName;
    if (!backgroundOperation) {
        IDownloader* downloader = EngineMobileDownloading::Downloader();
        std::shared_ptr<DownloadOperation> existing;
        try {
            // The service may already hold a download of this URL, which is then reused unless
            // duplicate files are found.
            existing = downloader->GetDownloadProcess(url + fileName);
        } catch (const std::exception& e) {
            engine::Console::Write(engine::LogType::Error, e.what());
            OnServiceFailed();
            co_return;
        }
        if (existing) {
            // Only this pack's own files: the first-run pack beside it is no duplicate.
            const std::string stem = fileName.substr(0, fileName.size() - 4);
            std::vector<std::string> copies;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(zipFilePath(), ec)) {
                // With fileName "pack.zip" the stem is "pack", so "pack.zip" and "pack-1.zip" both
                // count as copies while "other.zip" does not. A folder that cannot be opened
                // yields no copies, and the running task is then reused.
                const std::string name = e.path().filename().string();
                if (e.is_regular_file(ec) && name.starts_with(stem) && name.ends_with(".zip")) copies.push_back(e.path().string());
            }
            if (copies.size() > 1) {
                Debugger::Log("[DOWNLOAD] detect duplicate zip, clear and restart download");
                // The order matters: the old task is cancelled before its files are deleted, and
                // the new one starts last, since its target matches the same pattern and would be
                // deleted with the copies.
                downloader->Cancel(*existing);
                ClearNativeDownloadingRecords();
                for (const auto& c : copies) fs::remove(c, ec);
                StartNewBackgroundOperation(url, fileName, writePath);
            } else {
                Debugger::Log("[DOWNLOAD] this url is currently downloading in android background, reuse that task");
                backgroundOperation = existing;
            }
        } else {
            StartNewBackgroundOperation(url, fileName, writePath);
        }
    }
    if (!backgroundOperation) co_return;  // the service failed to start: OnServiceFailed ran
    DownloadOperation* op = backgroundOperation.get();
    // The wait ends on failure as well as on success; OnBackgroundDownloadComplete tells them
    // apart by GetError.
    co_await engine::WaitUntil{[op] { return !op->keepWaiting(); }};
    Debugger::Log("[DOWNLOAD]state : {0}, id : {1}", false, std::string(StateName(op->GetState())), std::to_string(op->ID()));
    OnBackgroundDownloadComplete(fileName);
}

// Leaves either a running operation in backgroundOperation or none, in which case OnServiceFailed
// has already run. The caller tests for that and must not report the failure a second time.
void updateResourceManager::StartNewBackgroundOperation(const std::string& url, const std::string& fileName, const std::string& writePath) {
    Debugger::Log("[DOWNLOAD] establish new background downloading task");
    try {
        IDownloader* downloader = EngineMobileDownloading::Downloader();
        downloader->StartListenNotification(game_title, game_title, zip_notice_success, zip_notice_fail);
        backgroundOperation = EngineMobileDownloading::StartDownload(
            DownloadParameter(url + fileName, writePath, false, game_title, zip_desc, nullptr, nullptr, nullptr, nullptr));
    } catch (const std::exception& e) {
        engine::Console::Write(engine::LogType::Error, e.what());
        backgroundOperation.reset();
    }
    // No operation, or one without an id, would be waited for for ever.
    if (!backgroundOperation || backgroundOperation->ID() < 0) {
        backgroundOperation.reset();
        OnServiceFailed();
    }
}

void updateResourceManager::OnBackgroundDownloadComplete(const std::string& fileName) {
    if (!backgroundOperation) return;
    // Error and id are read before the reset, which may release the operation. The id is kept so
    // that ClearNativeDownloadingRecords can drop the service's record later.
    const std::optional<std::string> error = backgroundOperation->GetError();
    const std::int64_t id = backgroundOperation->ID();
    backgroundOperation.reset();
    downloadIdCache = id;
    if (!error) {
        SetFlag(kFetchedFlag, 1);
        Utils::Platform::FirebaseAnalyticsLogEvent(kServiceEvent, "result", "success");
        Debugger::Log("[DOWNLOAD] succeed, file name :" + fileName + " " + SecondsText(stopwatch.ElapsedMilliseconds()) + "s");
        stopwatch.Stop();
        OnDownlodSuccess();
        return;
    }
    Debugger::Log("[DOWNLOAD] background download failed: " + *error);
    OnServiceFailed();
}

// Does not change over by itself: the engine request takes over only when the player confirms the
// box.
void updateResourceManager::OnServiceFailed() {
    SetFlag(kFetchedFlag, 0);
    Utils::Platform::FirebaseAnalyticsLogEvent(kServiceEvent, "result", "fail");
    CreateDownLoadMsgBox(update_unzip_network_fail, [this] {
        Debugger::Log("[DOWNLOAD] switch to engine web request downlaod confirmed");
        ClearZipFile();
        ClearNativeDownloadingRecords();
        // Makes UsesService answer false from here on. It has to be set before the new download,
        // because DownloadZipFile chooses its way by it.
        SetFlag(kBgFailedFlag, 1);
        DownloadZipAgain(update_unzip_network_fail);
    });
}

// Takes the result of one file, the MD5 file or the zip. Lack of space stops the run; another
// error retries just the file that failed. A zip fetched by the service ends in
// OnBackgroundDownloadComplete instead.
void updateResourceManager::checkUpdateProgress(int errorCode, const std::string& fileName) {
    if (errorCode == MemoryOver) {
        StopForMemory();
        return;
    }
    if (errorCode != Success) {
        SetFlag(kFetchedFlag, 0);
        ClearNativeDownloadingRecords();
        if (fileName == zipFileMD5Name) {
            DownloadMD5FileAgain();
        } else {
            DownloadZipAgain(GetErrorString(errorCode));
            Utils::Platform::FirebaseAnalyticsLogEvent(kEngineEvent, "result", "fail_network_error");
        }
        return;
    }
    MarkFetched(fileName);
    // A new MD5 file leads on to the zip, so the zip is requested from here and not beside the MD5
    // file.
    if (fileName == zipFileMD5Name && checkZipChangeByMd5New()) {
        Debugger::Log("[DOWNLOAD] auto download zip after md5 is triggered, prepare to check available starage and download zip");
        CheckStorageAttemptDownloadZip();
    }
    if (!isAllFileDown()) return;
    stopwatch.Stop();
    Debugger::Log("[DOWNLOAD] download zip succeed, duration:" + SecondsText(stopwatch.ElapsedMilliseconds()) + "s");
    SetFlag(kFetchedFlag, 1);
    Utils::Platform::FirebaseAnalyticsLogEvent(kEngineEvent, "result", "success");
    OnDownlodSuccess();
}

// Returns false at once, before the player has answered. The new fingerprint is accepted and the
// zip fetched only when the box is confirmed.
bool updateResourceManager::ConfirmChangedFingerprint() {
    CreateDownLoadMsgBox(update_zip_change, [this] {
        AcceptChangedFingerprint();
        CheckStorageAttemptDownloadZip();
    });
    return false;
}

void updateResourceManager::OnDownlodSuccess() {
    Debugger::Log("[BIG ZIP]zip download finish!", true);
    std::error_code ec;
    // Reached after either kind of download and also from the fetched flag alone, so the file may
    // be missing. The existence test comes first and spares the MD5 check in that case.
    if (fs::is_regular_file(ZipPath(), ec) && CheckFileMD5()) {
        Broadcast("ZIP_UPDATE_SUCCEED", {});
        // Both unzip flags go to 0 before the work starts and back to 1 only in OnUnzipResult, so
        // an unzip cut short is not taken for a finished one.
        SetFlag(DownloadZipManager::localUnZipFlag, 0);
        SetFlag(kUnzipFlag, 0);
        unZipFile();
        return;
    }
    Debugger::Log("[DOWNLOAD] zip not exist, try to download again");
    CreateDownLoadMsgBox(update_unzip_fail_redownload, [this] {
        // Without clearing this flag, the next start would come straight back here. The transfer
        // is aborted before its files are removed, and the fetch then begins again with the MD5
        // file.
        SetFlag(kFetchedFlag, 0);
        ClearNativeDownloadingRecords();
        AbortDownload();
        ClearZipAndMd5File();
        DownloadMD5File();
    });
}

// Puts the event name in front of the arguments: ZIP_FAILED with {2, 1} reaches the scripts as
// ("ZIP_FAILED", 2, 1). Without a script host the event is dropped, and an exception from a
// handler is logged so that it cannot break off the download or unzip.
void updateResourceManager::Broadcast(const std::string& event, std::initializer_list<engine::Variant> args) {
    ScriptHost* scripts = GameHost::Get().Scripts();
    if (!scripts) return;
    std::vector<engine::Variant> all{engine::Variant(event)};
    all.insert(all.end(), args.begin(), args.end());
    try {
        scripts->CallFunction("Event.Broadcast", std::span<const engine::Variant>(all.data(), all.size()));
    } catch (const std::exception& e) {
        Debugger::LogError("Event.Broadcast {0}: {1}", event, e.what());
    }
}

void updateResourceManager::ShowDownloadView(const ViewNumbers& v) {
    if (isInGameDownload) Broadcast("ZIP_UPDATE", {v.megabytesPerSecond, v.kilobytesLeft, v.progress});
    else ZipPackFlow::ShowDownloadView(v);
}

void updateResourceManager::ShowUnzipProgress(float p) {
    if (isInGameDownload) Broadcast("ZIP_DECOMPRESS", {p});
    else ZipPackFlow::ShowUnzipProgress(p);
}

void updateResourceManager::UpdateDownloadView() {
    if (!UsesService()) {
        ZipPackFlow::UpdateDownloadView();
        return;
    }
    if (!backgroundOperation || backgroundOperation->ID() < 0) return;
    const std::int64_t now = stopwatch.ElapsedMilliseconds();
    // With prevTime at 4000, a call at 5500 does nothing and one at 6000 refreshes the view.
    if (now - prevTime < kServiceViewIntervalMs) return;
    const float p = backgroundOperation->GetProgress();
    // Clamped before the cast, since a count of -1 would turn into a huge unsigned number.
    const auto bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(backgroundOperation->GetDownloadedBytes(), 0));
    const ViewNumbers v = ServiceView(std::max(p, 0.0f), bytes, prevDownloadSize);
    // Time and size move on together and only when a view is shown, so both belong to the same
    // earlier sample.
    prevTime = now;
    prevDownloadSize = bytes;
    ShowDownloadView(v);
}

void updateResourceManager::OnUnzipResult(int result) {
    // Done for failures too: the service's record is of no more use once the pack has been handed
    // to the unzip.
    ClearNativeDownloadingRecords();
    if (result == Utils::UnzipJob::kSucceeded) {
        set_enabled(false);
        const std::int64_t ms = stopwatch.ElapsedMilliseconds();
        Debugger::Log("[UNZIP] succeed, duration: " + SecondsText(ms));
        if (isInGameDownload) Broadcast("ZIP_SUCCEED", {static_cast<double>(ms) / 1000.0});
        else if (IZipScreen* screen = Screen()) screen->refreshUpdateView(1, 2);
        SetFlag(DownloadZipManager::localUnZipFlag, 1);
        SetFlag(kUnzipFlag, 1);
        // This folder is emptied only when the pack does not itself live there. A failure to empty
        // it is just logged, as the unzip has already succeeded.
        const std::string temp = engine::Application::temporaryCachePath() + "/tempPath/";
        if (Utils::FileUtils::DirectoryExists(temp) && temp != zipFilePath()) {
            try {
                Utils::FileUtils::ClearDirectory(temp);
            } catch (const std::exception& e) {
                Debugger::LogWarning("{0}", e.what());
            }
        }
        clear();
        return;
    }
    CountUnzipFailure(result);
}

void updateResourceManager::OnUnzipFailedTry(int result) {
    if (isInGameDownload) Broadcast("ZIP_FAILED", {result, unzipTryCount});
}

// Runs whether or not the download screen is still there: the callback is the run's only end.
void updateResourceManager::clear() {
    AbortDownload();
    Debugger::Log("[UNZIP] bundleManager bundle dependency");
    mIsDownloadingZip = false;
    ZipPackUi::Get().DestroyAllMsgBox();
    // The reference turns empty if the component is destroyed, which the callback tests before it
    // touches anything.
    engine::Ref<updateResourceManager> self(this);
    // The update records are loaded before the callback brings up the managers for bundles,
    // downloads and resources.
    UpdateManager::Instance().Init([self] {
        if (!self) return;
        if (auto* bundles = ManagerLookup::Find<BundleManager>()) bundles->Init();
        if (auto* downloads = ManagerLookup::Find<DownloadManager>()) downloads->Init();
        if (LocalizationManager::languageDict().empty()) LocalizationManager::Instance().parseLocalizeFile();
        if (auto* res = ManagerLookup::Find<ResManager>()) res->InitShaders();
        self->Finish(true);
        // Finish passes control to the run's callback, which may destroy this component, so the
        // reference is tested again.
        if (self) engine::Destroy(*self.get());
    });
}

void updateResourceManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    isPaused = true;
    Debugger::Log("[BIG ZIP] application paused");
    // Only the engine request is aborted; a download held by the service goes on while the game is
    // in the background.
    if (BgDownloadHasFailed()) AbortDownload();
}

void updateResourceManager::OnApplicationFocus(bool focused) {
    if (!focused || !isPaused) return;
    isPaused = false;
    // Takes up what the pause aborted, beginning with the MD5 file. A pack already fetched is left
    // alone, as it may be unzipping.
    if (BgDownloadHasFailed() && GetFlag(kFetchedFlag) <= 0) DownloadMD5File();
}

void updateResourceManager::OnDestroy() { ZipPackFlow::OnDestroy(); }

// ---- cdnUrlResourceManager ----

cdnUrlResourceManager* cdnUrlResourceManager::Instance() { return instance.get(); }

// The callback gets false when there is nothing to do: no "GameManager" object, no update needed,
// or a run that is past its download. A call made while a run is still downloading returns without
// calling it.
void cdnUrlResourceManager::checkUpdateZip(const std::string& zipUrl, int updateVer, bool inGameDownload, OnUpdateAndZipResultDelegate callback) {
    if (cdnUrlResourceManager* running = Instance()) {
        auto* worker = running->gameObject().GetComponent<updateResourceManager>();
        if (worker && worker->IsDownloadingZip()) return;
        if (callback) callback(false);
        return;
    }
    engine::GameObject* object = engine::GameObject::Find("GameManager");
    if (object && BundleUtils::isNeedUpdateZip()) {
        Utils::Util::Add<cdnUrlResourceManager>(object)->Init(zipUrl, updateVer, inGameDownload, std::move(callback));
        return;
    }
    if (callback) callback(false);
}

void cdnUrlResourceManager::Init(const std::string& zipUrl, int updateVer, bool inGameDownload, OnUpdateAndZipResultDelegate cb) {
    instance = this;
    OnUpdateAndZipResult = std::move(cb);
    urMgr = Utils::Util::Add<updateResourceManager>(&gameObject());
    engine::Ref<cdnUrlResourceManager> self(this);
    // An updateVer of 0 selects the old screen. The callback holds a reference that empties with
    // this component, so a late result is ignored.
    urMgr->PreInit([self](bool result) { if (self) self->UpdateAndZipCallback(result); }, updateVer == 0, inGameDownload);
    Debugger::Log("[CDN URL UPDATE] checkUpdateZip zipUrl:" + zipUrl + ", inGameDownload:" + (inGameDownload ? "True" : "False"));
    // Comes last because it can go directly into the check and unzip, which rely on everything set
    // up above.
    urMgr->Init(zipUrl);
}

void cdnUrlResourceManager::UpdateAndZipCallback(bool result) {
    // Cleared before the callback runs, so that a checkUpdateZip called from inside it does not
    // find this finished run.
    instance.reset();
    if (OnUpdateAndZipResult) {
        Debugger::Log(std::string("[CDN URL UPDATE] OnUpdateAndZipResult ") + (result ? "True" : "False"), true);
        // The copy keeps the function alive even if the call destroys this component and its
        // member.
        auto cb = OnUpdateAndZipResult;
        cb(result);
    }
    engine::Destroy(*this);
}

void cdnUrlResourceManager::OnDestroy() {
    // A newer run may have taken the slot before this component is destroyed, and its entry must
    // stay.
    if (instance.get() == this) instance.reset();
}

void cdnUrlResourceManager::Bind(engine::TypeBuilder<cdnUrlResourceManager>& b) {
    using C = cdnUrlResourceManager;
    b.Base<engine::Component>()
        .AsComponent()
        .StaticReadOnly("Instance", &C::Instance)
        .StaticMethod("checkUpdateZip", &C::checkUpdateZip)
        .Method("Init", &C::Init);
}

}  // namespace Com::Vossa::Framework::Manager
