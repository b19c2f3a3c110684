#pragma once
// The host's HTTP plugin: each request runs on a worker thread of its own with libcurl and is
// answered by one native message:
//
//   "HttpRetCode:" code "HttpRetData:" body "HttpExtData:" tag
//
// code 0: a 2xx answer; otherwise the HTTP status, or -1 when no answer came (transport error,
// time-out, a scheme other than http/https). POST with postData as the body when postData is not
// empty, else GET. Certificates are verified; redirects are followed within http and https, and
// from an https URL to https only (a refused hop answers -1, and nothing reaches its server).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace host {

struct HttpAnswerRoute {
    std::string object;
    std::string method;
};

struct HttpResult {
    int code = -1;  // as in the answer message
    std::string body;
};

// One blocking request (the worker's body); abort, when set, ends the transfer early with -1.
// caFile, when not empty, is the trust store used instead of the system's.
HttpResult PerformHttp(const std::string& url, const std::string& postData, int timeoutSeconds,
                       const std::atomic<bool>* abort = nullptr, const std::string& caFile = {});

std::string HttpRetMessage(int code, const std::string& body, const std::string& tag);

class HttpPlugin {
public:
    HttpPlugin();
    ~HttpPlugin();  // aborts and joins every request
    HttpPlugin(const HttpPlugin&) = delete;
    HttpPlugin& operator=(const HttpPlugin&) = delete;

    // Starts the request; its answer is sent to route when it ends (unless aborted).
    void Start(std::string url, std::string postData, std::string tag, int timeoutSeconds, HttpAnswerRoute route,
               std::string caFile = {});
    // Waits until no request is running.
    void WaitIdle();
    // Ends every running request without answering, and waits for their threads.
    void AbortAll();
    int Running() const;

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    void ReapFinished(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::list<Worker> workers_;
    int running_ = 0;
    std::atomic<bool> abort_{false};
};

}  // namespace host
