#pragma once
// The simulated host's background download service, "com.engineMobileDownloading.
// BackgroundDownloadService": downloads a URL into a file on a worker thread of its own (libcurl),
// keeps going whatever the frames do, and answers its static methods as the Android class does:
//
//   download(activity, url, savePath, title, description) -> id (long)
//   getDownloadOperation(activity, url)                   -> the id still known for the URL, or -1
//   cancelDownload(activity, id)                          -> stops it and forgets its record
//   startNotification(activity, okTitle, failTitle, okDescription, failDescription)
//   stopNotification(activity)
//   getDownloadState(activity, id)     -> 1 pending, 2 running, 4 paused, 8 successful, 16 failed
//   getDownloadProgress(activity, id)  -> 0..1 (float)
//   getDownloadedBytes(activity, id)   -> bytes in the file (long)
//
// Records (id, URL, path, state, total) are written whole to "bgdownloads.json" in the app's
// persistent folder (temporary file, sync, rename), so a download survives a restart of the
// process: the next process that touches the service resumes every unfinished record from the
// file's length with a Range request. A record's file is continued only when the server answers
// 206 from that length; a 200 starts it again.
//
// For tests: failures (every download, or the next one) and a stuck state (downloads stay pending)
// can be injected, and Restart() drops the workers and reads the records again as a new process
// would. Any thread may call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/Boxed.h"

namespace host {

class Activity;

class BackgroundDownloadService {
public:
    static constexpr const char* kClassName = "com.engineMobileDownloading.BackgroundDownloadService";
    enum State : int32_t { Pending = 1, Running = 2, Paused = 4, Successful = 8, Failed = 16 };

    static BackgroundDownloadService& Instance();

    // A static method call of the class; the first argument is the activity. Unknown methods and
    // wrong argument kinds throw HostError, as a Java call with the wrong signature does.
    std::optional<Boxed> CallStatic(Activity& activity, std::string_view method, const std::vector<Boxed>& args, ResultType result);

    // --- injection ---
    // Every download fails (after its request) until turned off.
    void SetFailing(bool on);
    // Downloads stay pending and never start until turned off.
    void SetStuck(bool on);
    // "download" answers nothing (no id), as a service that cannot take a download.
    void SetRefusing(bool on);
    // Limits each download to this many bytes per second (0: no limit).
    void SetRateLimit(std::int64_t bytesPerSecond);
    // As a new process: the workers go (their files stay as they are), the records are read again.
    void Restart();
    // Ends every worker and forgets every record and setting (between tests).
    void Reset();

    // What the notifications would have said, in order.
    std::vector<std::string> Notifications() const;

    struct Impl;

private:
    BackgroundDownloadService();
    ~BackgroundDownloadService();
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
