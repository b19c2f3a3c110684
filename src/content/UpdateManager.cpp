/*
 * Compares the server's file list with the local one, downloads what differs into a temp folder
 * under size and MD5 checks, then has a finishing job move the files into the data folder and
 * record them. Init comes first, because it fills srcFileList and updatedFilelist, which the
 * comparisons read. CheckUpdate fills updateFilelist, BeginHotUpdate starts one or several
 * routines that drain it, and FinishHotUpdate installs the result. The download and finish
 * routines compare generation_ after a wait, so work begun before a Reset drops out. On-demand
 * downloads share the same record table, which Update writes in batches.
 */
#include "content/UpdateManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "content/BundleUtils.h"
#include "content/ContentSettings.h"
#include "content/EncryptedBundleTrailer.h"
#include "content/HotUpdateFileSink.h"
#include "content/HotUpdateFinish.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameHost.h"
#include "core/MD5Helper.h"
#include "core/Platform.h"
#include "core/PlatformPlugin.h"
#include "core/Presentation.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeBuilder.h"
#include "platform/engine/WebRequest.h"

namespace Com::Vossa::Framework::Manager {

using namespace hotupdate;
using Utils::BundleUtils;
using Utils::FileUtils;
using Utils::Util;
namespace fs = std::filesystem;

namespace {

// Serves as the name appended to updateUri, as the asset name inside the downloaded bundle and as
// the key in the update record, so the three must stay the same text. kFileList is used the same
// way.
constexpr const char* kFileSign = "filesign";
constexpr const char* kFileList = "filelist";
// Counts all tries of one file in the single-routine download: the third failure ends the update.
constexpr int kSingleAttempts = 3;
// Counts only the tries after the first, so a worker requests a file up to four times: retried is
// 0, 1, 2 and 3, and the failure at 3 ends the update.
constexpr int kConcurrentRetries = 3;

// Sums of listed sizes stop at the largest value, because signed overflow is undefined. With a
// five below the maximum and b = 10, a is greater than maximum - 10 and the maximum itself is
// returned. A negative b is added as it is.
std::int64_t AddSaturated(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. "a b c" with " " to "%20" hits at 1, searches on from 4 and gives
// "a%20b%20c". The searched text must not be empty: it would match at every position and the loop
// would not end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// Compares hex digests whose letter case may differ. The sizes are compared first because
// std::equal reads b as far as a reaches. The casts are needed because tolower is undefined for a
// negative char.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The steady clock keeps the duration right when the system time is changed meanwhile.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string OneDecimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// May be null, so a caller has to test it before it starts a routine.
engine::Component* RoutineHost() { return GameHost::Get().RoutineHost(); }

// The md5 the update record gives for a path: element [0] of an entry, the text itself (older
// records), else "".
std::string RecordedMd5(const nlohmann::json& value) {
    // An empty array, or one whose first element is no string, ends at "", which then compares as
    // a file with no recorded digest.
    if (value.is_array() && !value.empty() && value[0].is_string()) return value[0].get<std::string>();
    if (value.is_string()) return value.get<std::string>();
    return {};
}

}  // namespace

// One file's request in flight and where its body goes.
struct UpdateManager::FileFetch {
    std::string path;
    FileListEntry entry;
    std::string url;
    std::shared_ptr<StagedFileSink> sink;
    // Stays null when StartFetch finds the file already verified in the temp folder. The sink is
    // null then too, so Done() must not be called, and ConcludeFetch takes the null request as
    // success.
    std::unique_ptr<engine::WebRequest> request;

    // The request is over and its body written and checked. A small body is settled within
    // moments of its arrival, so a short wait keeps it from costing the worker a frame; a file
    // system that stalls costs the frame less than that.
    bool Done() const { return request->isDone() && sink->Settle(std::chrono::microseconds(500)); }
};

// Creates the object on first use with double-checked locking. The acquire load pairs with the
// release store, so a thread that sees the pointer also sees the finished object, and the lock is
// taken only until the object exists.
UpdateManager& UpdateManager::Instance() {
    static std::atomic<UpdateManager*> instance{nullptr};
    UpdateManager* p = instance.load(std::memory_order_acquire);
    if (!p) {
        std::lock_guard lock(_lock);
        // Another thread may have created the object between the first load and the lock. The
        // mutex already orders this read, so a relaxed load is enough.
        p = instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new UpdateManager();  // lives for the process
            instance.store(p, std::memory_order_release);
        }
    }
    return *p;
}

void UpdateManager::Reset() {
    // A finishing step in progress writes the records to its end; a new start sees what it left.
    if (finishJob_) finishJob_->Wait();
    // The assignment below resets generation_ as well, so the next number is worked out first and
    // put back afterwards. Were it to start again at its initial value, a callback from before the
    // Reset could match and write into the new state.
    const int generation = generation_ + 1;
    for (engine::RoutineHandle* h : {&speedTimer, &checkLoad_, &singleWorker_})
        if (*h) h->Stop();
    // -1 equals no worker index, so no worker is spared. The routines have to be stopped before
    // the assignment, which drops the handles needed to stop them.
    if (overallOp) overallOp->RequireTermination(-1);
    *this = UpdateManager();
    generation_ = generation;
}

void UpdateManager::SetUpdateUri(const std::string& uri) {
    // File names are appended to updateUri directly, so it has to end in a slash: "base/v2"
    // becomes "base/v2/", and an empty text becomes "/".
    updateUri = uri;
    if (updateUri.empty() || updateUri.back() != '/') updateUri += '/';
}

std::string UpdateManager::tempPath() const { return BundleUtils::TempCachePath() + "update/"; }

// StartFetch hands both values to each request it creates, so a change applies to later requests.
// Negative seconds become 0 and a rate below 1 becomes 1.
void UpdateManager::SetStallTimeout(int seconds, long bytesPerSecond) {
    stallSeconds_ = std::max(0, seconds);
    stallBytesPerSecond_ = std::max(1L, bytesPerSecond);
}

float UpdateManager::ConvertToMBSize(std::int64_t bytes) { return ToMiB(bytes); }

// Joins version and build, for example "1.4" and "27" to "1.4.27". When the host throws, the
// engine's version with build 0 stands in, so Init and the recheck key still get a usable text.
std::string UpdateManager::VersionText() {
    try {
        return Utils::Platform::AppVersion() + "." + Utils::Platform::AppBuild();
    } catch (const std::exception& e) {
        Debugger::LogWarning("UpdateManager: the host does not tell the version: {0}", e.what());
        return engine::Application::version() + ".0";
    }
}

// The version is part of the key, so a new app version finds no mark under its key and the recheck
// runs again.
std::string UpdateManager::RecheckPrefKey() { return "recheck_ver" + VersionText(); }

namespace {
// Init and FinishHotUpdate both build their journal here. The folders must be the same in both, or
// Init would not find the journal that an interrupted finish left behind.
FinishJournal Journal(const UpdateManager& m) {
    return FinishJournal(m.tempPath(), BundleUtils::UpdateDataPath(), BundleUtils::TempCachePath() + "update_finish/");
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and check

void UpdateManager::Init(const Callback& callback) {
    const auto started = std::chrono::steady_clock::now();
    Debugger::Log("UpdateManager Init, tempPath:" + tempPath(), true);
    FileUtils::MakeSureDirExist(tempPath());
    // The packaged-file reader of this engine needs no set-up (engine::ReadPackagedFile).

    // A finishing step running now ends first: its journal is not a crash's.
    if (finishJob_) finishJob_->Wait();
    // A finishing step cut short by a crash is completed before anything reads the records.
    if (FinishJournal journal = Journal(*this); journal.Pending()) {
        Debugger::Log("UpdateManager completes an interrupted hot update finish", true);
        // The record is read from disk because the member is loaded only further down. When
        // completing the journal fails, Init logs it and goes on with whatever the data folder
        // holds.
        RecordTable onDisk = ReadRecordTable(BundleUtils::UpdateDataPath() + updatedFilelistName);
        std::string error;
        if (!journal.Apply(onDisk, updatedFilelistName, &error)) Debugger::LogError("UpdateManager finish recovery failed: {0}", error);
    }

    // Has to follow the recovery above, which can change the record file on disk.
    updatedFilelist = ReadRecordTable(BundleUtils::UpdateDataPath() + updatedFilelistName);
    dynUpdatedCacheCount = 0;
    dynUpdatedCacheTime = 0;
    dynFirstUpdatedTime = 0;
    // Cleared first, so a missing local list leaves an empty table. The next comparison then
    // treats every server file as new.
    srcFileList.clear();
    if (auto list = LoadLocalFilelist()) srcFileList = std::move(*list);

    const std::string version = VersionText();
    const std::string cached = Util::GetString("appver", false);
    Debugger::Log("appVer:" + version + ", cachedVer:" + cached, true);
    if (version != cached) Util::SetString("appver", version, false);

    Debugger::Log("load filelist.txt inside game package succeed, total existed file count:{0}, duration:{1}s", true,
                  srcFileList.size(), OneDecimal(Seconds(started)));
    if (callback) callback();
}

// Builds the table of what this device has: the local list, overlaid with the verified files of an
// interrupted download, so a later check does not queue those again. It also fills tmpFilelist as
// a side effect. nullopt is returned only when the list file is missing on a platform other than
// Android and iOS, and tmpFilelist is left as it was in that case.
std::optional<FileTable> UpdateManager::LoadLocalFilelist() {
    const std::string path = BundleUtils::RealPath(kFileList);
    Debugger::Log("LoadLocalFilelist filelist path:" + path);
    const auto platform = engine::Application::platform();
    // On Android and iOS the existence test is skipped and the list is read directly; if that
    // yields nothing, the table starts out empty instead of ending the method.
    if (platform != engine::PlatformKind::Android && platform != engine::PlatformKind::IOS && !FileUtils::FileExists(path)) {
        Debugger::LogWarning("filelist not existed, path:" + path);
        return std::nullopt;
    }
    FileTable list;
    if (auto text = FileUtils::ReadAssetText(kFileList)) list = ParseLocalFileList(*text);

    const std::string tmpPath = tempPath() + tempFilelistName;
    tmpFilelist = ReadFileTable(tmpPath);
    Debugger::Log("tempFLPath:" + tmpPath + ", tmp filelist count:" + std::to_string(tmpFilelist.size()));
    // An entry counts only when its file is in the temp update folder as verified: a file whose
    // size or digest differs (replaced after the record was saved) is fetched again.
    for (auto it = tmpFilelist.begin(); it != tmpFilelist.end();) {
        const std::string file = tempPath() + it->first;
        // The cheap tests come first: an unsafe path is never looked up on disk, and a file of the
        // wrong size is not read through for its digest.
        bool intact = IsSafeRelativePath(it->first) && FileUtils::GetFileSizeBytes(file) == it->second.size;
        if (intact) {
            try {
                std::ifstream in(file, std::ios::binary);
                intact = in && EqualsIgnoreCase(Utils::MD5Helper::GetMd5Hash(in), it->second.md5);
            } catch (const std::exception&) {
                intact = false;
            }
        }
        if (!intact) {
            // erase returns the entry after the removed one, so this branch must not advance the
            // iterator again.
            it = tmpFilelist.erase(it);
            continue;
        }
        // The temp entry wins over the local one. Its digest is that of the newer content, so the
        // comparison with the server finds the file up to date.
        list[it->first] = it->second;
        ++it;
    }
    return list;
}

bool UpdateManager::Exist(const std::string& path) const { return updatedFilelist.find(path) != updatedFilelist.end(); }

// Empties only the table in memory. The record file keeps its old content until the next write.
void UpdateManager::ClearUpdatedList() { updatedFilelist.clear(); }

// Drops the pending, fetched and server tables in memory only; the files in the temp folder and
// the saved temp list stay on disk. It must not run before FinishHotUpdate has taken what it needs
// from these tables.
void UpdateManager::ClearUpdateTemp() {
    updateFilelist.clear();
    updateFileSize = 0;
    tmpFilelist.clear();
    svrFilesignBytes.clear();
    svrFilelistBytes.clear();
    serverList_.clear();
}

// Exceptions derived from std::exception end here, so a failing callback does not unwind through a
// download routine. The callback may itself call Reset or start another update, which is why the
// download loops test their state again after a report.
void UpdateManager::Report(const CallbackIntFloat& callback, int code, float size, float speed) {
    if (!callback) return;
    try {
        callback(code, size, speed);
    } catch (const std::exception& e) {
        // A failing script callback is reported by its host; the update's state is already settled.
        Debugger::LogError("UpdateManager callback failed: {0}", e.what());
    }
}

// The flag alone is not enough: if the load routine ended or was stopped without an answer, the
// flag would stay set and every later check would be refused.
bool UpdateManager::Checking() const { return checking_ && checkLoad_ && !checkLoad_.done(); }

// The flag is cleared before the callback runs, so the callback may start a new check at once.
void UpdateManager::EndCheck(const CallbackIntFloat& callback, int code, float size) {
    checking_ = false;
    Report(callback, code, size, 0);
}

// Answers immediately when hot update is off, an update or check is running, or files are already
// pending. Otherwise it loads the server's filesign, and OnServerFileSign decides whether the list
// is needed too. On success the callback's code is the number of files to fetch and its size is
// their sum in MiB, so 0 means nothing to do.
void UpdateManager::CheckUpdate(const CallbackIntFloat& callback) {
    // The answer 0 looks like "up to date"; in the editor say once why it is not asked.
    static bool editorNoticeLogged = false;
    if (!BundleUtils::isHotUpdate() && engine::Application::isEditor() && !editorNoticeLogged) {
        editorNoticeLogged = true;
        Debugger::Log("UpdateManager CheckUpdate: hot update is off in editor mode and the check answers 0; "
                      "set \"forceUpdate\": true in the fields of GameManager in scene.json to check in editor mode",
                      true);
    }
    if (!BundleUtils::isHotUpdate() || isUpdating) {
        Report(callback, 0, 0, 0);
        return;
    }
    if (Checking()) {
        Debugger::LogWarning("UpdateManager CheckUpdate refused: a check is running");
        Report(callback, HotUpdateCode::CheckFailed, 0, 0);
        return;
    }
    // The result of an earlier check is given again without a request. After a failed download
    // this is the number of files still left to fetch.
    if (!updateFilelist.empty()) {
        Report(callback, static_cast<int>(updateFilelist.size()), ToMiB(updateFileSize), 0);
        return;
    }
    checking_ = true;
    Debugger::Log("UpdateManager svrFilesignUrl: " + updateUri + kFileSign, true);
    // The number is captured with the callback, so a reply that arrives after a Reset is dropped
    // instead of filling the new state.
    const int generation = generation_;
    WWWLoadBytes(updateUri + kFileSign, 10, [this, callback, generation](std::optional<std::vector<std::uint8_t>> bytes) {
        if (generation == generation_) OnServerFileSign(callback, bytes);
    });
}

// The sign stands for the whole file list: when the local and the server text are equal, the list
// is not downloaded. A local sign that cannot be read counts as different.
void UpdateManager::OnServerFileSign(const CallbackIntFloat& callback, const std::optional<std::vector<std::uint8_t>>& bytes) {
    std::optional<std::string> serverSign =
        ReadServerText(bytes, kFileSign, "UpdateManager filesign bytes is null", "filesign non exist!",
                       "UpdateManager filesign bytes error!  len:", "UpdateManager svrFilesign null", &svrFilesignBytes);
    if (!serverSign) return EndCheck(callback, HotUpdateCode::CheckFailed, 0);

    const std::optional<std::string> localSign = FileUtils::ReadAssetText(kFileSign);
    if (localSign && *localSign == *serverSign) {
        Debugger::Log("UpdateManager filesign equal!", true);
        // Cleared by hand because neither branch below goes through EndCheck.
        checking_ = false;
        // 0 is also the default, so it means that no recheck under this app version has come out
        // complete yet. The recheck compares local data only and needs no further request.
        if (Util::GetInt(RecheckPrefKey(), false, 0) == 0) {
            RecheckAllAssetsStats(callback);
        } else {
            Report(callback, 0, 0, 0);
        }
        return;
    }

    Debugger::Log("UpdateManager svrFilelistUrl: " + updateUri + kFileList, true);
    // checking_ stays set over both loads, so a second CheckUpdate is refused until the list has
    // been handled.
    const int generation = generation_;
    WWWLoadBytes(updateUri + kFileList, 10, [this, callback, generation](std::optional<std::vector<std::uint8_t>> listBytes) {
        if (generation == generation_) OnServerFileList(callback, listBytes);
    });
}

void UpdateManager::OnServerFileList(const CallbackIntFloat& callback, const std::optional<std::vector<std::uint8_t>>& bytes) {
    std::optional<std::string> serverList =
        ReadServerText(bytes, kFileList, "UpdateManager filelist bytes is null", "filelist non exist!",
                       "UpdateManager filelist bytes error!  len:", "UpdateManager svrFilelistStr null", &svrFilelistBytes);
    if (!serverList) return EndCheck(callback, HotUpdateCode::CheckFailed, 0);

    // Every path of the list becomes a file under the data folder: one unsafe path or malformed
    // entry refuses the whole list.
    std::string why;
    std::optional<OrderedFileTable> server = ParseServerFileList(*serverList, &why);
    if (!server) {
        Debugger::LogError("UpdateManager filelist refused: {0}", why);
        // ReadServerText has already stored the bytes. FinishHotUpdate installs them whenever they
        // are not empty, so the bytes of a refused list have to go.
        svrFilelistBytes.clear();
        return EndCheck(callback, HotUpdateCode::CheckFailed, 0);
    }

    updateFilelist.clear();
    updateFileSize = 0;
    serverList_.clear();
    // Keeps the full list, including files that are not queued, because FinishHotUpdate makes it
    // the new srcFileList.
    for (const auto& [path, entry] : *server) serverList_.emplace(path, entry);
    for (const auto& [path, entry] : *server) {
        auto src = srcFileList.find(path);
        bool queue;
        if (src == srcFileList.end()) {
            // A new file is queued unless its flag is 1, which marks content loaded on demand; the
            // same holds for a changed file below.
            queue = entry.Flag() != 1;
        } else if (src->second.md5 != entry.md5) {
            queue = entry.Flag() != 1;
        } else {
            // Equal content is queued only when both sides carry a flag and the flags differ. A
            // file going from flag 1 to 0 is fetched although its digest is unchanged; with a flag
            // missing on either side it is left alone.
            queue = src->second.flag && entry.flag && *src->second.flag != *entry.flag;
        }
        if (!queue) continue;
        updateFilelist.set(path, entry);
        updateFileSize = AddSaturated(updateFileSize, entry.size);
    }
    if (updateFilelist.empty()) {
        // A download cut short after its last file left everything in the temp update folder:
        // nothing is left to fetch, but those files still have to be installed, so they count
        // (BeginHotUpdate takes them as fetched).
        for (const auto& [path, entry] : *server) {
            auto carried = tmpFilelist.find(path);
            // Temp files whose digest no longer matches the server's list belong to an older
            // update and are not counted.
            if (carried == tmpFilelist.end() || carried->second.md5 != entry.md5) continue;
            updateFilelist.set(path, entry);
            updateFileSize = AddSaturated(updateFileSize, entry.size);
        }
    }
    Debugger::Log("UpdateManager updateFilelist.Count:" + std::to_string(updateFilelist.size()), true);
    EndCheck(callback, static_cast<int>(updateFilelist.size()), ToMiB(updateFileSize));
}

// Runs one request as a routine and calls back once with the bytes, or with nullopt on failure.
// Without a host the callback runs before this method returns, so callers must have set their
// state beforehand.
void UpdateManager::WWWLoadBytes(const std::string& url, int timeout,
                                 std::function<void(std::optional<std::vector<std::uint8_t>>)> callback) {
    engine::Component* host = RoutineHost();
    if (!host) {
        Debugger::LogError("UpdateManager: no game manager to run on; {0} is not fetched", url);
        callback(std::nullopt);
        return;
    }
    // The lambda captures nothing and takes its data as parameters. A coroutine copies its
    // parameters into its frame, while captures would live in the lambda object, which is gone
    // after the first suspension.
    checkLoad_ = host->StartRoutine([](std::string url, int timeout,
                                       std::function<void(std::optional<std::vector<std::uint8_t>>)> callback) -> engine::Routine {
        Presentation::Get().ShowLoading(0);
        auto request = engine::WebRequest::Get(url);
        request->set_timeout(timeout);
        request->SendWebRequest();
        engine::WebRequest* r = request.get();
        co_await engine::WaitUntil{[r] { return r->isDone(); }};
        Presentation::Get().HideLoading();
        const bool web = url.starts_with("http");
        // Only the log level differs: a failed web address, http or https, is a warning, and any
        // other source is an error.
        auto warn = [&](std::string_view format, const std::string& a, const std::string& b) {
            if (web) {
                Debugger::LogWarning(format, a, b);
            } else {
                Debugger::LogError(format, a, b);
            }
        };
        std::optional<std::vector<std::uint8_t>> bytes;
        auto* body = dynamic_cast<engine::DownloadHandlerBuffer*>(r->downloadHandler());
        // The tests run from transport to content. A 404 with a body is reported with its status,
        // and a 404 without one as null bytes; either way the callback gets nullopt.
        if (!r->error().empty()) {
            warn("WWWLoadBytesAsync file:{0}  error:{1}", url, r->error());
        } else if (!body || body->data().empty()) {
            warn("WWWLoadBytesAsync file:{0}  bytes null", url, "");
        } else if (r->responseCode() >= 300) {
            warn("WWWLoadBytesAsync file:{0}  http responseCode:{1}", url, std::to_string(r->responseCode()));
        } else {
            // Copied, because the buffer belongs to the request, which is released before the
            // callback runs.
            bytes = body->data();
        }
        request.reset();  // released before the callback, which may start the next request
        callback(std::move(bytes));
    }(url, timeout, std::move(callback)));
}

// Unpacks a downloaded bundle and returns the text asset of the given name, or nullopt when any
// step fails. The raw bytes go to keep once the signature test has passed, since FinishHotUpdate
// installs the bundle itself and not its text. A nullopt result therefore does not mean that keep
// is empty.
std::optional<std::string> UpdateManager::ReadServerText(const std::optional<std::vector<std::uint8_t>>& bytes, const char* name,
                                                         const char* nullText, const char* nonExistText, const char* errorText,
                                                         const char* emptyText, std::vector<std::uint8_t>* keep) {
    if (!bytes) {
        Debugger::Log(nullText, true);
        return std::nullopt;
    }
    // An error page or anything else that is no bundle counts as missing.
    if (!engine::bundle::HasMagic(*bytes, 5)) {
        Debugger::Log(nonExistText);
        return std::nullopt;
    }
    *keep = *bytes;
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(*bytes, &why);
    if (!bundle) {
        Debugger::Log(std::string(errorText) + std::to_string(bytes->size()), true);
        return std::nullopt;
    }
    std::string text;
    // The text is copied out before Unload(true), which destroys the bundle's assets along with
    // it.
    if (auto* asset = bundle->LoadAsset<engine::TextAsset>(name)) text = asset->text();
    bundle->Unload(true);
    if (text.empty()) {
        Debugger::Log(emptyText, true);
        return std::nullopt;
    }
    return text;
}

// Checks whether the files in srcFileList are really recorded as present, by digest, in the
// package list or the update record. What neither covers goes to updateFilelist, so BeginHotUpdate
// can fetch it like the result of a normal check. No file content is read; only the tables are
// compared.
void UpdateManager::RecheckAllAssetsStats(const CallbackIntFloat& callback) {
    const auto started = std::chrono::steady_clock::now();
    Debugger::Log("RECHECK START", true);
    RecordTable merged;
    if (auto text = FileUtils::ReadAssetTextInPack(kFileList))
        for (auto& [path, entry] : ParseLocalFileList(*text)) merged[path] = entry.ToJson();
    // The update record is laid over the package list, since an updated file takes precedence. An
    // array replaces the whole entry; an older plain text replaces only the digest, so ["aa", ...]
    // with the record "bb" becomes ["bb", ...].
    for (const auto& [path, value] : updatedFilelist) {
        auto it = merged.find(path);
        if (it == merged.end()) {
            merged[path] = value;
        } else if (value.is_array()) {
            it->second = value;
        } else if (value.is_string() && it->second.is_array() && !it->second.empty()) {
            it->second[0] = value;
        }
    }
    Debugger::Log("succed merge apk filelist and updatedfilelist:", true);

    updateFilelist.clear();
    updateFileSize = 0;
    for (const auto& [path, entry] : srcFileList) {
        auto it = merged.find(path);
        bool present = false;
        if (it != merged.end()) {
            const nlohmann::json& v = it->second;
            if (v.is_array()) {
                present = !v.empty() && v[0].is_string() && v[0].get<std::string>() == entry.md5;
            } else if (v.is_string()) {
                present = v.get<std::string>() == entry.md5;
            } else {
                // A value that is neither array nor text holds no digest to compare, so the file
                // counts as present.
                present = true;
            }
        }
        // Files with flag 1 may be absent, because they are loaded on demand.
        if (present || entry.Flag() == 1) continue;
        updateFilelist.set(path, entry);
        updateFileSize = AddSaturated(updateFileSize, entry.size);
    }
    Debugger::Log("Recheck updateFilelist.Count:" + std::to_string(updateFilelist.size()), true);
    Debugger::Log("Recheck duraion:{0}s", true, OneDecimal(Seconds(started)));
    if (updateFilelist.empty()) {
        // The mark is set only when nothing is missing. Otherwise the recheck is repeated by later
        // checks until the missing files have been installed.
        Util::SetInt(RecheckPrefKey(), 1, false);
    } else {
        // Tells FinishHotUpdate that these files come from a recheck: the server's sign and list
        // are not installed, and the recheck key is handed to the finishing job.
        recheckStarted = true;
    }
    Report(callback, static_cast<int>(updateFilelist.size()), ToMiB(updateFileSize), 0);
}

// ---------------------------------------------------------------------------------------------
// Download

void UpdateManager::ConcurrentDownloadOperation::RequireTermination(int keep) {
    // keep is the index of the worker that makes the call. It has to be spared, because it would
    // otherwise stop the routine it is running in.
    for (int k = 0; k < static_cast<int>(workers.size()); ++k)
        if (k != keep) workers[static_cast<size_t>(k)].Stop();
    // All three lists are emptied, so a worker that goes on afterwards must use its own copies of
    // path and entry and not index into them.
    workers.clear();
    downloadCheckMap.clear();
    entries.clear();
}

// Starts the download of updateFilelist and returns; progress and the final code reach the
// callback later. A failed update leaves the unfetched files in updateFilelist, so calling this
// again resumes with them.
void UpdateManager::BeginHotUpdate(const CallbackIntFloat& callback) {
    if (isUpdating) {
        // The running update keeps its callback and its workers; this caller hears its one answer.
        Debugger::LogWarning("UpdateManager BeginHotUpdate refused: a hot update is running");
        Report(callback, HotUpdateCode::AlreadyRunning, ToMiB(0), 0);
        return;
    }
    lastRecordedFileSize = 0;
    lastRecordedFileCount = 0;
    progressFunc = callback;
    isUpdating = true;
    if (!BundleUtils::isHotUpdate()) {
        EndCallback(HotUpdateCode::Finished, 0);
        return;
    }
    if (updateFilelist.empty()) {
        // Nothing to fetch: nothing to move or record either.
        Debugger::Log("UpdateManager BeginHotUpdate: nothing to download", true);
        // Nothing was started, so this does not go through EndCallback. The temp tables are
        // therefore kept, unlike after a completed update.
        isUpdating = false;
        Report(progressFunc, HotUpdateCode::Finished, ToMiB(updateFileSize), speedMBps);
        return;
    }
    engine::Component* host = RoutineHost();
    if (!host) {
        Debugger::LogError("UpdateManager BeginHotUpdate: no game manager to run on");
        EndCallback(HotUpdateCode::FileFailed, 0);
        return;
    }
    std::error_code ec;
    // Partial files of an earlier run are removed before the new staging worker exists. An error
    // is ignored here; later write failures are reported file by file.
    fs::remove_all(BundleUtils::TempCachePath() + "update_staging/", ec);
    staging_ = std::make_shared<StagingWorker>();
    if (GameHost::Get().UseConcurrentHotUpdate()) {
        Debugger::Log("HotUpdate Start using concurrent download, coroutine number: " +
                          std::to_string(ConcurrentDownloadOperation::CONCURRENT_WORKER_NUMBER),
                      true);
        auto op = std::make_shared<ConcurrentDownloadOperation>();
        op->totalFileCount = static_cast<int>(updateFilelist.size());
        op->operationStartTime = engine::Time::realtimeSinceStartup();
        // The two lists belong together by index: entries[i] describes downloadCheckMap[i]. They
        // have to be filled in the same order.
        for (const auto& [path, entry] : updateFilelist) {
            op->downloadCheckMap.emplace_back(path, FileUpdateState::WaitingToDownload);
            op->entries.push_back(entry);
        }
        Debugger::Log("UpdateManager HotUpdate Count: " + std::to_string(op->totalFileCount), true);
        // Must be set before the routines start. The speed routine and the workers look at
        // overallOp right at their beginning and would leave if it were empty or another
        // operation.
        overallOp = op;
        speedTimer = host->StartRoutine(SpeedRoutine(true));
        for (int k = 0; k < ConcurrentDownloadOperation::CONCURRENT_WORKER_NUMBER; ++k)
            op->workers.push_back(host->StartRoutine(HotUpdateConcurrent(k, op)));
    } else {
        Debugger::Log("HotUpdate Start using single coroutine download", true);
        speedTimer = host->StartRoutine(SpeedRoutine(false));
        singleWorker_ = host->StartRoutine(HotUpdate());
    }
}

// The common end of an update. All state is settled before the callback, so the callback may call
// BeginHotUpdate again straight away.
void UpdateManager::EndCallback(int code, std::int64_t bytes) {
    isUpdating = false;
    if (speedTimer) speedTimer.Stop();
    speedTimer = {};
    overallOp.reset();
    staging_.reset();
    // Only a finished update drops the pending and fetched tables. After a failure they are what
    // lets the next attempt skip the files already fetched.
    if (code == HotUpdateCode::Finished) ClearUpdateTemp();
    // Copied, because the callback may start a new update or call Reset, either of which replaces
    // progressFunc while it is still running.
    CallbackIntFloat callback = progressFunc;
    Report(callback, code, ToMiB(bytes), speedMBps);
}

// Gives a percentage from 0 to 100. The 128-bit type is needed because a saturated byte count
// times 100 does not fit 64 bits. 50 of 200 gives 25, while 300 of 200 gives 150 and is cut to
// 100. A total of 0 gives 0 and avoids the division.
int UpdateManager::Progress(std::int64_t completed) const {
    if (updateFileSize <= 0) return 0;
    __extension__ using Wide = __int128;
    const Wide percent = static_cast<Wide>(std::max<std::int64_t>(completed, 0)) * 100 / updateFileSize;
    return static_cast<int>(std::min<Wide>(percent, 100));
}

// One partial file per slot, so slot 2 writes "update_staging/2.part". Workers pass their own
// index and the single routine passes 0, which keeps downloads running at the same time apart.
std::string UpdateManager::StagingPath(int slot) const {
    return BundleUtils::TempCachePath() + "update_staging/" + std::to_string(slot) + ".part";
}

// Prepares and sends the request for one file, or returns a fetch without a request when the temp
// folder already holds it with the listed size. Two fetches in flight must not use the same slot,
// since the slot names the partial file.
std::unique_ptr<UpdateManager::FileFetch> UpdateManager::StartFetch(const std::string& path, const FileListEntry& entry, int slot) {
    auto fetch = std::make_unique<FileFetch>();
    fetch->path = path;
    fetch->entry = entry;
    // Only spaces are escaped; other characters of the path go into the address unchanged.
    fetch->url = updateUri + Replace(path, " ", "%20");
    // Already in the temp update folder as verified (carried over a restart): nothing to fetch.
    if (auto carried = tmpFilelist.find(path); carried != tmpFilelist.end() && carried->second == entry &&
                                               FileUtils::GetFileSizeBytes(tempPath() + path) == entry.size)
        return fetch;
    fetch->request = engine::WebRequest::Get(fetch->url);
    // The body is written to the slot's partial file, and the target in the temp folder is handed
    // over together with the listed digest and size. ConcludeFetch later asks the sink how that
    // ended.
    fetch->sink = std::make_shared<StagedFileSink>(staging_, StagingPath(slot), tempPath() + path, entry.md5, entry.size, fetch->request.get());
    fetch->request->SetLowSpeedTimeout(stallSeconds_, stallBytesPerSecond_);
    // The sink has to be attached before the request is sent, or the body would not go to the
    // partial file.
    fetch->request->set_downloadHandler(fetch->sink);
    fetch->request->SendWebRequest();
    return fetch;
}

// Turns a completed fetch into an outcome and, on success, moves the path from updateFilelist to
// tmpFilelist. The order of the tests decides which cause is reported. Branches that set only the
// error text leave the outcome that the callers answer with a retry; Status and WriteFailed end
// the update.
UpdateManager::FileAttempt UpdateManager::ConcludeFetch(FileFetch& f) {
    FileAttempt attempt;
    if (!f.request) {
        attempt.outcome = FetchOutcome::Done;
        // StartFetch found the file in tmpFilelist already, so it only has to leave the pending
        // list.
        updateFilelist.erase(f.path);
        return attempt;
    }
    const engine::WebRequest& r = *f.request;
    attempt.status = r.responseCode();
    // Tested first, so a local write failure is reported as such and is not repeated as if it were
    // a network error.
    if (f.sink->writeFailed()) {
        attempt.outcome = FetchOutcome::WriteFailed;
        attempt.error = f.sink->writeError();
    } else if (!r.error().empty()) {
        attempt.error = r.error();
    } else if (f.sink->received() == 0 && f.entry.size > 0) {
        // An empty body is an error only when the list gives a size above 0; a file listed with 0
        // bytes may pass.
        attempt.error = "bytes null";
    } else if (r.responseCode() >= 300) {
        // Tested before the digest, so an error page is reported by its status and not as a
        // mismatch that would be retried.
        attempt.outcome = FetchOutcome::Status;
    } else if (!EqualsIgnoreCase(f.sink->md5(), f.entry.md5)) {
        attempt.error = "md5 mismatch: received " + f.sink->md5() + ", listed " + f.entry.md5;
    } else if (f.sink->received() != f.entry.size) {
        // The finishing step moves only files of the listed size: one of another size never installs.
        attempt.error = "size mismatch: received " + std::to_string(f.sink->received()) + " bytes, listed " + std::to_string(f.entry.size);
    } else if (!f.sink->committed()) {
        // The content was right but did not reach its place in the temp folder, so this too counts
        // as a write failure.
        attempt.outcome = FetchOutcome::WriteFailed;
        attempt.error = f.sink->commitError();
    } else {
        attempt.outcome = FetchOutcome::Done;
        // Both tables change together. SaveTempFilelist writes this one, and after a restart
        // LoadLocalFilelist uses it to skip the file.
        tmpFilelist[f.path] = f.entry;
        updateFilelist.erase(f.path);
    }
    return attempt;
}

engine::Routine UpdateManager::HotUpdate() {
    const int generation = generation_;
    completedSize = 0;
    // A copy, because ConcludeFetch erases from updateFilelist while this loop runs.
    const std::vector<OrderedFileTable::Item> files(updateFilelist.begin(), updateFilelist.end());
    Debugger::Log("UpdateManager HotUpdate count: " + std::to_string(files.size()), true);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [path, entry] = files[i];
        for (int failures = 0;;) {
            auto fetch = StartFetch(path, entry, 0);
            if (fetch->request) co_await engine::WaitUntil{[f = fetch.get()] { return f->Done(); }};
            // A Reset may have happened during the wait. ConcludeFetch would then change the
            // tables of the new state, so this test must come before it.
            if (generation != generation_) co_return;
            const FileAttempt attempt = ConcludeFetch(*fetch);
            const std::string url = fetch->url;
            // Released before a retry, which uses the same staging slot 0 again.
            fetch.reset();
            if (attempt.outcome == FetchOutcome::Done) break;
            if (attempt.outcome == FetchOutcome::Status) {
                Debugger::LogWarning("update file:{0} responseCode:{1}", path, attempt.status);
                SaveTempFilelist();
                // A status of 300 or more ends the update without a retry. The temp list is saved
                // first, so the files fetched so far survive a restart; the other failure exits do
                // the same.
                co_return EndCallback(HotUpdateCode::FileStatus, 0);
            }
            if (attempt.outcome == FetchOutcome::WriteFailed) {
                Debugger::LogWarning("update file:{0}  write failed:{1}", path, attempt.error);
                SaveTempFilelist();
                co_return EndCallback(HotUpdateCode::WriteFailed, 0);
            }
            Debugger::LogWarning("update file:{0}  error:{1}  url:{2}", path, attempt.error, url);
            if (++failures >= kSingleAttempts) {
                SaveTempFilelist();
                co_return EndCallback(HotUpdateCode::FileFailed, 0);
            }
        }
        if (i > 0) {
            completedSize = AddSaturated(completedSize, entry.size);
            const int count = static_cast<int>(i);
            // The list is written only after more than localRecordThreshold further files, which
            // avoids a disk write per file. After a crash at most the files since the last write
            // are fetched again.
            if (count - lastRecordedFileCount > localRecordThreshold) {
                Debugger::LogWarning("Writing to local temp list, current file count: " + std::to_string(count));
                lastRecordedFileCount = count;
                SaveTempFilelist();
            }
            Report(progressFunc, Progress(completedSize), ToMiB(completedSize), speedMBps);
            // The callback above may have called Reset or ended the update.
            if (generation != generation_ || !isUpdating) co_return;
        }
    }
    Debugger::Log("UpdateManager HotUpdate download finished!", true);
    co_await FinishHotUpdate();
}

engine::Routine UpdateManager::HotUpdateConcurrent(int worker, std::shared_ptr<ConcurrentDownloadOperation> op) {
    // Workers share op without a lock: they are routines of one host and give way to each other
    // only at co_await. Between two waits a worker can read and change the tables undisturbed, but
    // after a wait it has to check that the operation is still the current one.
    const int generation = generation_;
    std::optional<size_t> retry;
    int retried = 0;
    for (;;) {
        // The update ended, or another worker finished or is finishing it, while this one was not looking.
        if (generation != generation_ || overallOp != op || finishJob_) co_return;
        // A worker comes back here after each file, so the one that brings the count to the total
        // sees it and does the finishing. With three files and three workers, that is whichever
        // completes last.
        if (op->currentDownloadedCount >= op->totalFileCount) {
            const double consumed = engine::Time::realtimeSinceStartup() - op->operationStartTime;
            Debugger::Log("UpdateManager HotUpdate download finished! at coroutine: " + std::to_string(worker), true);
            Debugger::Log("Time Consumed: {0}", true, consumed);
            Debugger::Log("Average Speed: {0}", true, consumed > 0 ? ToMiB(op->downloadedSize) / consumed : 0.0);
            op->RequireTermination(worker);
            co_await FinishHotUpdate();
            co_return;
        }
        size_t index;
        // A file being retried keeps the state Downloading, so no other worker picks it up between
        // the attempts.
        if (retry) {
            index = *retry;
            ++retried;
        } else {
            auto it = std::find_if(op->downloadCheckMap.begin(), op->downloadCheckMap.end(),
                                   [](const auto& e) { return e.second == FileUpdateState::WaitingToDownload; });
            // No file is waiting any more. Those still in flight belong to other workers, and the
            // last of these finishes the update.
            if (it == op->downloadCheckMap.end()) co_return;
            it->second = FileUpdateState::Downloading;
            index = static_cast<size_t>(it - op->downloadCheckMap.begin());
            retried = 0;
        }
        // Copies, because RequireTermination empties both lists while this worker still needs the
        // path for its log line.
        const std::string path = op->downloadCheckMap[index].first;
        const FileListEntry entry = op->entries[index];

        auto fetch = StartFetch(path, entry, worker);
        if (fetch->request) co_await engine::WaitUntil{[f = fetch.get()] { return f->Done(); }};
        if (generation != generation_ || overallOp != op) co_return;
        const FileAttempt attempt = ConcludeFetch(*fetch);
        const std::string url = fetch->url;
        fetch.reset();

        switch (attempt.outcome) {
            case FetchOutcome::Failed:
                // retried rises only when a repeat begins, so the first failure sees 0 and the
                // fourth sees 3, which ends the whole update and not just this worker.
                if (retried >= kConcurrentRetries) {
                    op->RequireTermination(worker);
                    Debugger::LogWarning("coroutine:{0}  update file:{1}  error:{2}  url:{3}", worker, path, attempt.error, url);
                    SaveTempFilelist();
                    co_return EndCallback(HotUpdateCode::FileFailed, 0);
                }
                retry = index;
                continue;
            case FetchOutcome::Status:
                op->RequireTermination(worker);
                Debugger::LogWarning("coroutine:{0}  update file:{1} responseCode:{2}", worker, path, attempt.status);
                SaveTempFilelist();
                co_return EndCallback(HotUpdateCode::FileStatus, 0);
            case FetchOutcome::WriteFailed:
                op->RequireTermination(worker);
                Debugger::LogWarning("coroutine:{0}  update file:{1}  write failed:{2}", worker, path, attempt.error);
                SaveTempFilelist();
                co_return EndCallback(HotUpdateCode::WriteFailed, 0);
            case FetchOutcome::Done:
                break;
        }
        if (op->currentDownloadedCount > 0) {
            op->downloadedSize = AddSaturated(op->downloadedSize, entry.size);
            // Only worker 0 reports and saves, but with the bytes and counts of all workers, so
            // the callback is not called by each of them.
            if (worker == 0) {
                Report(progressFunc, Progress(op->downloadedSize), ToMiB(op->downloadedSize), speedMBps);
                if (generation != generation_ || overallOp != op) co_return;
                if (op->currentDownloadedCount - lastRecordedFileCount > localRecordThreshold) {
                    Debugger::LogWarning("Writing to local temp list, current file count: " + std::to_string(op->currentDownloadedCount));
                    lastRecordedFileCount = op->currentDownloadedCount;
                    SaveTempFilelist();
                }
            }
        }
        op->downloadCheckMap[index].second = FileUpdateState::Downloaded;
        ++op->currentDownloadedCount;
        retry.reset();
        retried = 0;
    }
}

// Samples the completed bytes at a fixed interval and leaves the rate in speedMBps, which the
// progress reports pass on. It ends when all bytes are counted, the operation is gone or a Reset
// took place.
engine::Routine UpdateManager::SpeedRoutine(bool concurrent) {
    const int generation = generation_;
    if (concurrent && !overallOp) {
        speedMBps = 0;
        co_return;
    }
    auto completed = [&]() -> std::int64_t {
        // Once the operation is gone this returns the full size, which ends the loop below.
        if (concurrent) return overallOp ? overallOp->downloadedSize : updateFileSize;
        return completedSize;
    };
    while (completed() < updateFileSize) {
        // Waits in real time, so a changed or paused game time scale does not distort the rate.
        co_await engine::WaitForSecondsRealtime{speedUpdateIntervalSec};
        if (generation != generation_) co_return;
        if (concurrent && !overallOp) {
            speedMBps = 0;
            co_return;
        }
        const std::int64_t now = completed();
        // If the interval were 2 seconds, 3145728 new bytes would give 1572864 bytes per second
        // and so 1.5. The result never drops below 0.01, so a stalled download shows 0.01 and not
        // 0.
        const double bytesPerSecond = std::floor(static_cast<double>(now - lastRecordedFileSize) / speedUpdateIntervalSec);
        lastRecordedFileSize = now;
        speedMBps = static_cast<float>(std::max(bytesPerSecond / 1048576.0, 0.01));
    }
}

void UpdateManager::SaveTempFilelist() {
    // An empty table leaves an existing file on disk as it is. A failed write is only logged: the
    // cost is that files are fetched again after a restart.
    if (tmpFilelist.empty()) return;
    std::string error;
    if (!WriteFileAtomically(tempPath() + tempFilelistName, ToJsonText(tmpFilelist), &error))
        Debugger::LogWarning("UpdateManager cannot write the temp file list: {0}", error);
}

void UpdateManager::TakeInFinish(const FinishJob& job) {
    // Cleared first, which lets CheckRecordUpdatedToFile write again. This can drop the manager's
    // reference to the job, so the caller must hold its own while this method uses it.
    finishJob_.reset();
    if (!job.succeeded()) return;
    // What the worker recorded joins what on-demand downloads recorded meanwhile; the next tick
    // writes those.
    for (const auto& [path, entry] : job.moved()) updatedFilelist[path] = entry.ToJson();
    // The sign and the list are not among the moved files, so their entries are taken from the
    // job's record.
    for (const char* own : {kFileSign, kFileList})
        if (auto it = job.record().find(own); it != job.record().end()) updatedFilelist[own] = it->second;
}

engine::Routine UpdateManager::FinishHotUpdate() {
    const int generation = generation_;
    FinishJob::Input input;
    // The job gets copies of the tables, so on-demand downloads can go on changing updatedFilelist
    // while it runs.
    input.temp = tmpFilelist;
    input.tempRecordFileName = tempFilelistName;
    // The server's sign and list are installed only after a real check that fetched both. If the
    // sign were installed after a recheck, nothing new would be gained, since it was equal
    // already.
    input.installServerFiles = !recheckStarted && !svrFilesignBytes.empty() && !svrFilelistBytes.empty();
    if (recheckStarted) input.recheckPrefKey = RecheckPrefKey();
    input.sign = svrFilesignBytes;
    input.list = svrFilelistBytes;
    input.record = updatedFilelist;
    input.recordFileName = updatedFilelistName;
    input.stagingFolder = BundleUtils::TempCachePath() + "update_staging/";
    // Read before input is moved into the job, because it is needed again after the wait.
    const bool installServerFiles = input.installServerFiles;
    // Kept by this routine too, so the worker outlives a Reset that forgets the member.
    const std::shared_ptr<FinishJob> job = std::make_shared<FinishJob>(Journal(*this), std::move(input));
    finishJob_ = job;
    // A routine stopped while the worker runs still takes in what the worker recorded.
    struct TakeInOnExit {
        UpdateManager& m;
        FinishJob* job;
        ~TakeInOnExit() {
            // The pointers differ once TakeInFinish has run or a Reset has cleared the member;
            // there is nothing left to do then. Otherwise the routine was stopped early, and this
            // blocks until the job is over. The object is declared after job, so it is destroyed
            // first and its plain pointer is still valid.
            if (m.finishJob_.get() != job) return;
            job->Wait();
            m.TakeInFinish(*job);
        }
    } takeIn{*this, job.get()};
    job->Start();
    co_await engine::WaitUntil{[j = job.get()] { return j->IsDone(); }};
    // After a Reset the tables belong to a new state and must not be touched.
    if (generation != generation_) co_return;
    TakeInFinish(*job);

    if (!job->warning().empty()) Debugger::LogWarning("UpdateManager HotUpdate finish: {0}", job->warning());
    if (!job->missing().empty()) {
        // Reported as installed they would never be fetched again: back to the pending list.
        for (const auto& [path, entry] : job->missing()) {
            Debugger::LogWarning("UpdateManager HotUpdate: {0} is not in the temp update folder as verified; it is fetched again", path);
            tmpFilelist.erase(path);
            updateFilelist.set(path, entry);
        }
        co_return EndCallback(HotUpdateCode::FinishFailed, updateFileSize);
    }
    if (!job->succeeded()) {
        Debugger::LogError("UpdateManager HotUpdate finish failed: {0}", job->error());
        co_return EndCallback(HotUpdateCode::FinishFailed, updateFileSize);
    }
    // Later checks compare with what is installed now, as the next start would.
    if (installServerFiles) srcFileList = std::move(serverList_);
    // Runs after the list was replaced. Following a recheck, where it is not replaced, this is
    // what brings the moved files into srcFileList.
    for (const auto& [path, entry] : job->moved()) srcFileList[path] = entry;
    recheckStarted = false;
    ::PlatformPlugin::SkipBackupDir(BundleUtils::UpdateDataPath());
    Debugger::Log("UpdateManager HotUpdate finished!", true);
    EndCallback(HotUpdateCode::Finished, updateFileSize);
}

void UpdateManager::TestDownload(const std::string& url) {
    engine::Component* host = RoutineHost();
    if (!host) return;
    host->StartRoutine([](std::string target) -> engine::Routine {
        // The lambda takes the address as a parameter, so the coroutine frame owns it during the
        // wait.
        auto request = engine::WebRequest::Get(Replace(target, " ", "%20"));
        request->SendWebRequest();
        engine::WebRequest* r = request.get();
        co_await engine::WaitUntil{[r] { return r->isDone(); }};
        auto* body = dynamic_cast<engine::DownloadHandlerBuffer*>(r->downloadHandler());
        if (!r->error().empty() || !body || body->data().empty()) {
            Debugger::LogWarning("update file:{0}  error:{1}", target, r->error().empty() ? std::string("bytes null") : r->error());
            co_return;
        }
        // Query and fragment are cut off before the file name is taken: "dir/a.bytes?v=3" gives
        // "a.bytes".
        const std::string name = fs::path(target.substr(0, target.find_first_of("?#"))).filename().string();
        FileUtils::Write("F:/test/" + name, std::optional<std::span<const std::uint8_t>>(body->data()), FileUtils::OpenOrCreate);
    }(url));
}

// ---------------------------------------------------------------------------------------------
// Per-path queries and on-demand records

void UpdateManager::Update() { CheckRecordUpdatedToFile(); }

bool UpdateManager::WriteUpdatedRecord() {
    std::string error;
    return WriteFileAtomically(BundleUtils::UpdateDataPath() + updatedFilelistName, ToJsonText(updatedFilelist), &error);
}

void UpdateManager::CheckRecordUpdatedToFile() {
    // The finishing step's worker writes the record now; the pending records wait for it.
    if (finishJob_) return;
    const double now = engine::Time::realtimeSinceStartup();
    // Collects on-demand records and writes them together, either when enough are pending or when
    // the oldest has waited long enough. With limits of 20 records and 5 seconds, three records
    // are written 5 seconds after the first of them.
    if (dynUpdatedCacheCount >= _dynCacheMaxCount || (dynUpdatedCacheCount > 0 && now - dynFirstUpdatedTime >= _dynCacheMaxTime)) {
        const auto started = std::chrono::steady_clock::now();
        dynUpdatedCacheCount = 0;
        dynUpdatedCacheTime = 0;
        const std::string path = BundleUtils::UpdateDataPath() + updatedFilelistName;
        if (!WriteUpdatedRecord()) Debugger::LogWarning("write to updatedfiles.txt failed");
        Debugger::Log("RecordUpdatedToFile encode relative path and md5 to json, path:" + path);
        Debugger::Log("RecordUpdatedFile record duraion:{0}s", false, OneDecimal(Seconds(started)));
    } else if (dynUpdatedCacheCount > 0) {
        dynUpdatedCacheTime = static_cast<float>(now - dynFirstUpdatedTime);
    }
}

// Answers from srcFileList alone and does not look at the disk. An unlisted path gives
// Null_Or_ManualDownloadedRes, flag 1 gives DynRes, and a missing flag or any other value gives
// Origin_Or_Mvp.
UpdateManager::ResType UpdateManager::ExistsInPackage(const std::string& path) const {
    auto it = srcFileList.find(path);
    if (it == srcFileList.end()) return ResType::Null_Or_ManualDownloadedRes;
    if (!it->second.flag) return ResType::Origin_Or_Mvp;
    Debugger::Log("ExistsInPackage dyn_flag:" + std::to_string(*it->second.flag) + ", relPath:" + path);
    return *it->second.flag == 1 ? ResType::DynRes : ResType::Origin_Or_Mvp;
}

bool UpdateManager::IsDynRes(const std::string& path) const {
    auto it = srcFileList.find(path);
    if (it == srcFileList.end()) {
        Debugger::LogWarning("file not exists in filelist, relative path:" + path);
        return false;
    }
    return it->second.flag && *it->second.flag == 1;
}

// Files without flag 1 count as current, since the hot update takes care of them. For flag 1 the
// recorded digest must equal the listed one; a file never recorded yields "" and so has to be
// fetched.
bool UpdateManager::CheckFileIsLastest(const std::string& path) const {
    auto it = srcFileList.find(path);
    if (it == srcFileList.end()) {
        Debugger::LogWarning("file not exists in filelist, relative path:" + path);
        return false;
    }
    if (it->second.Flag() != 1) return true;
    auto rec = updatedFilelist.find(path);
    const std::string recorded = rec == updatedFilelist.end() ? std::string() : RecordedMd5(rec->second);
    Debugger::Log("CheckFileIsLastest md5 old:" + recorded + ", new:" + it->second.md5, true);
    return recorded == it->second.md5;
}

void UpdateManager::RecordUpdatedFile(const std::string& path) {
    auto it = srcFileList.find(path);
    if (it == srcFileList.end()) {
        Debugger::LogWarning("file not exists in filelist, relative path:" + path);
        return;
    }
    // Stores the listed digest and does not compute one from the file, so the caller should call
    // this only once the listed content is in place.
    updatedFilelist[path] = it->second.ToJson();
    // The waiting time is counted from the first pending record; later ones do not extend it.
    if (dynUpdatedCacheCount == 0) dynFirstUpdatedTime = engine::Time::realtimeSinceStartup();
    ++dynUpdatedCacheCount;
    Debugger::Log("RecordUpdatedFile ++dynUpdatedCacheCount:" + std::to_string(dynUpdatedCacheCount) + ", path:" + path);
}

void UpdateManager::ForgetUpdatedFile(const std::string& path) {
    if (!updatedFilelist.erase(path)) return;
    // Setting the count to its limit makes the call below write at once. If a finishing job is
    // running, the count stays there and the first tick after the job writes.
    dynUpdatedCacheCount = _dynCacheMaxCount;
    CheckRecordUpdatedToFile();
}

// The pointer leads into srcFileList and is null for an unlisted path. It must not be kept,
// because Init, Reset and a finished update replace that table.
const hotupdate::FileListEntry* UpdateManager::SourceEntry(const std::string& path) const {
    auto it = srcFileList.find(path);
    return it == srcFileList.end() ? nullptr : &it->second;
}

void UpdateManager::ClearDynUpdateRes() {
    // The paths are collected first, because erasing inside the loop would invalidate its
    // iterator. Only the records go; the files stay on disk, but CheckFileIsLastest no longer
    // takes those with flag 1 as current.
    std::vector<std::string> collected;
    for (const auto& [path, value] : updatedFilelist) {
        auto src = srcFileList.find(path);
        if (src != srcFileList.end() && src->second.flag && *src->second.flag > 0) collected.push_back(path);
    }
    for (const auto& path : collected) {
        updatedFilelist.erase(path);
        Debugger::Log("remove dyn res file path:" + path);
    }
    dynUpdatedCacheCount = _dynCacheMaxCount;
    CheckRecordUpdatedToFile();
}

// Reads the resource version out of the config script, from the package or from the path in use
// now. It returns -1 when the bundle cannot be read or opened and 0 when it opens but holds no
// usable number.
int UpdateManager::GetSvnNumInConfigLua(bool inPack) {
    const std::string rel = "lua/sys/config.lua.bytes";
    const std::string name = "config.lua.bytes";
    const std::string path = inPack ? BundleUtils::StreamingDataPath() + rel : BundleUtils::RealPath(rel);
    std::optional<std::vector<std::uint8_t>> bytes;
    if (auto packaged = engine::PackagedFilePath(path)) {
        bytes = engine::ReadPackagedFile(rel);
    } else {
        bytes = FileUtils::ReadBytes(path);
    }
    if (!bytes) return -1;
    const auto trailer = EncryptedBundleTrailer::Read(*bytes, name, ContentSettings::kTrailerNameXor);
    std::vector<std::uint8_t> plain;
    switch (trailer.status) {
        case EncryptedBundleTrailer::Status::Enciphered: {
            const std::string_view seed = ContentSettings::kLuaKeySeed;
            const std::span<const std::uint8_t> seedBytes(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
            const std::vector<std::uint8_t> key = ::PlatformPlugin::GetDllVersion(seedBytes, static_cast<int>(seedBytes.size()));
            // Only the first payloadLength bytes are decrypted; the trailer behind them is not
            // part of the bundle.
            plain = ::PlatformPlugin::BlowfishDecrypt(key, static_cast<int>(key.size()), std::span(*bytes).first(trailer.payloadLength),
                                                           static_cast<int>(trailer.payloadLength), ::PlatformPlugin::BlowfishMode::CBC);
            break;
        }
        case EncryptedBundleTrailer::Status::Plain:
            plain = std::move(*bytes);
            break;
        default:
            Debugger::LogError("GetSvnNumInConfigLua encrypt incorrect! " + path);
            return -1;
    }
    std::string why;
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(std::move(plain), &why);
    if (!bundle) return -1;
    std::string text;
    // Takes the first text asset, whatever its name, and copies its text before the bundle is
    // unloaded.
    for (const auto& asset : bundle->GetAllAssetNames()) {
        if (auto* t = bundle->LoadAsset<engine::TextAsset>(asset)) {
            text = t->text();
            break;
        }
    }
    bundle->Unload(true);
    // Without the marker, or without a number after it, the version is 0.
    const std::string marker = "RESOURCE_VERSION = ";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return 0;
    // For "RESOURCE_VERSION = 1234" followed by a line break, with the marker at 0, from is 19, to
    // is 23 and the result is 1234. On a last line without a break the rest of the text is taken.
    // stoi stops at the first character that is no digit, and throws for no number or one out of
    // range, which gives 0.
    const size_t from = at + marker.size();
    const size_t to = text.find('\n', from);
    try {
        size_t used = 0;
        const std::string number = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        const int value = std::stoi(number, &used);
        return value;
    } catch (const std::exception&) {
        return 0;
    }
}

// When the package carries a newer resource version than the content in use, deletes the updated
// copies that differ from the package and forgets their records. The result is false only when the
// record could not be written; having nothing to do counts as success.
bool UpdateManager::ClearAssetsFromApks() {
    const auto platform = engine::Application::platform();
    if (platform != engine::PlatformKind::Android && platform != engine::PlatformKind::IOS) {
        Debugger::LogWarning("skip ClearAssetsFromApks on other platform, like pc");
        return true;
    }
    const int svnVerInPack = GetSvnNumInConfigLua(true);
    const int svnVer = GetSvnNumInConfigLua(false);
    // A package version of 120 against 100 in use goes on, while 100 against 120 stops here. The
    // same version also stops, as there is nothing newer to uncover.
    if (svnVerInPack <= svnVer) {
        Debugger::Log("svnVerInPack <= svnVer, skip asset deletion");
        return true;
    }
    const FileTable builtIn = ParseLocalFileList(FileUtils::ReadAssetTextInPack(kFileList).value_or(""));
    const FileTable current = ParseLocalFileList(FileUtils::ReadAssetText(kFileList).value_or(""));
    for (const auto& [path, entry] : builtIn) {
        // Only files with an update record are candidates. A file missing from the current list or
        // with the same digest in both lists is kept.
        if (path == "StreamingAssets" || !Exist(path)) continue;
        auto now = current.find(path);
        if (now == current.end() || now->second.md5 == entry.md5) continue;
        // The path is joined to the data folder and deleted, so one that could lead out of that
        // folder is skipped before its record is touched.
        if (!IsSafeRelativePath(path)) continue;
        updatedFilelist.erase(path);
        const std::string full = BundleUtils::UpdateDataPath() + path;
        std::error_code ec;
        fs::remove(full, ec);
        Debugger::Log("APK upgrade remove asset in updatefilelist, full path:" + full);
    }
    if (!WriteUpdatedRecord()) {
        Debugger::LogWarning("ClearAssetsFromApks write updatedfiles.txt failed.");
        return false;
    }
    return true;
}

// Calls back before returning. A file that cannot be read arrives as an empty vector, so the
// callback cannot tell it from an empty file.
void UpdateManager::LoadStreamingAssets(const std::string& relativePath, const CallbackBytes& callback) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (engine::Application::platform() == engine::PlatformKind::Android) {
        // The packaged-file reader stands in for the byte download of the package path.
        bytes = engine::ReadPackagedFile(relativePath);
    } else {
        bytes = FileUtils::ReadBytes(BundleUtils::StreamingDataPath() + relativePath);
    }
    if (callback) callback(bytes.value_or(std::vector<std::uint8_t>{}));
}

// ---- script members ----

void UpdateManager::Bind(engine::TypeBuilder<UpdateManager>& b) {
    using M = UpdateManager;
    // The quoted names are what scripts call, so a C++ member can be renamed freely as long as its
    // string here stays the same.
    b.StaticMethod("Instance", [] { return &M::Instance(); })
        .Property("UpdateUri", [](M& m) { return m.UpdateUri(); }, [](M& m, const std::string& uri) { m.SetUpdateUri(uri); })
        .ReadOnly("IsUpdating", &M::IsUpdating)
        .Property("DynCacheMaxCount", &M::DynCacheMaxCount, &M::SetDynCacheMaxCount)
        .Property("DynCacheMaxTime", &M::DynCacheMaxTime, &M::SetDynCacheMaxTime)
        .Method("Init", &M::Init)
        .Method("Exist", &M::Exist)
        .Method("CheckUpdate", &M::CheckUpdate)
        .StaticMethod("ConvertToMBSize", &M::ConvertToMBSize)
        .Method("ClearUpdateTemp", &M::ClearUpdateTemp)
        .Method("ClearUpdatedList", &M::ClearUpdatedList)
        .Method("BeginHotUpdate", &M::BeginHotUpdate)
        .Method("TestDownload", &M::TestDownload)
        .Method("Update", &M::Update)
        .Method("ExistsInPackage", &M::ExistsInPackage)
        .Method("RecordUpdatedFile", &M::RecordUpdatedFile)
        .Method("CheckFileIsLastest", &M::CheckFileIsLastest)
        .Method("ClearDynUpdateRes", &M::ClearDynUpdateRes)
        .Enum<FileListFlag>("FileListFlag", {{"Default", FileListFlag::Default},
                                             {"DynamicDownload", FileListFlag::DynamicDownload},
                                             {"InPackage", FileListFlag::InPackage}})
        .Enum<ResType>("ResType", {{"Origin_Or_Mvp", ResType::Origin_Or_Mvp},
                                   {"DynRes", ResType::DynRes},
                                   {"Null_Or_ManualDownloadedRes", ResType::Null_Or_ManualDownloadedRes}});
}

}  // namespace Com::Vossa::Framework::Manager
