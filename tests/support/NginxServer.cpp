#include "support/NginxServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::string Config(const std::filesystem::path& prefix, const NginxServer::Options& options, int port) {
    const std::string p = prefix.string();
    std::ostringstream c;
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
    char tmpl[] = "/tmp/vossa-nginx.XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("nginx: no temporary folder");
    prefix_ = tmpl;
    // Bind races with other processes picking free ports: try a few.
    for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
        port_ = FreePort();
        {
            std::ofstream conf(prefix_ / "nginx.conf");
            conf << Config(prefix_, options, port_);
        }
        const std::string prefix = prefix_.string() + "/";
        const std::string conf = (prefix_ / "nginx.conf").string();
        const std::string errors = (prefix_ / "error.log").string();
        std::vector<std::string> args = {Binary(), "-p", prefix, "-e", errors, "-c", conf};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, Binary(), nullptr, nullptr, argv.data(), environ) != 0) break;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool up = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) break;  // exited: the port was taken, most likely
            if (Accepts(port_)) {
                up = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (up) {
            pid_ = pid;
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    if (pid_ < 0) {
        std::ifstream log(prefix_ / "error.log");
        std::string text((std::istreambuf_iterator<char>(log)), {});
        std::filesystem::remove_all(prefix_);
        throw std::runtime_error("nginx did not start: " + text);
    }
}

NginxServer::~NginxServer() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(prefix_, ec);
}

void NginxServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string NginxServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<NginxServer::Access> NginxServer::AccessLog() const {
    std::vector<Access> out;
    std::ifstream log(prefix_ / "access.log");
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream in(line);
        double msec = 0, duration = 0;
        Access a;
        if (!(in >> msec >> duration >> a.status >> a.bytes >> a.uri)) continue;
        a.end = msec;
        a.start = msec - duration;
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<NginxServer::Access> NginxServer::SettledAccessLog() const {
    static int probes = 0;
    const std::string uri = "/vossa-settle-" + std::to_string(++probes);
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    bool answered = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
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
    for (const auto& a : log) starts.push_back(std::min(a.start + 0.001, a.end));
    int most = 0;
    for (size_t r = 0; r < log.size(); ++r) {
        int now = 0;
        for (size_t q = 0; q < log.size(); ++q)
            if (q == r || (starts[q] <= starts[r] && starts[r] < log[q].end)) ++now;
        most = std::max(most, now);
    }
    return most;
}

int NginxServer::CountUri(const std::vector<Access>& log, const std::string& uri) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Access& a) { return a.uri == uri; }));
}

}  // namespace testsupport
