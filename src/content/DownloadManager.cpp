#include "content/DownloadManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <ios>

#include <nlohmann/json.hpp>

#include "content/BundleManager.h"
#include "content/BundleUtils.h"
#include "content/HotUpdateRecords.h"
#include "content/UpdateManager.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameHost.h"
#include "core/MD5Helper.h"
#include "core/ManagerLookup.h"
#include "core/PlatformPlugin.h"
#include "net/NetworkObserver.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Console.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

namespace fs = std::filesystem;
using Utils::BundleUtils;
using Net::NetReachability;

namespace {

constexpr double kRecordInterval = 5;
// Progress below this is what a download in flight records: complete is recorded only once the
// file has its name.
constexpr float kBelowComplete = 0.9999f;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

DownloadManager::Status* Find(DownloadManager::StatusList& list, const std::string& path) {
    for (auto& [p, s] : list)
        if (p == path) return &s;
    return nullptr;
}
bool Contains(const DownloadManager::StatusList& list, const std::string& path) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == path; });
}
DownloadManager::Status Take(DownloadManager::StatusList& list, const std::string& path) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first != path) continue;
        DownloadManager::Status s = std::move(it->second);
        list.erase(it);
        return s;
    }
    return nullptr;
}

const char* StateName(NetReachability state) {
    switch (state) {
        case NetReachability::ViaCarrierData: return "ViaCarrierData";
        case NetReachability::ViaLocalArea: return "ViaLocalArea";
        default: return "Unreachable";
    }
}

double Now() { return engine::Time::realtimeSinceStartup(); }

// A path that stays inside the folder it names a file of, and is not the record itself.
bool Confined(const std::string& path, const std::string& recordName) {
    return hotupdate::IsSafeRelativePath(path) && path != recordName;
}

BundleManager* Bundles() { return ManagerLookup::Find<BundleManager>(); }

engine::Ref<DownloadManager> ownObjectManager;

constexpr const char* kDownloadList = "downloadlist.txt";

// Most builds ship no size list: its absence is no error worth a log line.
bool ListPresent() {
    const std::string full = BundleUtils::RealPath(kDownloadList);
    const std::string file = engine::PackagedFilePath(full).value_or(full);
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace

DownloadManager* DownloadManager::Locate() {
    if (ManagerLookup::Object()) return ManagerLookup::Find<DownloadManager>();
    if (ownObjectManager && !ownObjectManager->IsPendingDestroy()) return ownObjectManager.get();
    engine::GameObject* object = engine::GameObject::Find("DownloadManager");
    ownObjectManager = object ? ManagerLookup::FirstLive<DownloadManager>(*object) : nullptr;
    if (!ownObjectManager) ownObjectManager = (object ? *object : engine::GameObject::Create("DownloadManager")).AddComponent<DownloadManager>();
    return ownObjectManager.get();
}

void DownloadManager::Init() {
    dataPath = BundleUtils::DownloadDataPath();
    downloadDependency.clear();
    if (GameHost::Get().Exists() && BundleUtils::isHotUpdate() && ListPresent()) {
        const std::optional<std::string> text = Utils::FileUtils::ReadAssetText(kDownloadList);
        const nlohmann::json list = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (list.is_object())
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it.value().is_number()) downloadDependency[it.key()] = it.value().get<std::int64_t>();
    }
    downloadedFilelist.clear();
    if (auto record = hotupdate::ReadJsonObject(dataPath + downloadedFilelistName))
        for (auto it = record->begin(); it != record->end(); ++it)
            if (it.value().is_number()) downloadedFilelist[it.key()] = it.value().get<double>();
    if (BundleManager* bundles = Bundles(); bundles && BundleUtils::isHotUpdate())
        for (const auto& [path, progress] : downloadedFilelist) bundles->AddBundleDependency(path);
    updatedFileSaveTime = Now();
}

void DownloadManager::SetUpdateUri(const std::string& uri) {
    updateUri = uri;
    if (!updateUri.empty() && updateUri.back() != '/') updateUri += '/';
}

std::int64_t DownloadManager::GetSizeByDependency(const std::string& path) const {
    auto it = downloadDependency.find(Lower(path));
    return it == downloadDependency.end() ? 0 : it->second;
}

bool DownloadManager::Exist(const std::string& path) const {
    auto it = downloadedFilelist.find(Lower(path));
    return it != downloadedFilelist.end() && it->second >= 1;
}

float DownloadManager::GetDownloadProgress(const std::string& path) const {
    auto it = downloadedFilelist.find(Lower(path));
    return it == downloadedFilelist.end() ? 0.0f : static_cast<float>(it->second);
}

std::int64_t DownloadManager::GetDownloadedSize(const std::string& rawPath) const {
    const std::string path = Lower(rawPath);
    if (!Confined(path, downloadedFilelistName)) return 0;
    try {
        const std::string file = BundleUtils::DownloadDataPath() + path;
        if (fs::exists(file)) return static_cast<std::int64_t>(fs::file_size(file));
        if (fs::exists(file + ".temp")) return static_cast<std::int64_t>(fs::file_size(file + ".temp"));
    } catch (const std::exception& e) {
        engine::Console::Write(engine::LogType::Warning, e.what());
    }
    return 0;
}

bool DownloadManager::IsDownloading(const std::string& path) const { return Contains(downloadingList, Lower(path)); }
bool DownloadManager::IsWaiting(const std::string& path) const { return Contains(waitingList, Lower(path)); }

bool DownloadManager::IsDynamic(const std::string& path) const {
    if (BundleUtils::isEditorModel()) return path.starts_with("i6/") || path.starts_with("common/audios/music");
    // As IsDynRes answers, without its warning for the many files the list does not name.
    const hotupdate::FileListEntry* entry = UpdateManager::Instance().SourceEntry(path);
    return entry && entry->Flag() == static_cast<std::int64_t>(UpdateManager::FileListFlag::DynamicDownload);
}

DownloadManager::Place DownloadManager::PlaceOf(const std::string& path) const {
    if (IsDynamic(path)) {
        // Dynamic files wait beside the update folder until their MD5 is checked.
        return {UpdateManager::Instance().UpdateUri(), BundleUtils::TempCachePath() + "dynamic/", BundleUtils::UpdateDataPath() + path};
    }
    return {updateUri, dataPath, dataPath + path};
}

void DownloadManager::StartDownload(const std::string& rawPath, std::int64_t size, WebDownloadHandler::CallbackFileSize cbSize,
                                    WebDownloadHandler::CallbackProgress cbProgress, WebDownloadHandler::CallbackError cbError,
                                    WebDownloadHandler::CallbackFile cbComplete) {
    const std::string path = Lower(rawPath);
    if (!Confined(path, downloadedFilelistName)) {
        Debugger::LogWarning("StartDownload refuses a path outside its folder: " + path);
        if (cbError) cbError(path, DownloadErrorCode::StartFailed, "the path leaves the download folder");
        return;
    }
    const Place place = PlaceOf(path);
    std::error_code ec;
    if (fs::is_regular_file(place.target, ec) && static_cast<std::int64_t>(fs::file_size(place.target, ec)) == size && !ec) {
        Debugger::Log("StartDownload -> AddToUpdatedFileList " + path, true);
        AddToUpdatedFileList(path, 1, cbError);
        if (cbProgress) cbProgress(path, 1);
        if (cbComplete) cbComplete(path);
        return;
    }
    if (Contains(downloadingList, path) || Contains(waitingList, path)) {
        // The running download goes on for its own caller; this one hears why nothing started.
        Debugger::Log("Duplicate Download!!! " + path);
        if (cbError) cbError(path, DownloadErrorCode::Duplicate, "Duplicate Download!!!");
        return;
    }
    auto status = std::make_shared<DownloadStatus>();
    status->size = size;
    status->cbSize = std::move(cbSize);
    status->cbProgress = std::move(cbProgress);
    status->cbError = std::move(cbError);
    status->cbComplete = std::move(cbComplete);
    if (static_cast<int>(downloadingList.size()) >= downloadingMaxCount) {
        AddWaitingObject(path, status);
        return;
    }
    const Failure failure = AddDownloadFileSafe(path, status);
    if (failure.code == 0) {
        if (!observing_) {
            observing_ = true;
            engine::Ref<DownloadManager> self(this);
            Net::NetworkObserver::Instance()->RegisterStatusObserver(Net::NetworkObserver::CallbackNetStatus([self](NetReachability state) {
                if (self) self->OnNetStatusChanged(state);
            }));
        }
        return;
    }
    StopDownload(path);
    if (status->cbError) status->cbError(path, failure.code, failure.message);
}

void DownloadManager::AddWaitingObject(const std::string& path, Status status) {
    if (Status* waiting = Find(waitingList, path)) *waiting = std::move(status);
    else waitingList.emplace_back(path, std::move(status));
}

DownloadManager::Failure DownloadManager::AddDownloadFileSafe(const std::string& path, const Status& status) {
    try {
        AddDownloadFile(path, status);
        return {};
    } catch (const DownloadIoError& e) {
        Debugger::LogWarning(e.what());
        return {DownloadErrorCode::WriteFailed, e.what()};
    } catch (const fs::filesystem_error& e) {
        Debugger::LogWarning(e.what());
        return {DownloadErrorCode::WriteFailed, e.what()};
    } catch (const std::ios_base::failure& e) {
        Debugger::LogWarning(e.what());
        return {DownloadErrorCode::WriteFailed, e.what()};
    } catch (const std::exception& e) {
        Debugger::LogWarning(e.what());
        return {DownloadErrorCode::StartFailed, e.what()};
    }
}

void DownloadManager::AddDownloadFile(const std::string& path, const Status& status) {
    const Place place = PlaceOf(path);
    auto handler = std::make_shared<WebDownloadHandler>(place.folder, path);
    handler->SetContentLength(status->size);
    engine::Ref<DownloadManager> self(this);
    handler->RegisteReceiveTotalLengthBack([self](const std::string& p, std::int64_t total) {
        if (self) self->OnFileSizeCallback(p, total);
    });
    handler->RegisteErrorBack([self](const std::string& p, int32_t code, const std::string& message) {
        if (self) self->OnErrorCallback(p, code, message);
    });
    handler->RegisteProgressBack([self](const std::string& p, float progress) {
        if (self) self->OnProgressCallback(p, progress);
    });
    handler->RegistePauseBack([self](const std::string& p) {
        if (self) self->OnPauseCallback(p);
    });
    handler->RegisteCompleteBack([self](const std::string& p) {
        if (self) self->OnCompleteCallback(p);
    });
    Debugger::Log("AddDownloadFile updateUrl:" + place.baseUrl + path + ", dst path:" + place.folder);
    std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(place.baseUrl + path);
    status->request = request;
    status->handler = handler;
    handler->SetWebRequest(request.get());
    downloadingList.emplace_back(path, status);
    Take(waitingList, path);
    request->SetRequestHeader("Range", "bytes=" + std::to_string(handler->DownedLength()) + "-");
    request->set_downloadHandler(handler);
    request->SendWebRequest();
}

void DownloadManager::Release(std::shared_ptr<engine::WebRequest> request) {
    if (request) releasing_.emplace_back(engine::Time::frameCount(), std::move(request));
}

void DownloadManager::RunNextFrame(std::function<void()> job) { nextFrame_.emplace_back(engine::Time::frameCount(), std::move(job)); }

void DownloadManager::StopDownload(const std::string& rawPath) {
    const std::string path = Lower(rawPath);
    if (Status status = Take(downloadingList, path)) {
        if (status->handler) status->handler->OnDispose();
        Release(std::move(status->request));
        status->handler.reset();
        return;
    }
    Take(waitingList, path);
}

void DownloadManager::DeleteDownload(const std::string& rawPath) {
    const std::string path = Lower(rawPath);
    StopDownload(path);
    if (downloadedFilelist.erase(path)) SaveDownloadedList(path, {});
    if (!Confined(path, downloadedFilelistName)) return;
    std::error_code ec;
    fs::remove(dataPath + path + ".temp", ec);
    fs::remove(dataPath + path, ec);
    if (IsDynamic(path)) {
        UpdateManager::Instance().ForgetUpdatedFile(path);
        fs::remove(PlaceOf(path).folder + path + ".temp", ec);
        fs::remove(BundleUtils::UpdateDataPath() + path, ec);
    }
    if (BundleManager* bundles = Bundles()) bundles->RemoveBundleDependency(path);
}

void DownloadManager::Clear() {
    for (auto& [path, status] : downloadingList) {
        if (status->handler) status->handler->OnDispose();
        Release(std::move(status->request));
    }
    downloadingList.clear();
    waitingList.clear();
    SaveDownloadedList({}, {});
}

void DownloadManager::OnDestroy() {
    ::PlatformPlugin::SkipBackupDir(dataPath);
    Clear();
}

void DownloadManager::Update() {
    const int frame = engine::Time::frameCount();
    std::erase_if(releasing_, [&](auto& entry) {
        if (entry.first >= frame) return false;
        entry.second->Abort();
        entry.second->Dispose();
        return true;
    });
    if (!nextFrame_.empty()) {
        std::vector<std::function<void()>> due;
        std::erase_if(nextFrame_, [&](auto& entry) {
            if (entry.first >= frame) return false;
            due.push_back(std::move(entry.second));
            return true;
        });
        for (auto& job : due) job();
    }
    // A transfer that failed reaches no handler event; its caller still has to hear of it.
    tempList = downloadingList;
    for (auto& [path, status] : tempList) {
        if (!status->request || !status->handler || !status->request->isDone()) continue;
        if (!status->handler->Closed()) status->handler->RequestFailed(status->request->error().empty() ? "request ended" : status->request->error());
    }
    tempList.clear();
}

void DownloadManager::AddToUpdatedFileList(const std::string& path, float progress, const WebDownloadHandler::CallbackError& cbError) {
    if (IsDynamic(path)) {
        if (progress >= 1) UpdateManager::Instance().RecordUpdatedFile(path);
        return;
    }
    downloadedFilelist[path] = progress;
    if (progress >= 1 || Now() - updatedFileSaveTime >= kRecordInterval) SaveDownloadedList(path, cbError);
}

void DownloadManager::SaveDownloadedList(const std::string& path, const WebDownloadHandler::CallbackError& cbError) {
    updatedFileSaveTime = Now();
    // Never initialised: there is no download folder to write to.
    if (dataPath.empty()) return;
    nlohmann::json record = nlohmann::json::object();
    for (const auto& [p, progress] : downloadedFilelist) record[p] = progress;
    std::string error;
    if (hotupdate::WriteFileAtomically(dataPath + downloadedFilelistName, record.dump(), &error)) return;
    Debugger::LogWarning("Save downloaded files failed! " + error);
    if (cbError) cbError(path, DownloadErrorCode::WriteFailed, "Save downloaded files failed!");
}

void DownloadManager::AutoAddDownloadFile() {
    tempList.clear();
    for (auto& entry : waitingList) {
        if (static_cast<int>(downloadingList.size() + tempList.size()) >= downloadingMaxCount) break;
        tempList.push_back(entry);
    }
    const StatusList taken = std::move(tempList);
    tempList.clear();
    for (const auto& [path, status] : taken) {
        const Failure failure = AddDownloadFileSafe(path, status);
        if (failure.code == 0) continue;
        StopDownload(path);
        Take(waitingList, path);
        if (status->cbError) status->cbError(path, failure.code, failure.message);
        break;
    }
}

void DownloadManager::Pause(const std::string& path) {
    Status* found = Find(downloadingList, path);
    if (!found) return;
    Status status = *found;
    StopDownload(path);
    if (IsDynamic(path)) return;
    status->request.reset();
    AddWaitingObject(path, std::move(status));
}

void DownloadManager::OnNetStatusChanged(NetReachability state) {
    Debugger::Log(std::string("OnNetStatusChanged ") + StateName(state));
    if (state == NetReachability::ViaCarrierData) {
        std::vector<std::string> active;
        for (const auto& [path, status] : downloadingList) active.push_back(path);
        for (const auto& path : active) Pause(path);
    } else if (state == NetReachability::ViaLocalArea) {
        StatusList failed;
        for (const auto& [path, status] : downloadingList)
            if (status->request && status->request->isDone() && !status->request->error().empty()) failed.emplace_back(path, status);
        for (const auto& [path, status] : failed) StopDownload(path);
        RunNextFrame([this, failed] {
            for (const auto& [path, status] : failed) {
                const Failure failure = AddDownloadFileSafe(path, status);
                if (failure.code != 0 && status->cbError) status->cbError(path, failure.code, failure.message);
            }
            AutoAddDownloadFile();
        });
    }
}

void DownloadManager::OnFileSizeCallback(const std::string& path, std::int64_t size) {
    Status* status = Find(downloadingList, path);
    if (!status) {
        Debugger::LogWarning("OnFileSizeCallback invalid: " + path);
        return;
    }
    (*status)->size = size;
    if ((*status)->cbSize) (*status)->cbSize(path, size);
}

void DownloadManager::OnProgressCallback(const std::string& path, float progress) {
    Status* found = Find(downloadingList, path);
    if (!found) {
        Debugger::LogWarning("OnProgressCallback invalid: " + path);
        return;
    }
    const Status status = *found;
    Debugger::Log("OnProgressCallback -> AddToUpdatedFileList " + path + ", progress:" + std::to_string(progress));
    AddToUpdatedFileList(path, std::min(progress, kBelowComplete), status->cbError);
    if (status->cbProgress) status->cbProgress(path, progress);
}

void DownloadManager::OnErrorCallback(const std::string& path, int32_t code, const std::string& message) {
    Status* found = Find(downloadingList, path);
    if (!found) {
        Debugger::LogWarning("OnErrorCallback invalid: " + path);
        return;
    }
    const Status status = *found;
    StopDownload(path);
    if (status->cbError) status->cbError(path, code, message);
}

void DownloadManager::OnPauseCallback(const std::string& path) {
    if (!Find(downloadingList, path)) {
        Debugger::LogWarning("OnPauseCallback invalid: " + path);
        return;
    }
    Pause(path);
}

bool DownloadManager::InstallDynamic(const std::string& path, const Status& status) {
    const std::string staged = PlaceOf(path).folder + path;
    const hotupdate::FileListEntry* entry = UpdateManager::Instance().SourceEntry(path);
    std::ifstream in(staged, std::ios::binary);
    const std::string md5 = in ? Utils::MD5Helper::GetMd5Hash(in) : std::string();
    in.close();
    std::error_code ec;
    if (!entry || Lower(md5) != Lower(entry->md5)) {
        Debugger::LogWarning("Downloaded file does not match its MD5: " + path);
        fs::remove(staged, ec);
        if (status->cbError) status->cbError(path, DownloadErrorCode::StartFailed, "Downloaded file does not match its MD5");
        return false;
    }
    std::string error;
    const std::string target = BundleUtils::UpdateDataPath() + path;
    fs::create_directories(fs::path(target).parent_path(), ec);
    fs::rename(staged, target, ec);
    if (ec || !hotupdate::SyncFolders(BundleUtils::UpdateDataPath(), {path}, &error)) {
        Debugger::LogWarning("Moving a downloaded file into the update folder failed: " + path);
        if (status->cbError) status->cbError(path, DownloadErrorCode::WriteFailed, ec ? ec.message() : error);
        return false;
    }
    return true;
}

void DownloadManager::OnCompleteCallback(const std::string& path) {
    Status* found = Find(downloadingList, path);
    if (!found) {
        Debugger::LogWarning("OnCompleteCallback invalid: " + path);
        return;
    }
    const Status status = *found;
    Release(std::move(status->request));
    Take(downloadingList, path);
    if (!IsDynamic(path) || InstallDynamic(path, status)) {
        Debugger::Log("OnCompleteCallback -> AddToUpdatedFileList " + path, true);
        AddToUpdatedFileList(path, 1, status->cbError);
        if (BundleManager* bundles = Bundles()) bundles->AddBundleDependency(path);
        if (status->cbComplete) status->cbComplete(path);
    }
    AutoAddDownloadFile();
    if (downloadingList.empty() && waitingList.empty()) ::PlatformPlugin::SkipBackupDir(dataPath);
}

void DownloadManager::Bind(engine::TypeBuilder<DownloadManager>& b) {
    using M = DownloadManager;
    b.Base<engine::Component>()
        .AsComponent()
        .Method("Init", &M::Init)
        .Property("DownloadingMaxCount", &M::DownloadingMaxCount, &M::SetDownloadingMaxCount)
        .Property("UpdateUri", [](M& m) { return m.UpdateUri(); }, [](M& m, const std::string& uri) { m.SetUpdateUri(uri); })
        .Method("GetSizeByDependency", &M::GetSizeByDependency)
        .Method("Exist", &M::Exist)
        .Method("GetDownloadProgress", &M::GetDownloadProgress)
        .Method("GetDownloadedSize", &M::GetDownloadedSize)
        .Method("StartDownload", &M::StartDownload)
        .Method("StopDownload", &M::StopDownload)
        .Method("DeleteDownload", &M::DeleteDownload)
        .Method("IsDownloading", &M::IsDownloading)
        .Method("IsWaiting", &M::IsWaiting)
        .Method("Clear", &M::Clear);
}

}  // namespace Com::Vossa::Framework::Manager
