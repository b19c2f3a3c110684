#pragma once
// Loopback servers for the network tests and benches, without test-framework dependencies: a peer
// process driven over its stdin/stdout (the Python peers of tests/peers, run with /usr/bin/python3),
// nginx with a configuration of its own in a temporary prefix, and TLS certificates made with the
// openssl tool. Every process is ended by its pid.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nettest {

#ifdef VOSSA_SOURCE_DIR
inline std::string PeerScript(const std::string& name) { return std::string(VOSSA_SOURCE_DIR) + "/tests/peers/" + name; }
#endif

inline std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string Unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

// A child process with its stdin and stdout on pipes; killed (SIGKILL) and reaped by its pid.
class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> argv) {
        int in[2], out[2];
        signal(SIGPIPE, SIG_IGN);  // a peer that died must fail the test, not end it
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        // Built before fork: the child of a threaded process must not allocate.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            execv(args[0], args.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~PeerProcess() {
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ >= 0) close(fromChild_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }

    bool Send(const std::string& line) {
        const std::string l = line + "\n";
        return write(toChild_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }

    // The next line, or nullopt after the time-out (or at end of output).
    std::optional<std::string> ReadLine(double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (size_t nl = pending_.find('\n'); nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fromChild_, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    // The first line that starts with prefix, from those skipped before or the ones still to come;
    // the others are kept in skipped.
    std::optional<std::string> WaitFor(const std::string& prefix, double seconds = 5) {
        // A line skipped by an earlier wait counts first.
        for (auto it = skipped.begin(); it != skipped.end(); ++it) {
            if (it->rfind(prefix, 0) == 0) {
                std::string line = *it;
                skipped.erase(it);
                return line;
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            auto line = ReadLine(left);
            if (!line) return std::nullopt;
            if (line->rfind(prefix, 0) == 0) return line;
            skipped.push_back(*line);
        }
        return std::nullopt;
    }

    // The peers print "port N" first.
    int ReadPort() {
        auto line = ReadLine(10);
        if (!line || line->rfind("port ", 0) != 0) return 0;
        return std::stoi(line->substr(5));
    }

    std::vector<std::string> skipped;

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};


// Runs argv and waits for it; true when it exited with 0. Output goes to /dev/null.
inline bool RunQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A port nobody listens on right now (bound, read and released).
inline int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

inline bool CanConnect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

inline std::filesystem::path MakeTempDir(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string("vossa-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// nginx serving `www` under a temporary prefix on a free loopback port, one process (no master,
// no daemon), ended by its pid. `locations` is added inside the server block.
class Nginx {
public:
    explicit Nginx(const std::string& locations = {}) {
        prefix_ = MakeTempDir("nginx");
        if (prefix_.empty()) return;
        std::filesystem::create_directories(prefix_ / "www");
        std::filesystem::create_directories(prefix_ / "tmp");
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = FreeLoopbackPort();
            const std::string p = prefix_.string();
            std::ofstream(prefix_ / "nginx.conf") << "daemon off;\nmaster_process off;\nerror_log " << p << "/error.log;\npid " << p
                                                  << "/nginx.pid;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
                                                  << "  client_body_temp_path " << p << "/tmp/body;\n  proxy_temp_path " << p
                                                  << "/tmp/proxy;\n  fastcgi_temp_path " << p << "/tmp/fastcgi;\n  uwsgi_temp_path " << p
                                                  << "/tmp/uwsgi;\n  scgi_temp_path " << p << "/tmp/scgi;\n  keepalive_timeout 0;\n"
                                                  << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << p << "/www;\n"
                                                  << locations << "\n  }\n}\n";
            std::vector<std::string> argv{"/usr/sbin/nginx", "-p", p, "-c", p + "/nginx.conf"};
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            pid_ = fork();
            if (pid_ == 0) {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                execv(args[0], args.data());
                _exit(127);
            }
            for (int i = 0; i < 200; ++i) {
                if (CanConnect(port)) {
                    port_ = port;
                    break;
                }
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {  // it could not start (port taken)
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (port_ == 0) Stop();
        }
    }
    ~Nginx() {
        Stop();
        std::error_code ec;
        if (!prefix_.empty()) std::filesystem::remove_all(prefix_, ec);
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // A file under the served root.
    void Serve(const std::string& name, const std::string& content) const {
        std::ofstream(prefix_ / "www" / name, std::ios::binary) << content;
    }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    std::filesystem::path prefix_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A CA nobody trusts and a server certificate for 127.0.0.1 signed by it, made with the openssl
// tool in a temporary folder.
class TestCertificates {
public:
    TestCertificates() {
        dir_ = MakeTempDir("certs");
        const std::string d = dir_.string();
        std::ofstream(dir_ / "ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        const std::string ossl = "/usr/bin/openssl";
        ok_ = RunQuiet({ossl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj", "/CN=Vossa Test CA"}) &&
              RunQuiet({ossl, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=127.0.0.1"}) &&
              RunQuiet({ossl, "x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey", d + "/ca.key",
                        "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile", d + "/ext.cnf"});
    }
    ~TestCertificates() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return ok_; }
    std::string ca() const { return (dir_ / "ca.pem").string(); }
    std::string cert() const { return (dir_ / "server.pem").string(); }
    std::string key() const { return (dir_ / "server.key").string(); }

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

}  // namespace nettest
