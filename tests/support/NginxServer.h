#pragma once
// A real nginx serving a folder on 127.0.0.1 and a port chosen at run time, for the tests and
// benchmarks that need a content server. One process (no master, no daemon) with its own prefix,
// configuration and logs in a temporary folder; ended by its process id (support/Peers.h).
//
// The access log records, per request, when it ended ($msec), how long it took ($request_time),
// its status, the body bytes sent and the URI, so a test can tell how many requests overlapped.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PeerProcess;

class NginxServer {
public:
    struct Options {
        std::filesystem::path root;  // the folder served at "/"; empty: a folder of the server's own
        // Raw directives placed inside the server block (extra locations, limit_rate, ...).
        std::string serverDirectives;
    };
    struct Access {
        double start = 0;  // seconds (Unix time, millisecond precision)
        double end = 0;
        int status = 0;
        std::uint64_t bytes = 0;
        std::string uri;
    };

    static bool Available();
    static const char* Binary() { return "/usr/sbin/nginx"; }

    // Starts the server and waits until it accepts connections; throws std::runtime_error when it
    // does not come up.
    explicit NginxServer(Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int port() const { return port_; }
    pid_t pid() const;
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    // Writes a file under the served folder.
    void Serve(const std::string& relative, const std::string& content) const;

    // The access log so far, in the order nginx wrote it.
    std::vector<Access> AccessLog() const;
    // The access log of every request that ended before this call. nginx may log a request just
    // after its answer left, so this makes one request of its own and waits until that is logged;
    // that request is not listed. Throws std::runtime_error when nginx does not answer or log it.
    std::vector<Access> SettledAccessLog() const;
    // The largest number of requests whose [start, end] intervals overlap at one moment.
    static int MaxInFlight(const std::vector<Access>& log);
    // Entries whose URI is exactly this ("/filelist").
    static int CountUri(const std::vector<Access>& log, const std::string& uri);

private:
    std::filesystem::path prefix_;
    std::filesystem::path root_;
    std::unique_ptr<PeerProcess> process_;
    int port_ = 0;
};

}  // namespace testsupport
