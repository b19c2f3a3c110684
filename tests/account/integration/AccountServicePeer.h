#pragma once
// The loopback account service (tests/peers/account_service.py) with certificates made by the
// openssl tool: a test CA and a server certificate for 127.0.0.1 signed by it, and a second CA
// with its own server certificate that nothing trusts. Started by fork/exec, ended by its pid.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/HttpPlugin.h"

namespace accounttest {

struct TestCerts {
    std::filesystem::path dir;
    std::string ca, cert, key;               // trusted through the settings
    std::string otherCa, otherCert, otherKey;  // signed by a CA nobody trusts
    bool ok = false;

    static const TestCerts& Get() {
        static TestCerts certs = Make();
        return certs;
    }

private:
    static bool Run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
    static bool MakePair(const std::filesystem::path& dir, const std::string& name) {
        const std::string d = dir.string() + "/";
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
        return Run("openssl req -x509" + ec + "-keyout " + d + name + "-ca.key -out " + d + name +
                   "-ca.pem -days 2 -subj '/CN=" + name + " test CA' -addext basicConstraints=critical,CA:TRUE "
                   "-addext keyUsage=critical,keyCertSign,cRLSign") &&
               Run("openssl req" + ec + "-keyout " + d + name + "-server.key -out " + d + name + "-server.csr -subj /CN=127.0.0.1") &&
               Run("printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' > " + d +
                   name + "-ext.cnf") &&
               Run("openssl x509 -req -in " + d + name + "-server.csr -CA " + d + name + "-ca.pem -CAkey " + d + name +
                   "-ca.key -CAcreateserial -days 2 -out " + d + name + "-server.pem -extfile " + d + name + "-ext.cnf");
    }
    static TestCerts Make() {
        TestCerts c;
        std::string pattern = (std::filesystem::temp_directory_path() / "vossa-account-certs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return c;
        c.dir = pattern;
        c.ok = MakePair(c.dir, "trusted") && MakePair(c.dir, "other");
        const std::string d = c.dir.string() + "/";
        c.ca = d + "trusted-ca.pem";
        c.cert = d + "trusted-server.pem";
        c.key = d + "trusted-server.key";
        c.otherCa = d + "other-ca.pem";
        c.otherCert = d + "other-server.pem";
        c.otherKey = d + "other-server.key";
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Get().dir, ec);
        });
        return c;
    }
};

class AccountServicePeer {
public:
    AccountServicePeer(const std::string& clientid, const std::string& clientkey, const std::string& marker,
                       bool untrustedCertificate = false) {
        const TestCerts& certs = TestCerts::Get();
        if (!certs.ok) return;
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string script = std::string(VOSSA_SOURCE_DIR) + "/tests/peers/account_service.py";
            std::vector<std::string> args = {"/usr/bin/python3", script, "--cert", untrustedCertificate ? certs.otherCert : certs.cert,
                                             "--key", untrustedCertificate ? certs.otherKey : certs.key, "--clientid", clientid,
                                             "--clientkey", clientkey, "--marker", marker};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char ch;
        while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
        close(out[0]);
        if (std::sscanf(line.c_str(), "%d %d", &port_, &controlPort_) != 2) port_ = controlPort_ = 0;
    }
    ~AccountServicePeer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    AccountServicePeer(const AccountServicePeer&) = delete;
    AccountServicePeer& operator=(const AccountServicePeer&) = delete;

    bool running() const { return port_ > 0 && controlPort_ > 0; }
    std::string WebBase() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string TestWebBase() const { return WebBase() + "test/"; }

    nlohmann::json Control(const std::string& path, const nlohmann::json& body = nullptr) const {
        const std::string url = "http://127.0.0.1:" + std::to_string(controlPort_) + path;
        const host::HttpResult r = host::PerformHttp(url, body.is_null() ? std::string() : body.dump(), 10);
        return r.code == 0 ? nlohmann::json::parse(r.body, nullptr, false) : nlohmann::json();
    }
    nlohmann::json Requests() const { return Control("/requests"); }
    nlohmann::json State() const { return Control("/state"); }
    void Fault(const std::string& endpoint, const std::string& kind, double seconds = 0) const {
        Control("/fault", {{"endpoint", endpoint}, {"kind", kind}, {"seconds", seconds}});
    }
    // Field names of the n-th request from the end (0: the last).
    std::vector<std::string> FieldNames(const nlohmann::json& request) const {
        std::vector<std::string> names;
        for (const auto& f : request["fields"]) names.push_back(f[0].get<std::string>());
        return names;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int controlPort_ = 0;
};

}  // namespace accounttest
