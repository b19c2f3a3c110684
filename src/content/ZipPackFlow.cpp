#include "content/ZipPackFlow.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "content/BundleUtils.h"
#include "content/ZipPackUi.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameHost.h"
#include "core/Platform.h"
#include "core/ScriptHost.h"
#include "core/UnzipJob.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

namespace fs = std::filesystem;
using Utils::BundleUtils;
using Utils::FileUtils;

namespace {

bool LowerHex(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) Debugger::LogWarning("cannot delete {0}: {1}", path, ec.message());
}

}  // namespace

// ---- ZipMd5File ----

std::optional<ZipMd5File> ZipMd5File::Parse(std::string_view text) {
    // A trailing line end is what a server's editor leaves; anything else must be exact.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view md5 = text.substr(0, comma);
    std::string_view size = text.substr(comma + 1);
    size = size.substr(0, size.find(','));
    if (!LowerHex(md5) || size.empty()) return std::nullopt;
    ZipMd5File file;
    file.md5 = std::string(md5);
    auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), file.size);
    if (ec != std::errc() || end != size.data() + size.size() || file.size < 0) return std::nullopt;
    return file;
}

std::optional<ZipMd5File> ZipMd5File::Read(const std::string& path) {
    if (!Exists(path)) return std::nullopt;
    const std::optional<std::string> text = FileUtils::Read(path);
    return text ? Parse(*text) : std::nullopt;
}

// ---- Stopwatch ----

void Stopwatch::Restart() {
    start_ = Clock::now();
    running_ = true;
}
void Stopwatch::Stop() {
    if (!running_) return;
    stoppedAt_ = ElapsedMilliseconds();
    running_ = false;
}
std::int64_t Stopwatch::ElapsedMilliseconds() const {
    if (!running_) return stoppedAt_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
}

// ---- the flow ----

ZipPackFlow::ZipPackFlow() = default;
ZipPackFlow::~ZipPackFlow() = default;

std::string ZipPackFlow::zipFilePath() { return BundleUtils::TempCachePath() + "tempPath/"; }

ZipPackFlow::ViewNumbers ZipPackFlow::EngineView(float p, std::int64_t size, std::uint64_t now, std::uint64_t before) {
    ViewNumbers v;
    v.progress = p;
    v.megabytesPerSecond = static_cast<float>(static_cast<double>(now >= before ? now - before : 0) / 1048576.0 * 2.0);
    v.kilobytesLeft = static_cast<std::int64_t>(static_cast<double>(std::max<std::int64_t>(size, 0) / 1024) * std::max(1.0 - p, 0.0));
    return v;
}

ZipPackFlow::ViewNumbers ZipPackFlow::ServiceView(float p, std::uint64_t now, std::uint64_t before) {
    ViewNumbers v;
    v.progress = p;
    v.megabytesPerSecond = static_cast<float>(static_cast<double>(now >= before ? now - before : 0) / 1048576.0 * 0.5);
    v.kilobytesLeft = p > 0 ? static_cast<std::int64_t>(static_cast<double>(now / 1024) / p * std::max(1.0 - p, 0.0)) : 0;
    return v;
}

bool ZipPackFlow::InFlight(const std::string& fileName) const {
    auto it = wwwDic.find(fileName);
    return it != wwwDic.end() && it->second;
}

void ZipPackFlow::AbortUnzip() {
    if (!mUnzipJob) return;
    Debugger::Log("unzip job aborted!");
    mUnzipJob->Abort();
    mUnzipJob.reset();
}

void ZipPackFlow::AbortDownload() {
    StopAllRoutines();
    ClearWWW();
}

void ZipPackFlow::ClearWWWByKey(const std::string& name) {
    if (auto h = handlers_.find(name); h != handlers_.end()) {
        if (h->second) h->second->Cancel();
        handlers_.erase(h);
    }
    if (auto it = wwwDic.find(name); it != wwwDic.end()) {
        if (it->second) it->second->Dispose();
        it->second.reset();
    }
    wwwSuc[name] = false;
}

void ZipPackFlow::ClearWWW() {
    ClearWWWByKey(zipFileName);
    ClearWWWByKey(zipFileMD5Name);
    wwwDic.clear();
    wwwSuc.clear();
}

void ZipPackFlow::ClearUpdateFolder() {
    const std::string path = BundleUtils::UpdateDataPath();
    if (FileUtils::DirectoryExists(path)) {
        try {
            FileUtils::ClearDirectory(path);
        } catch (const std::exception& e) {
            Debugger::LogError("ClearUpdateFolder: {0}", e.what());
        }
    } else {
        Debugger::Log("ClearUpdateFolder failed, path not exists:" + path);
    }
}

void ZipPackFlow::ClearZipFile() {
    if (Exists(ZipPath())) Remove(ZipPath());
}
void ZipPackFlow::ClearMD5File() {
    if (Exists(Md5Path())) Remove(Md5Path());
}
void ZipPackFlow::ClearZipAndMd5File() {
    ClearZipFile();
    ClearMD5File();
}

int ZipPackFlow::GetErrorCode(bool wwwError, long responseCode) {
    int code = wwwError ? WWWError : Success;
    if (responseCode >= 300) code |= ResponseCodeOver300;
    return code;
}

std::string ZipPackFlow::GetErrorString(int code) const {
    if (code == Success) return {};
    if (code == UnzipFailed) return update_unzip_fail;
    return update_unzip_network_fail;
}

std::int64_t ZipPackFlow::GetZipSize() {
    const std::optional<ZipMd5File> md5 = ZipMd5File::Read(Md5Path());
    if (!md5) {
        Debugger::LogError("[DOWNLOAD] ERROR: cannot pre-check zip size because md5 file does not exist");
        return -1;
    }
    Debugger::Log("[DOWNLOAD] get zip size from MD5 file: " + std::to_string(md5->size));
    return md5->size;
}

bool ZipPackFlow::CheckFileMD5() {
    if (!ifCheckZipFileMd5) return true;
    const std::optional<ZipMd5File> md5 = ZipMd5File::Read(Md5Path());
    if (!md5) return false;
    Stopwatch timer;
    timer.Restart();
    std::string actual;
    try {
        actual = FileUtils::CalVerificationStr3(ZipPath());
    } catch (const std::exception& e) {
        Debugger::LogWarning("[DOWNLOAD] cannot read the pack: {0}", e.what());
        return false;
    }
    Debugger::Log("[DOWNLOAD]zip MD5:" + actual + " ori MD5:" + md5->md5);
    Debugger::Log("[DOWNLOAD]compareTime :" + SecondsText(timer.ElapsedMilliseconds()));
    return actual == md5->md5;
}

bool ZipPackFlow::isAllFileDown() const {
    auto fetched = [this](const std::string& name) {
        auto it = wwwSuc.find(name);
        return it != wwwSuc.end() && it->second;
    };
    return fetched(zipFileName) && fetched(zipFileMD5Name);
}

void ZipPackFlow::CreateDownLoadMsgBox(const std::string& content, std::function<void()> onConfirm) {
    ZipPackUi::Get().ShowOkBox(content, std::move(onConfirm));
}

IZipScreen* ZipPackFlow::Screen() const { return dynamic_cast<IZipScreen*>(zipSceneCtrl.get()); }

void ZipPackFlow::CreateScreen(bool useOldVersionGUI) {
    zipSceneCtrl = ZipPackUi::Get().CreateUpdateZipPanel();
    if (IZipScreen* screen = Screen()) screen->Play(useOldVersionGUI);
}

std::string ZipPackFlow::ReadText(const std::string& name) {
    ScriptHost* scripts = GameHost::Get().Scripts();
    if (!scripts) return {};
    try {
        const engine::Variant value = scripts->GetValue("GlobalString." + name);
        const std::string* text = value.TryString();
        return text ? *text : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void ZipPackFlow::SetFlag(const char* key, int value) { Utils::Util::SetInt(key, value, false); }
int ZipPackFlow::GetFlag(const char* key) { return Utils::Util::GetInt(key, false); }

void ZipPackFlow::ChooseFileNames(const std::string& prefix) {
    const std::string platform = engine::Application::platform() == engine::PlatformKind::IOS ? "ios" : "android";
    const std::string tag = GameHost::Get().LanguageTag();
    const std::string suffix = tag.empty() ? std::string() : "_" + tag;
    zipFileName = prefix + platform + suffix + ".zip";
    zipFileMD5Name = prefix + platform + "zip" + suffix + ".md5";
}

void ZipPackFlow::ShowDownloadView(const ViewNumbers& v) {
    if (IZipScreen* screen = Screen()) screen->refreshDownloadUpdateView(v.progress, v.kilobytesLeft, v.megabytesPerSecond);
}

void ZipPackFlow::ShowUnzipProgress(float p) {
    if (IZipScreen* screen = Screen()) screen->refreshUpdateView(p, 1);
}

// ---- fetching ----

void ZipPackFlow::DownloadMD5File() {
    if (InFlight(zipFileMD5Name)) return;
    ClearWWWByKey(zipFileMD5Name);
    ++downloadMd5Times;
    StartEngineFetch(zipFileMD5Name, true);
}

bool ZipPackFlow::BeginZipFetch() {
    if (InFlight(zipFileName)) return false;
    ClearWWWByKey(zipFileName);
    ++downloadTimes;
    stopwatch.Restart();
    prevTime = 0;
    prevDownloadSize = 0;
    return true;
}

void ZipPackFlow::DownloadZipFile() {
    if (BeginZipFetch()) StartEngineFetch(zipFileName, false);
}

void ZipPackFlow::StartEngineFetch(const std::string& fileName, bool ifRedownLoad) {
    StartRoutine(ZipUpdate(BaseUrl() + "android/", fileName, ifRedownLoad));
}

engine::Routine ZipPackFlow::ZipUpdate(std::string url, std::string fileName, bool ifRedownLoad) {
    Debugger::Log("[DOWNLOAD][BEGIN] begin download url: {0}", true, url + fileName);
    FileUtils::MakeSureDirExist(zipFilePath());
    const std::string writePath = zipFilePath() + fileName + (ifRedownLoad ? ".tmp" : "");
    Debugger::Log("[DOWNLOAD] download writePath: {0}", true, writePath);
    if (ifRedownLoad && Exists(writePath)) Remove(writePath);

    auto request = std::make_shared<engine::WebRequest>(url + fileName);
    wwwDic[fileName] = request;
    auto handler = std::make_shared<DownloadHanlderFile>(kReceiveBufferBytes, writePath);
    handler->SetWebRequest(request.get());
    if (!ifRedownLoad) handler->SetCompleteSize(zipSize);
    // Only noted here: the request is judged once it has ended, outside its own handler.
    handler->RegisteErrorBack([] {});
    handlers_[fileName] = handler;
    request->set_downloadHandler(handler);
    request->set_allowFileUrls(false);
    request->set_connectTimeout(stallTimeoutSeconds);
    request->SetLowSpeedTimeout(stallTimeoutSeconds, 1);
    request->SetRequestHeader("Range", "bytes=" + std::to_string(handler->DownedLength()) + "-");
    request->SendWebRequest();
    engine::WebRequest* raw = request.get();
    co_await engine::WaitUntil{[raw] { return raw->isDone() || raw->disposed(); }};
    if (raw->disposed()) co_return;

    int code = GetErrorCode(!raw->error().empty(), raw->responseCode());
    using Answer = DownloadHanlderFile::Answer;
    if (handler->WriteFailed()) {
        code = MemoryOver;
    } else if (code == ResponseCodeOver300 && handler->AnswerTakenFor() == Answer::AlreadyComplete) {
        Debugger::Log("[DOWNLOAD] the pack is already whole: " + fileName);
        code = Success;
    } else if (code == Success && ifRedownLoad && !ZipMd5File::Read(writePath)) {
        Debugger::LogWarning("[DOWNLOAD] the fingerprint file does not read as <md5>,<size>: " + fileName);
        Remove(writePath);
        code = WWWError;
    }
    if (code != Success && code != MemoryOver) {
        Debugger::LogError("[DOWNLOAD] errorcode : " + std::to_string(code) + " fileName : " + fileName + " error:" + raw->error() +
                           "  responseCode:" + std::to_string(raw->responseCode()));
        handler->Cancel();
    }
    raw->Dispose();
    wwwDic[fileName].reset();
    handlers_.erase(fileName);
    checkUpdateProgress(code, code == MemoryOver ? std::string() : fileName);
    Debugger::Log("[DOWNLOAD][END] END download url: {0} {1}", true, url + fileName, std::to_string(code));
}

// ---- acceptance, storage, retries ----

bool ZipPackFlow::ConfirmChangedFingerprint() {
    AcceptChangedFingerprint();
    return true;
}

void ZipPackFlow::AcceptChangedFingerprint() {
    Remove(Md5Path());
    FileUtils::RenameFile(Md5TempPath(), Md5Path());
    ClearZipFile();
}

bool ZipPackFlow::checkZipChangeByMd5New() {
    const std::optional<ZipMd5File> fetched = ZipMd5File::Read(Md5TempPath());
    if (!fetched) {
        // The fetched file went away: start over from the fingerprint file.
        AbortDownload();
        ClearZipAndMd5File();
        DownloadMD5File();
        return false;
    }
    const std::optional<ZipMd5File> accepted = ZipMd5File::Read(Md5Path());
    if (!accepted) {
        Remove(Md5Path());
        FileUtils::RenameFile(Md5TempPath(), Md5Path());
        return true;
    }
    if (accepted->md5 == fetched->md5) {
        Remove(Md5TempPath());
        return true;
    }
    return ConfirmChangedFingerprint();
}

void ZipPackFlow::StopForMemory() {
    SetFlag(FetchedFlag(), 0);
    DropServiceRecord();
    AbortDownload();
    CreateDownLoadMsgBox(update_unzip_memory_out, [this] {
        ClearUpdateFolder();
        DownloadMD5File();
    });
}

void ZipPackFlow::CheckStorageAttemptDownloadZip() {
    zipSize = GetZipSize();
    const std::int64_t free = Utils::Platform::AvailableStorage();
    Debugger::Log("[DOWNLOAD] Available device storage: {0},zipSize: {1}", true, std::to_string(free), std::to_string(zipSize));
    if (zipSize < free) {
        Debugger::Log("[DOWNLOAD] Enough storage, zip download begins", true);
        DownloadZipFile();
        return;
    }
    Debugger::Log("[DOWNLOAD] error MemoryOver", true);
    StopForMemory();
}

void ZipPackFlow::DownloadMD5FileAgain() {
    if (downloadMd5Times % 5 != 0) {
        DownloadMD5File();
        return;
    }
    Debugger::Log("[DOWNLOAD] try download md5 more than 5 times and all fail, check network and address");
    CreateDownLoadMsgBox(update_unzip_network_fail, [this] { DownloadMD5File(); });
}

void ZipPackFlow::DownloadZipAgain(const std::string& text) {
    if (downloadTimes % 3 != 0) {
        CheckStorageAttemptDownloadZip();
        return;
    }
    CreateDownLoadMsgBox(text, [this] { CheckStorageAttemptDownloadZip(); });
}

// ---- unpacking ----

void ZipPackFlow::unZipFile() {
    Debugger::Log("[UNZIP] begin unzip! unzip dest path:" + BundleUtils::UpdateDataPath(), true);
    stopwatch.Restart();
    prevTime = 0;
    AbortUnzip();
    mUnzipJob = std::make_unique<Utils::UnzipJob>(ZipPath(), BundleUtils::UpdateDataPath());
    mUnzipJob->Start();
}

void ZipPackFlow::UpdateDownloadView() {
    auto it = handlers_.find(zipFileName);
    if (!InFlight(zipFileName) || it == handlers_.end()) return;
    const std::int64_t now = stopwatch.ElapsedMilliseconds();
    if (now - prevTime < kViewIntervalMs) return;
    const std::uint64_t received = wwwDic[zipFileName]->downloadedBytes();
    const ViewNumbers v = EngineView(it->second->progress(), zipSize, received, prevDownloadSize);
    prevTime = now;
    prevDownloadSize = received;
    ShowDownloadView(v);
}

void ZipPackFlow::Update() {
    UpdateDownloadView();
    if (!mUnzipJob) return;
    if (!mUnzipJob->Update()) {
        const std::int64_t now = stopwatch.ElapsedMilliseconds();
        if (now - prevTime >= kViewIntervalMs) {
            prevTime = now;
            ShowUnzipProgress(static_cast<float>(static_cast<double>(mUnzipJob->Progress2()) / static_cast<double>(mUnzipJob->TotalBytes())));
        }
        return;
    }
    const int result = mUnzipJob->UnzipResult();
    mUnzipJob->Abort();
    mUnzipJob.reset();
    stopwatch.Stop();
    OnUnzipResult(result);
}

std::string ZipPackFlow::SecondsText(std::int64_t ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(ms) / 1000.0);
    return buf;
}

void ZipPackFlow::CountUnzipFailure(int result) {
    Debugger::Log("[UNZIP]unzip failed, error code:" + std::to_string(result));
    ++unzipTryCount;
    OnUnzipFailedTry(result);
    ClearUpdateFolder();
    if (result != Utils::UnzipJob::kInvalidArchive && unzipTryCount < 7) {
        OnDownlodSuccess();
        return;
    }
    unzipTryCount = 0;
    DropServiceRecord();
    Debugger::Log("[UNZIP]unzip retry time reach limit or zip file is invalid，try to delete zip file");
    ClearZipAndMd5File();
    SetFlag(FetchedFlag(), 0);
    CreateDownLoadMsgBox(update_unzip_fail + ", " + std::to_string(result), [this] { DownloadMD5File(); });
}

void ZipPackFlow::Finish(bool result) {
    auto cb = callback;
    if (cb) cb(result);
}

void ZipPackFlow::OnDestroy() {
    AbortUnzip();
    AbortDownload();
}

}  // namespace Com::Vossa::Framework::Manager
