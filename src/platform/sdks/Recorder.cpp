#include "platform/sdks/Recorder.h"

namespace sdks {

void Recorder::Add(std::string method, std::vector<std::string> args) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(method), std::move(args), std::chrono::steady_clock::now()});
}

std::vector<RecordedCall> Recorder::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> Recorder::CallsOf(const std::string& method) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    for (const auto& c : calls_)
        if (c.method == method) out.push_back(c);
    return out;
}

void Recorder::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace sdks
