#pragma once
// The outside SDKs are not on this machine. Each stand-in records what the framework passed and
// when, so tests and the player can check the calls; none of them talks to a network.
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace sdks {

struct RecordedCall {
    std::string method;
    std::vector<std::string> args;
    std::chrono::steady_clock::time_point at;
};

class Recorder {
public:
    void Add(std::string method, std::vector<std::string> args);
    std::vector<RecordedCall> Calls() const;
    // Calls of one method, in order.
    std::vector<RecordedCall> CallsOf(const std::string& method) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

}  // namespace sdks
