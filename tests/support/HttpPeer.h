#pragma once
// The loopback HTTP peers and their TLS certificates. An HTTP peer is a Python script that binds
// 127.0.0.1 on a port the system chooses, prints that port first and serves until it is ended;
// with --cert and --key it speaks TLS. The certificates are made with the openssl tool: per name,
// a CA and a server certificate for 127.0.0.1 signed by it, trusted by nobody unless told.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/Files.h"
#include "support/Peers.h"

namespace testsupport {

class TestCertificates {
public:
    struct Pair {
        std::string ca, cert, key;
    };

    explicit TestCertificates(const std::vector<std::string>& names = {"test"}) : dir_("certs") {
        ok_ = dir_.ok() && !names.empty();
        for (const auto& name : names) ok_ = ok_ && Make(name);
    }
    // One set for the whole process, made at first use (openssl takes a while).
    static const TestCertificates& Shared() {
        static const TestCertificates certs({"trusted", "other"});
        return certs;
    }

    bool ok() const { return ok_; }
    const Pair& pair(const std::string& name) const { return pairs_.at(name); }
    // The first name's pair.
    std::string ca() const { return pairs_.begin()->second.ca; }
    std::string cert() const { return pairs_.begin()->second.cert; }
    std::string key() const { return pairs_.begin()->second.key; }

private:
    bool Make(const std::string& name) {
        const std::string d = dir_.path().string() + "/" + name;
        const std::string ossl = "/usr/bin/openssl";
        const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
            head.insert(head.end(), ec.begin(), ec.end());
            head.insert(head.end(), tail.begin(), tail.end());
            return head;
        };
        Put(d + "-ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        const bool made =
            RunQuiet(with({ossl, "req", "-x509"},
                          {"-keyout", d + "-ca.key", "-out", d + "-ca.pem", "-days", "2", "-subj", "/CN=" + name + " test CA", "-addext",
                           "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})) &&
            RunQuiet(with({ossl, "req"}, {"-keyout", d + "-server.key", "-out", d + "-server.csr", "-subj", "/CN=127.0.0.1"})) &&
            RunQuiet({ossl, "x509", "-req", "-in", d + "-server.csr", "-CA", d + "-ca.pem", "-CAkey", d + "-ca.key", "-CAcreateserial",
                      "-days", "2", "-out", d + "-server.pem", "-extfile", d + "-ext.cnf"});
        pairs_.emplace(name, Pair{d + "-ca.pem", d + "-server.pem", d + "-server.key"});
        return made;
    }

    TempFolder dir_;
    bool ok_ = false;
    std::map<std::string, Pair> pairs_;
};

// An HTTP peer: tests/peers/http_peer.py unless another script is named; TLS with a pair of
// certificates.
class HttpPeer {
public:
    struct Options {
        std::string script;
        const TestCertificates::Pair* tls = nullptr;
        std::vector<std::string> args;
    };

    HttpPeer() : HttpPeer(Options{}) {}
    explicit HttpPeer(Options options)
        : process_(Argv(options), PeerProcess::Options{.stopSignal = SIGTERM}), tls_(options.tls != nullptr) {
        port_ = process_.ReadPort();
    }

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>" ("https" with TLS).
    std::string Url(const std::string& path) const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    PeerProcess& process() { return process_; }

private:
    static std::vector<std::string> Argv(const Options& o) {
#ifdef VOSSA_SOURCE_DIR
        std::vector<std::string> argv = {Python(), o.script.empty() ? PeerScript("http_peer.py") : o.script};
#else
        std::vector<std::string> argv = {Python(), o.script};
#endif
        if (o.tls) argv.insert(argv.end(), {"--cert", o.tls->cert, "--key", o.tls->key});
        argv.insert(argv.end(), o.args.begin(), o.args.end());
        return argv;
    }

    PeerProcess process_;
    bool tls_ = false;
    int port_ = 0;
};

}  // namespace testsupport
