#pragma once
// The one launcher of the processes the tests talk to or wait for: the loopback peers of
// tests/peers and tests/fixtures (run with /usr/bin/python3), nginx, and outside tools run to their
// end. No test-framework dependency, so the benches use it too. Every child is ended by its pid.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

#ifdef VOSSA_SOURCE_DIR
inline std::string PeerScript(const std::string& name) { return std::string(VOSSA_SOURCE_DIR) + "/tests/peers/" + name; }
inline std::string FixturePath(const std::string& relative) { return std::string(VOSSA_SOURCE_DIR) + "/tests/fixtures/" + relative; }
#endif
inline const char* Python() { return "/usr/bin/python3"; }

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

// A child process with its stdin and stdout on pipes (stdout to /dev/null when `quiet`), ended by
// its pid: `stopSignal`, then SIGKILL when it has not gone after `graceSeconds`.
class PeerProcess {
public:
    struct Options {
        bool quiet = false;
        int stopSignal = SIGKILL;
        double graceSeconds = 3;
    };

    explicit PeerProcess(std::vector<std::string> argv) : PeerProcess(std::move(argv), Options{}) {}
    PeerProcess(std::vector<std::string> argv, Options options) : options_(options) {
        int in[2], out[2];
        signal(SIGPIPE, SIG_IGN);  // a peer that died must fail the test, not end it
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        // Built before fork: the child of a threaded process must not allocate.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const int null = options.quiet ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(null >= 0 ? null : out[1], STDOUT_FILENO);
            execv(args[0], args.data());
            _exit(127);
        }
        if (null >= 0) close(null);
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Whether the child has ended (it is reaped then).
    bool Exited() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    void Stop() {
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ >= 0) close(fromChild_);
        toChild_ = fromChild_ = -1;
        if (pid_ <= 0) return;
        kill(pid_, options_.stopSignal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.graceSeconds);
        while (options_.stopSignal != SIGKILL && std::chrono::steady_clock::now() < deadline) {
            if (Exited()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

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
            if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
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

    // The peers print their port first: "port N" or, for the older ones, "N"; 0 when none came.
    int ReadPort(double seconds = 10) {
        auto line = ReadLine(seconds);
        if (!line) return 0;
        std::string_view text = *line;
        if (text.rfind("port ", 0) == 0) text.remove_prefix(5);
        try {
            return std::stoi(std::string(text));
        } catch (const std::exception&) {
            return 0;
        }
    }

    std::vector<std::string> skipped;

private:
    Options options_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

// Runs argv to its end; its exit status, or -1 when it did not start or did not exit normally.
// With `quiet` its output goes to /dev/null.
inline int RunProgram(std::vector<std::string> argv, bool quiet = false) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int null = quiet ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    if (null >= 0) close(null);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether argv ran and exited with 0; its output goes to /dev/null.
inline bool RunQuiet(std::vector<std::string> argv) { return RunProgram(std::move(argv), true) == 0; }

// Runs a shell command and answers its standard output without the final line ends.
inline std::string RunCommand(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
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

}  // namespace testsupport
