/*
 * Runs each download on its own thread and keeps its record on disk, so that an unfinished one can
 * carry on in a later process. CallStatic, under one mutex, loads the records on first use, then
 * starts, cancels or queries downloads. Run makes the transfer with libcurl, whose callbacks judge
 * the headers and append body bytes to the file. Workers take the same mutex to save, so a thread
 * must let go of it before joining one. Progress is measured from the file's length, not from a
 * counter.
 */
#include "platform/host/BackgroundDownloadService.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Curl.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordFile = "bgdownloads.json";

std::int64_t FileLength(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

}  // namespace

struct BackgroundDownloadService::Impl {
    // The strings are set before the worker starts and stay unchanged, so it reads them without
    // the mutex. State, total and stop are atomic because worker and callers touch them at the
    // same time.
    struct Download {
        std::int64_t id = 0;
        std::string url, path, title, description;
        std::atomic<int32_t> state{Pending};
        std::atomic<std::int64_t> total{0};
        std::atomic<bool> stop{false};
        std::thread worker;
    };

    mutable std::mutex mutex;
    std::map<std::int64_t, std::shared_ptr<Download>> downloads;
    std::int64_t nextId = 1;
    bool loaded = false;
    std::atomic<bool> failing{false};
    std::atomic<bool> stuck{false};
    std::atomic<bool> refusing{false};
    std::atomic<std::int64_t> rate{0};
    std::vector<std::string> notifications;
    std::vector<std::string> notificationTexts;  // ok title, fail title, ok description, fail description

    std::string RecordPath() const { return engine::Application::persistentDataPath() + "/" + kRecordFile; }

    // Under mutex.
    void Save() {
        // nextId is stored beside the list so that an id given out earlier, even to a cancelled
        // download, is not handed out again after a restart.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [id, d] : downloads)
            list.push_back({{"id", id}, {"url", d->url}, {"path", d->path}, {"title", d->title}, {"description", d->description},
                            {"state", d->state.load()}, {"total", d->total.load()}});
        const nlohmann::json record = {{"nextId", nextId}, {"downloads", list}};
        const std::string path = RecordPath(), temp = path + ".tmp";
        const std::string text = record.dump();
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // The bytes must be on disk before the rename, or a crash could leave the real name on an
        // incomplete file. If a step fails, the old record stays in place and the caller is not
        // told.
        ok = fsync(fd) == 0 && ok;
        close(fd);
        if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) return;
        // The new name survives a power loss only once the folder is synced.
        const int dir = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }

    // Under mutex: reads the records once per "process" and resumes what was unfinished.
    void Load() {
        if (loaded) return;
        loaded = true;
        std::error_code ec;
        if (!fs::is_regular_file(RecordPath(), ec)) return;
        FILE* f = std::fopen(RecordPath().c_str(), "rb");
        if (!f) return;
        std::string text;
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        std::fclose(f);
        const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
        if (!record.is_object()) return;
        nextId = record.value("nextId", std::int64_t{1});
        for (const auto& e : record.value("downloads", nlohmann::json::array())) {
            auto d = std::make_shared<Download>();
            d->id = e.value("id", std::int64_t{0});
            d->url = e.value("url", "");
            d->path = e.value("path", "");
            d->title = e.value("title", "");
            d->description = e.value("description", "");
            d->state = e.value("state", static_cast<int32_t>(Pending));
            d->total = e.value("total", std::int64_t{0});
            downloads[d->id] = d;
            // A record saved as Running belongs to a worker that is gone, so it is launched again
            // like a pending one. The caller still holds the mutex, so new workers wait at their
            // first save until this loop is done.
            if (d->state != Successful && d->state != Failed) Launch(d);
        }
    }

    // The lambda's shared_ptr keeps the Download alive after cancelDownload erases it from the
    // map. Impl is held only by a raw pointer, so workers must be joined before it goes.
    void Launch(const std::shared_ptr<Download>& d) {
        d->state = Pending;
        d->worker = std::thread([this, d] { Run(*d); });
    }

    // Takes the mutex itself, so the worker calls it unlocked. Texts {A, B, C, D} give the notice
    // "A: C" on success and "B: D" on failure.
    void Finish(Download& d, State state) {
        d.state = state;
        std::lock_guard lock(mutex);
        if (!notificationTexts.empty()) {
            const bool ok = state == Successful;
            notifications.push_back((ok ? notificationTexts[0] : notificationTexts[1]) + ": " + (ok ? notificationTexts[2] : notificationTexts[3]));
        }
        if (downloads.count(d.id)) Save();
    }

    struct Transfer {
        Download* d;
        int fd;
        std::int64_t from;
        bool accepted = false;
    };

    // Returning fewer bytes than were given makes libcurl end the transfer with a write error,
    // which is how a stop or a failed write gets out of here.
    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->d->stop) return 0;
        if (!t->accepted) return n;  // an error page: read and dropped
        std::size_t written = 0;
        while (written < n) {
            const ssize_t w = write(t->fd, data + written, n - written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return 0;
            written += static_cast<std::size_t>(w);
        }
        return n;
    }

    // libcurl passes in the header lines of each response, redirects included, so every status
    // line has to judge afresh.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        // A status line: judges the answer before a byte of its body is written.
        if (line.starts_with("HTTP/")) {
            const std::size_t sp = line.find(' ');
            const int status = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
            t->accepted = false;
            if (status == 206) {
                t->accepted = true;
            } else if (status == 200) {
                // A 200 carries the whole file, not the range. The descriptor appends, so the old
                // bytes are cut off first, or the new copy would land behind them.
                t->accepted = ftruncate(t->fd, 0) == 0 && lseek(t->fd, 0, SEEK_SET) == 0;
                t->from = 0;
            }
        } else if (engine::curl::EqualsNoCase(line.substr(0, std::min<std::size_t>(line.size(), 14)), "Content-Range:")) {
            const std::string value = engine::curl::Trim(line.substr(14));
            const std::size_t slash = value.find('/');
            // Only the continuation of this file's bytes is appended.
            if (!value.starts_with("bytes " + std::to_string(t->from) + "-")) t->accepted = false;
            if (slash != std::string::npos) t->d->total = std::atoll(value.c_str() + slash + 1);
        } else if (engine::curl::EqualsNoCase(line.substr(0, std::min<std::size_t>(line.size(), 15)), "Content-Length:") && t->from == 0) {
            // Serves as the total only when the body starts at byte 0: in a 206 from 500 of 1000
            // it would count the remaining 500.
            t->d->total = std::atoll(engine::curl::Trim(line.substr(15)).c_str());
        }
        return size * count;
    }

    // libcurl calls this even while no data arrives, so a stop is noticed on a stalled connection
    // too. A non-zero return aborts the transfer.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->d->stop ? 1 : 0;
    }

    // While stuck is set, the worker polls every 20 ms and stays Pending. A stop also ends that
    // wait, so a stuck download can still be joined.
    void Run(Download& d) {
        while (stuck && !d.stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (d.stop) return;
        d.state = Running;
        std::error_code ec;
        fs::create_directories(fs::path(d.path).parent_path(), ec);
        const int fd = open(d.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            Finish(d, Failed);
            return;
        }
        Transfer t{&d, fd, FileLength(d.path), false};
        engine::curl::GlobalInit();
        CURL* easy = curl_easy_init();
        char error[CURL_ERROR_SIZE] = {};
        engine::curl::ApplyCommon(easy, d.url.c_str(), {.protocols = "http,https", .followRedirects = true, .connectTimeoutMs = 15000, .errorBuffer = error});
        const std::string range = std::to_string(t.from) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
        // Less than 1 byte a second for 30 seconds ends the transfer with an error, so a dead
        // connection cannot hold the worker forever.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        if (const std::int64_t r = rate.load(); r > 0) curl_easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(r));
        {
            std::lock_guard lock(mutex);
            Save();
        }
        const CURLcode code = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(easy);
        fsync(fd);
        close(fd);
        if (d.stop) return;  // cancelled, or the process "died": the record says what it was
        // A 416 means nothing lies past the offset: a 1000-byte file asked from 1000 is complete
        // if the total is also 1000. The failing switch is applied only here, after the request
        // has run.
        const bool whole = code == CURLE_OK && (status == 200 || status == 206 || (status == 416 && d.total > 0 && FileLength(d.path) == d.total));
        Finish(d, whole && !failing ? Successful : Failed);
    }

    // Under mutex.
    void StopAll() {
        // Workers need the mutex to save, so it is released while they are joined and taken again
        // for the caller's lock guard. The map may change in between, hence the copied list.
        std::vector<std::shared_ptr<Download>> all;
        for (auto& [id, d] : downloads) {
            d->stop = true;
            all.push_back(d);
        }
        mutex.unlock();
        for (auto& d : all)
            if (d->worker.joinable()) d->worker.join();
        mutex.lock();
    }

    std::shared_ptr<Download> Find(std::int64_t id) {
        auto it = downloads.find(id);
        return it == downloads.end() ? nullptr : it->second;
    }
};

BackgroundDownloadService& BackgroundDownloadService::Instance() {
    static BackgroundDownloadService service;
    return service;
}

BackgroundDownloadService::BackgroundDownloadService() : impl_(std::make_unique<Impl>()) {}

// Destroying a std::thread that is still joinable terminates the process, so the workers are
// joined before Impl goes.
BackgroundDownloadService::~BackgroundDownloadService() {
    std::lock_guard lock(impl_->mutex);
    impl_->StopAll();
}

std::optional<Boxed> BackgroundDownloadService::CallStatic(Activity&, std::string_view method, const std::vector<Boxed>& args, ResultType result) {
    auto want = [&](std::size_t n) {
        if (args.size() != n) throw HostError(std::string(kClassName) + "." + std::string(method) + ": wrong number of arguments");
    };
    Impl& m = *impl_;
    std::unique_lock lock(m.mutex);
    m.Load();
    if (method == "download") {
        want(4);
        if (m.refusing) return std::nullopt;
        auto d = std::make_shared<Impl::Download>();
        d->id = m.nextId++;
        d->url = args[0].AsString();
        d->path = args[1].AsString();
        d->title = args[2].AsString();
        d->description = args[3].AsString();
        // The entry is in the map and saved before the thread starts, so Finish finds it, and a
        // process that dies now leaves a pending record to resume.
        m.downloads[d->id] = d;
        m.Save();
        m.Launch(d);
        return Boxed::Long(d->id);
    }
    if (method == "getDownloadOperation") {
        want(1);
        // The map is ordered by id, so among several downloads of one URL the lowest id is
        // returned, finished and failed ones included.
        for (const auto& [id, d] : m.downloads)
            if (d->url == args[0].AsString()) return Boxed::Long(id);
        return Boxed::Long(-1);
    }
    if (method == "cancelDownload") {
        want(1);
        auto d = m.Find(args[0].AsLong());
        if (!d) return std::nullopt;
        // Erased and saved under the mutex but joined without it, since the worker may be waiting
        // for it to save. The partial file stays on disk.
        d->stop = true;
        m.downloads.erase(d->id);
        m.Save();
        lock.unlock();
        if (d->worker.joinable()) d->worker.join();
        return std::nullopt;
    }
    if (method == "startNotification") {
        want(4);
        m.notificationTexts = {args[0].AsString(), args[1].AsString(), args[2].AsString(), args[3].AsString()};
        return std::nullopt;
    }
    if (method == "stopNotification") {
        want(0);
        m.notificationTexts.clear();
        return std::nullopt;
    }
    if (method == "getDownloadState" || method == "getDownloadProgress" || method == "getDownloadedBytes") {
        want(1);
        auto d = m.Find(args[0].AsLong());
        // An unknown or cancelled id reads as Failed (16).
        if (method == "getDownloadState") return Boxed(static_cast<int32_t>(d ? d->state.load() : Failed));
        const std::int64_t bytes = d ? FileLength(d->path) : 0;
        if (method == "getDownloadedBytes") return Boxed::Long(bytes);
        const std::int64_t total = d ? d->total.load() : 0;
        // Floats travel as text in this host's boxes.
        const double p = total > 0 ? std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total)) : 0.0;
        // 250 of 1000 bytes gives "0.250000", and a total not yet known gives "0.000000".
        return Boxed(std::to_string(p));
    }
    (void)result;
    throw HostError(std::string(kClassName) + " has no method " + std::string(method));
}

void BackgroundDownloadService::SetFailing(bool on) { impl_->failing = on; }
void BackgroundDownloadService::SetStuck(bool on) { impl_->stuck = on; }
void BackgroundDownloadService::SetRefusing(bool on) { impl_->refusing = on; }
void BackgroundDownloadService::SetRateLimit(std::int64_t bytesPerSecond) { impl_->rate = bytesPerSecond; }

// The injected switches and the collected notifications survive this, while the notification texts
// do not. Clearing loaded makes the next CallStatic read the record file and relaunch what was
// unfinished.
void BackgroundDownloadService::Restart() {
    std::lock_guard lock(impl_->mutex);
    impl_->StopAll();
    for (auto& [id, d] : impl_->downloads)
        if (d->worker.joinable()) d->worker.join();
    impl_->downloads.clear();
    impl_->loaded = false;
    impl_->notificationTexts.clear();
}

void BackgroundDownloadService::Reset() {
    // Restart joins the workers first, so that they do not write the record again after it is
    // removed below. It has also released the mutex, which is not recursive, by the time it is
    // locked here.
    Restart();
    std::lock_guard lock(impl_->mutex);
    impl_->nextId = 1;
    impl_->failing = false;
    impl_->stuck = false;
    impl_->refusing = false;
    impl_->rate = 0;
    impl_->notifications.clear();
    std::error_code ec;
    fs::remove(impl_->RecordPath(), ec);
}

std::vector<std::string> BackgroundDownloadService::Notifications() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->notifications;
}

}  // namespace host
