/*
 * Drives one run of the resource pack from fetch to reload. StartDownload leads to
 * GotoDownloadOrZip, which either accepts the files on disk or fetches the fingerprint;
 * checkUpdateProgress then takes the result of each file, and OnDownlodSuccess checks the pack and
 * starts unpacking. OnUnzipResult ends in clear(), which reloads the content loaders before it
 * calls the scripts back. The two saved flags and startZipDownload decide where a restarted or
 * resumed run goes on.
 */
#include "content/DownloadZipManager.h"

#include <filesystem>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/DownloadManager.h"
#include "content/ResManager.h"
#include "content/UpdateManager.h"
#include "content/ZipPackUi.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/Localization.h"
#include "core/ManagerLookup.h"
#include "core/Platform.h"
#include "core/UnzipJob.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Manager {

namespace {
constexpr const char* kAnalyticsEvent = "engine_small_zip_download";

}  // namespace

// Must run before StartDownload: the texts are read once here, and later message boxes such as the
// one in OnDownlodSuccess show these stored strings.
void DownloadZipManager::Init() {
    engine::Screen::set_sleepTimeout(engine::SleepTimeout::NeverSleep);
    update_unzip_fail = ReadText("update_unzip_fail");
    update_unzip_network_fail = ReadText("update_unzip_network_fail");
    update_unzip_memory_out = ReadText("update_unzip_memory_out");
    update_unzip_fail_redownload = ReadText("update_unzip_fail_redownload");
}

// The callback of an ignored start is dropped and never called. The file names are chosen before
// GotoDownloadOrZip because that call may look for the files on disk at once.
void DownloadZipManager::StartDownload(const std::string& url, std::function<void(bool)> cb) {
    if (running_) {
        Debugger::LogWarning("[SMALL ZIP] a run is active already; this start is ignored");
        return;
    }
    running_ = true;
    set_enabled(true);
    startZipDownload = true;
    CreateScreen(false);
    Utils::Platform::removeSplash();
    callback = std::move(cb);
    zipBaseUrl = url;
    ChooseFileNames("small_");
    GotoDownloadOrZip();
}

// Accepts files left by an earlier run whose flag was not set. A missing fingerprint, a missing
// pack, a read error and a different hash all return false, which makes the caller download; a
// match sets the flag so that the next start skips this hashing.
bool DownloadZipManager::CheckMd5AndZipStats() {
    const std::optional<ZipMd5File> md5 = ZipMd5File::Read(Md5Path());
    std::error_code ec;
    if (!md5 || !std::filesystem::is_regular_file(ZipPath(), ec)) return false;
    std::string actual;
    try {
        actual = Utils::FileUtils::CalVerificationStr3(ZipPath());
    } catch (const std::exception& e) {
        Debugger::LogWarning("[SMALL ZIP] cannot read the pack: {0}", e.what());
        return false;
    }
    if (actual != md5->md5) return false;
    Debugger::Log("two md5s are equal, just use local zip to unzip");
    SetFlag(localDownZipFlag, 1);
    return true;
}

void DownloadZipManager::GotoDownloadOrZip() {
    // A positive flag short-circuits the hashing here, but OnDownlodSuccess still runs
    // CheckFileMD5 before it unpacks.
    if (GetFlag(localDownZipFlag) > 0 || CheckMd5AndZipStats()) {
        OnDownlodSuccess();
        return;
    }
    DownloadMD5File();
}

// Called with the outcome of one file at a time. Memory exhaustion stops the run, any other error
// leads to a retry for the file that failed, and success moves on to the next step.
void DownloadZipManager::checkUpdateProgress(int errorCode, const std::string& fileName) {
    if (errorCode == MemoryOver) {
        StopForMemory();
        return;
    }
    if (errorCode != Success) {
        // Cleared so that a restart does not take the failed fetch for a finished one.
        SetFlag(localDownZipFlag, 0);
        if (fileName == zipFileMD5Name) {
            CreateDownLoadMsgBox(GetErrorString(errorCode), [this] { DownloadMD5FileAgain(); });
        } else {
            DownloadZipAgain(GetErrorString(errorCode));
            Utils::Platform::FirebaseAnalyticsLogEvent(kAnalyticsEvent, "result", "fail_network_error");
        }
        return;
    }
    MarkFetched(fileName);
    if (fileName == zipFileMD5Name) {
        // The pack is requested only after its fingerprint has arrived. When the comparison
        // returns false nothing is requested here, and the isAllFileDown() test below decides
        // whether the run can go on.
        if (checkZipChangeByMd5New()) CheckStorageAttemptDownloadZip();
    }
    if (!isAllFileDown()) return;
    // From here on OnApplicationFocus no longer restarts the download.
    startZipDownload = false;
    stopwatch.Stop();
    Debugger::Log("[DOWNLOAD] download zip succeed, duration:" + SecondsText(stopwatch.ElapsedMilliseconds()) + "s");
    SetFlag(localDownZipFlag, 1);
    Utils::Platform::FirebaseAnalyticsLogEvent(kAnalyticsEvent, "result", "success");
    OnDownlodSuccess();
}

void DownloadZipManager::OnDownlodSuccess() {
    Debugger::Log("[SMALL ZIP] zip download finish!", true);
    ClearUpdateFolder();
    std::error_code ec;
    if (std::filesystem::is_regular_file(ZipPath(), ec) && CheckFileMD5()) {
        // Reset before unpacking begins, so a run cut off halfway leaves the flag at 0 and the
        // half-filled update folder is not taken for a complete one.
        SetFlag(localUnZipFlag, 0);
        unZipFile();
        return;
    }
    Debugger::Log("[SMALL ZIP] zip not exist, try to download again");
    // Runs once the box is answered. The fetched flag has to go too, or the next GotoDownloadOrZip
    // would come straight back here without downloading; transfers are stopped before their files
    // are deleted.
    CreateDownLoadMsgBox(update_unzip_fail_redownload, [this] {
        SetFlag(localDownZipFlag, 0);
        AbortDownload();
        ClearZipAndMd5File();
        DownloadMD5File();
    });
}

void DownloadZipManager::OnUnzipResult(int result) {
    if (result == Utils::UnzipJob::kSucceeded) {
        set_enabled(false);
        Debugger::Log("[UNZIP] succeed, duration: " + SecondsText(stopwatch.ElapsedMilliseconds()));
        if (IZipScreen* screen = Screen()) screen->refreshUpdateView(1, 2);
        SetFlag(localUnZipFlag, 1);
        clear();
        return;
    }
    // The unzip flag is not touched on this path, so it keeps the 0 that OnDownlodSuccess gave it.
    CountUnzipFailure(result);
}

// Runs also when the download screen has gone: the scripts' callback is the run's only end.
void DownloadZipManager::clear() {
    AbortDownload();
    Debugger::Log("[UNZIP] bundleManager bundle dependency");
    // UpdateManager may call back after this component has been destroyed, so the lambda holds a
    // Ref it can test instead of a bare this.
    engine::Ref<DownloadZipManager> self(this);
    UpdateManager::Instance().Init([self] {
        if (!self) return;
        if (auto* bundles = ManagerLookup::Find<BundleManager>()) bundles->Init();
        if (auto* downloads = ManagerLookup::Find<DownloadManager>()) downloads->Init();
        // The pack may bring a new language table; one the scripts never loaded stays theirs to load.
        if (!LocalizationManager::languageDict().empty()) LocalizationManager::Instance().Init();
        if (auto* res = ManagerLookup::Find<ResManager>()) res->Init();
        if (IZipScreen* screen = self->Screen()) screen->DestroyManual();
        self->running_ = false;
        self->Finish(true);
        // The scripts' callback inside Finish may destroy this component, so the Ref is tested
        // again before it is used.
        if (!self) return;
        self->AbortUnzip();
        self->AbortDownload();
    });
}

void DownloadZipManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    // Remembered so that OnApplicationFocus acts only on a return from a real pause, not on every
    // gain of focus.
    isPaused = true;
    Debugger::Log("[SMALL ZIP] application paused");
    AbortDownload();
}

void DownloadZipManager::OnApplicationFocus(bool focused) {
    if (!focused || !isPaused) return;
    isPaused = false;
    // The download starts over from the fingerprint, and only while the files are still being
    // fetched; an unpacking run is left alone.
    if (startZipDownload && GetFlag(localDownZipFlag) <= 0) DownloadMD5File();
}

// The strings are the names the scripts use, "OnDownlodSuccess" included, so changing one breaks
// the scripts that call it.
void DownloadZipManager::Bind(engine::TypeBuilder<DownloadZipManager>& b) {
    using M = DownloadZipManager;
    b.Base<engine::Component>()
        .AsComponent()
        .Property("zipFileName", &M::ZipFileName, &M::SetZipFileName)
        .Property("zipFileMD5Name", &M::ZipFileMD5Name, &M::SetZipFileMD5Name)
        .Property("ifCheckZipFileMd5", &M::IfCheckZipFileMd5, &M::SetIfCheckZipFileMd5)
        .Property("callback", &M::Callback, &M::SetCallback)
        .Method("Init", &M::Init)
        .Method("StartDownload", &M::StartDownload)
        .Method("GotoDownloadOrZip", &M::GotoDownloadOrZip)
        .Method("OnDownlodSuccess", &M::OnDownlodSuccess)
        .Method("AbortUnzip", &M::AbortUnzip)
        .Method("AbortDownload", &M::AbortDownload)
        .Method("ClearZipAndMd5File", &M::ClearZipAndMd5File)
        .StaticMethod("CreateDownLoadMsgBox", &M::CreateDownLoadMsgBox);
}

}  // namespace Com::Vossa::Framework::Manager
