/*
 * Runs a real nginx on a loopback port for a test, with its configuration, logs and scratch
 * folders under one temporary prefix. The constructor returns only once the port accepts
 * connections, and throws otherwise. Requests are then judged from the access log: it's parsed
 * into start and end times, from which MaxInFlight works out how many ran at once.
 * SettledAccessLog is the reading to use when earlier requests must already be in the log.
 */
#include "support/NginxServer.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/Files.h"
#include "support/Peers.h"

namespace testsupport {

namespace {

std::string Config(const std::filesystem::path& prefix, const NginxServer::Options& options, int port) {
    const std::string p = prefix.string();
    std::ostringstream c;
    // With daemon and master process off, the started process is the server itself, so its pid,
    // exit and stop signal are nginx's own. The timing format's five fields are read back in this
    // order by AccessLog, so the two must change together.
    c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
      << "pid " << p << "/nginx.pid;\nerror_log " << p << "/error.log warn;\n"
      << "events { worker_connections 256; }\n"
      << "http {\n"
      << "  default_type application/octet-stream;\n"
      << "  sendfile on;\n"
      << "  keepalive_requests 100000;\n"
      << "  client_body_temp_path " << p << "/body;\n  proxy_temp_path " << p << "/proxy;\n"
      << "  fastcgi_temp_path " << p << "/fastcgi;\n  uwsgi_temp_path " << p << "/uwsgi;\n"
      << "  scgi_temp_path " << p << "/scgi;\n"
      << "  log_format timing '$msec $request_time $status $body_bytes_sent $request_uri';\n"
      << "  access_log " << p << "/access.log timing;\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << port << ";\n"
      << "    root " << options.root.string() << ";\n"
      << options.serverDirectives << "\n"
      << "  }\n"
      << "}\n";
    return c.str();
}

}  // namespace

bool NginxServer::Available() { return access(Binary(), X_OK) == 0; }

NginxServer::NginxServer(Options options) {
    prefix_ = MakeTempFolder("nginx");
    if (prefix_.empty()) throw std::runtime_error("nginx: no temporary folder");
    if (options.root.empty()) {
        options.root = prefix_ / "www";
        std::filesystem::create_directories(options.root);
    }
    // A root given by the caller lies outside the prefix unless they place it there, and the
    // destructor deletes only the prefix.
    root_ = options.root;
    // Bind races with other processes picking free ports: try a few.
    for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
        port_ = FreeLoopbackPort();
        // The port is part of the configuration, so each attempt writes the file anew.
        Put(prefix_ / "nginx.conf", Config(prefix_, options, port_));
        const std::string prefix = prefix_.string() + "/";
        auto process = std::make_unique<PeerProcess>(
            std::vector<std::string>{Binary(), "-p", prefix, "-e", (prefix_ / "error.log").string(), "-c", (prefix_ / "nginx.conf").string()},
            PeerProcess::Options{.quiet = true, .stopSignal = SIGTERM});
        // An attempt ends when nginx exits, accepts a connection or uses up 10 seconds. Only a
        // process that accepted is kept; otherwise the local pointer drops it before the next port
        // is tried.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (process->Exited()) break;  // the port was taken, most likely
            if (CanConnect(port_)) {
                process_ = std::move(process);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!process_) {
        // The log is read before its folder goes. The removal has to happen here because a
        // constructor that throws never gets its destructor run.
        const std::string text = Slurp(prefix_ / "error.log");
        std::filesystem::remove_all(prefix_);
        throw std::runtime_error("nginx did not start: " + text);
    }
}

NginxServer::~NginxServer() {
    // The server is ended first, so that it no longer writes into the folder being removed.
    process_.reset();
    std::error_code ec;
    std::filesystem::remove_all(prefix_, ec);
}

pid_t NginxServer::pid() const { return process_ ? process_->pid() : -1; }

std::string NginxServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// The path must begin with a slash, as it's put straight after the port.
std::string NginxServer::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

void NginxServer::Serve(const std::string& relative, const std::string& content) const { Put(root_ / relative, content); }

std::vector<NginxServer::Access> NginxServer::AccessLog() const {
    std::vector<Access> out;
    std::ifstream log(prefix_ / "access.log");
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream in(line);
        double msec = 0, duration = 0;
        Access a;
        // A line that lacks any of the five fields is skipped.
        if (!(in >> msec >> duration >> a.status >> a.bytes >> a.uri)) continue;
        a.end = msec;
        // The log has the end time and the duration: 100.250 with 0.200 gives a start of 100.050.
        a.start = msec - duration;
        out.push_back(std::move(a));
    }
    return out;
}

// nginx may log a request after the client has its answer, so a plain read can miss the latest
// ones. This sends a request of its own, waits up to 5 seconds for its line and returns what was
// logged before it.
std::vector<NginxServer::Access> NginxServer::SettledAccessLog() const {
    // The count is shared by all servers in the process, so no probe's address repeats.
    static int probes = 0;
    const std::string uri = "/vossa-settle-" + std::to_string(++probes);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // An HTTP/1.0 request without keep-alive makes nginx close the connection after answering,
        // which ends the receive loop below. Any bytes count as an answer, even a 404.
        const std::string request = "GET " + uri + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buf[4096];
            while (recv(fd, buf, sizeof buf, 0) > 0) answered = true;
        }
    }
    close(fd);
    if (!answered) throw std::runtime_error("nginx did not answer " + uri);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<Access> log = AccessLog();
        const auto probe = std::find_if(log.begin(), log.end(), [&](const Access& a) { return a.uri == uri; });
        if (probe != log.end()) {
            // This probe and everything after it are cut off, then the probes of earlier calls are
            // taken out: the third call also removes numbers 1 and 2.
            log.erase(probe, log.end());
            std::erase_if(log, [](const Access& a) { return a.uri.starts_with("/vossa-settle-"); });
            return log;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("nginx did not log " + uri);
}

int NginxServer::MaxInFlight(const std::vector<Access>& log) {
    // Both times are cut to milliseconds, so a computed start can be up to 1 ms early: starts are
    // moved 1 ms later, which never makes two sequential requests look concurrent. The most
    // overlapping moment is always some request's start, so count at every start.
    std::vector<double> starts;
    starts.reserve(log.size());
    // The minimum keeps a request logged with a duration of 0 from starting after its own end.
    for (const auto& a : log) starts.push_back(std::min(a.start + 0.001, a.end));
    int most = 0;
    for (size_t r = 0; r < log.size(); ++r) {
        int now = 0;
        // A request always counts itself, even with start equal to end. Requests from 1.000 to
        // 1.200 and from 1.100 to 1.300 give 2: at the second's moved start, 1.101, the first is
        // still running. An empty log gives 0.
        for (size_t q = 0; q < log.size(); ++q)
            if (q == r || (starts[q] <= starts[r] && starts[r] < log[q].end)) ++now;
        most = std::max(most, now);
    }
    return most;
}

int NginxServer::CountUri(const std::vector<Access>& log, const std::string& uri) {
    // The whole logged address must match, query included, so "/a?x=1" doesn't count for "/a".
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Access& a) { return a.uri == uri; }));
}

}  // namespace testsupport
