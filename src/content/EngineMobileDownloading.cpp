/*
 * Puts Android's background download service behind a static face and pollable operation objects.
 * EngineMobileDownloading passes a request to the one AndroidDownloader, which gets an id from the
 * service and wraps it in an operation. The operation holds no transfer state of its own: it asks
 * the downloader by id, through CacheValue, so that frequent polling does not reach the service
 * each time. On other platforms the static calls return null or do nothing.
 */
#include "content/EngineMobileDownloading.h"

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/Time.h"
#include "platform/host/Activity.h"
#include "platform/host/BackgroundDownloadService.h"

namespace EngineMobileDownloadPlugin {

namespace {

void Log(const std::string& line) { engine::Console::Write(engine::LogType::Log, line); }
void LogError(const std::string& line) { engine::Console::Write(engine::LogType::Error, line); }

// Callers see an empty result as no answer from the service, and each picks its own fallback for
// it.
std::optional<host::Boxed> Call(host::Activity& activity, const char* method, std::vector<host::Boxed> args, host::ResultType result) {
    return host::BackgroundDownloadService::Instance().CallStatic(activity, method, args, result);
}

}  // namespace

const char* StateName(DownloadState state) {
    switch (state) {
        case DownloadState::Pending: return "Pending";
        case DownloadState::Running: return "Running";
        case DownloadState::Paused: return "Paused";
        case DownloadState::Successful: return "Successful";
        case DownloadState::Failed: return "Failed";
    }
    // GetState casts the service's number straight to the enum, so a value without a case ends up
    // here.
    return "Unknown";
}

// ---- DownloadParameter ----

DownloadParameter::DownloadParameter(const std::string& url) : DEFAULT_SAVE_PATH(engine::Application::persistentDataPath()) {
    // An empty URL is logged, not thrown: the object still exists, with the fields below left as
    // they were declared.
    if (url.empty()) {
        LogError("[wvdebug] url must be provided for downloading");
        return;
    }
    _url = url;
    _savePath = DEFAULT_SAVE_PATH;
    _deleteExistingFile = DEFAULT_DELETE_OPTION;
    _title = DEFAULT_TITLE;
    _description = DEFAULT_DESCRIPTION;
}

DownloadParameter::DownloadParameter(const std::string& url, const std::string& savePath, bool deleteExistingFile, const std::string& title,
                                     const std::string& description, Success onSuccess, Fail onFail, Paused onPaused, RunningCb onRunning)
    : DEFAULT_SAVE_PATH(engine::Application::persistentDataPath()) {
    if (url.empty()) {
        LogError("[wvdebug] url must be provided for downloading");
        return;
    }
    _url = url;
    // Taken as given; the default folder, title and description apply only in the constructor that
    // takes just a URL.
    _savePath = savePath;
    _deleteExistingFile = deleteExistingFile;
    _title = title;
    _description = description;
    _callback_success = std::move(onSuccess);
    _callback_fail = std::move(onFail);
    _callback_paused = std::move(onPaused);
    _callback_running = std::move(onRunning);
}

// ---- CacheValue ----

template <class T>
T CacheValue<T>::Value() {
    const int frame = engine::Time::frameCount();
    // With an interval of 10, a value fetched in frame 100 is served up to frame 110 and fetched
    // anew in 111. fetched_ forces the first fetch whatever the frame number is. The frame is
    // stored after getMethod() returns, so a fetch that throws is tried again on the next call.
    if (fetched_ && frame - lastCachingFrame <= GET_VALUE_FRAME_INTERVAL) return cachedValue;
    cachedValue = getMethod();
    lastCachingFrame = frame;
    fetched_ = true;
    return cachedValue;
}

// The body of Value() is visible only in this source file, so a CacheValue of another type needs
// its own line here or it will not link.
template class CacheValue<float>;
template class CacheValue<DownloadState>;

// ---- operations ----

DownloadOperation::DownloadOperation(DownloadParameter parameters) : config(std::move(parameters)) {}

// A failed download counts as done too, so callers need GetError() to tell the two ends apart.
bool DownloadOperation::IsDone() {
    const DownloadState state = GetState();
    return (state == DownloadState::Successful || state == DownloadState::Failed) && id >= 0;
}

std::optional<std::string> DownloadOperation::GetError() {
    if (GetState() == DownloadState::Failed) return std::string("Download Failed");
    return std::nullopt;
}

// Both cached getters capture the downloader by reference, so it must outlive the operation; the
// id is captured by value.
AndroidDownloadOperation::AndroidDownloadOperation(AndroidDownloader& downloader, std::int64_t refId, DownloadParameter parameters)
    : DownloadOperation(std::move(parameters)),
      status([&downloader, refId] { return downloader.GetState(refId); }),
      progress([&downloader, refId] { return downloader.GetProgress(refId); }),
      mDownloader(&downloader),
      mRefID(refId) {
    id = refId;
}

float AndroidDownloadOperation::GetProgress() {
    // -1 stands for an operation without a valid id or a failed one, which keeps it apart from a
    // real progress of 0.
    if (id < 0 || GetError()) return -1;
    return progress.Value();
}

// ---- the downloader ----

host::Activity& AndroidDownloader::Context() {
    // Looked up on first use and kept for all later calls.
    if (!context) context = &host::Activity::Current();
    return *context;
}

std::shared_ptr<DownloadOperation> AndroidDownloader::Download(const std::string& url) { return Download(DownloadParameter(url)); }

// Returns null on any standard exception, after logging its text; nothing is thrown to the caller
// for these.
std::shared_ptr<DownloadOperation> AndroidDownloader::Download(const DownloadParameter& p) {
    try {
        std::error_code ec;
        // The old file goes before the service is asked. If it cannot be removed, remove() throws
        // and no download is requested.
        if (p.DeleteExistingFile() && std::filesystem::exists(p.SavePath(), ec)) std::filesystem::remove(p.SavePath());
        Log("-----------Begin downlaod in native code-----------");
        Log("Download to " + p.SavePath());
        const auto id = Call(Context(), "download", {p.Url(), p.SavePath(), p.Title(), p.Description()}, host::ResultType::Int64);
        // Thrown to reach the catch below, so a missing id is logged and reported like the other
        // failures.
        if (!id) throw std::runtime_error("the service gave no download id");
        return std::make_shared<AndroidDownloadOperation>(*this, id->AsLong(), p);
    } catch (const std::exception& e) {
        LogError(e.what());
        return nullptr;
    }
}

// Picks up a download the service already knows by its URL. The new operation's parameters carry
// only that URL and the defaults, not the save path, title or callbacks of the original request.
std::shared_ptr<DownloadOperation> AndroidDownloader::GetDownloadProcess(const std::string& url) {
    const auto id = Call(Context(), "getDownloadOperation", {url}, host::ResultType::Int64);
    if (!id || id->AsLong() == EngineMobileDownloading::DOWNLOAD_ERROR_ID) return nullptr;
    return std::make_shared<AndroidDownloadOperation>(*this, id->AsLong(), DownloadParameter(url));
}

void AndroidDownloader::Cancel(const DownloadOperation& op) { Cancel(op.ID()); }
// The service's answer is discarded, so the caller learns the effect only by polling the state.
void AndroidDownloader::Cancel(std::int64_t refID) { Call(Context(), "cancelDownload", {host::Boxed::Long(refID)}, host::ResultType::Void); }

void AndroidDownloader::StartListenNotification(const std::string& successTitle, const std::string& failTitle, const std::string& successDesc,
                                                const std::string& failDesc) {
    Call(Context(), "startNotification", {successTitle, failTitle, successDesc, failDesc}, host::ResultType::Void);
}

void AndroidDownloader::StopListenNotification() { Call(Context(), "stopNotification", {}, host::ResultType::Void); }

DownloadState AndroidDownloader::GetState(std::int64_t id) {
    const auto state = Call(Context(), "getDownloadState", {host::Boxed::Long(id)}, host::ResultType::Int32);
    // No answer reads as Failed, so a caller waiting on IsDone() stops instead of polling without
    // end.
    return state ? static_cast<DownloadState>(state->AsInt()) : DownloadState::Failed;
}

float AndroidDownloader::GetProgress(std::int64_t id) {
    const auto p = Call(Context(), "getDownloadProgress", {host::Boxed::Long(id)}, host::ResultType::String);
    // The service gives progress as text: "0.25" becomes 0.25, and no answer counts as 0.
    return p ? std::stof(p->AsString()) : 0.0f;
}

std::int64_t AndroidDownloader::GetDownloadedBytes(std::int64_t id) {
    const auto n = Call(Context(), "getDownloadedBytes", {host::Boxed::Long(id)}, host::ResultType::Int64);
    return n ? n->AsLong() : 0;
}

// ---- the static face ----

IDownloader* EngineMobileDownloading::Downloader() {
    if (engine::Application::platform() != engine::PlatformKind::Android) return nullptr;
    // Built on the first call on Android and kept until the program exits, which the operations
    // rely on because they hold references to it.
    static AndroidDownloader downloader;
    return &downloader;
}

// Null means either that the platform is not Android or that the request failed, so callers must
// test the result before using it.
std::shared_ptr<DownloadOperation> EngineMobileDownloading::StartDownload(const std::string& url) {
    IDownloader* d = Downloader();
    return d ? d->Download(url) : nullptr;
}
std::shared_ptr<DownloadOperation> EngineMobileDownloading::StartDownload(const DownloadParameter& p) {
    IDownloader* d = Downloader();
    return d ? d->Download(p) : nullptr;
}
void EngineMobileDownloading::CancelDownload(const DownloadOperation& op) {
    if (IDownloader* d = Downloader()) d->Cancel(op);
}
// Null also covers a URL for which the service has no download.
std::shared_ptr<DownloadOperation> EngineMobileDownloading::GetCurrentDownloadStatus(const std::string& url) {
    IDownloader* d = Downloader();
    return d ? d->GetDownloadProcess(url) : nullptr;
}

}  // namespace EngineMobileDownloadPlugin
