#include "core/ReadFileReplies.h"

#include <map>

namespace Com::Vossa::Framework {

namespace {
std::map<std::string, ReadFileReplies::Callback>& Waiting() {
    static std::map<std::string, ReadFileReplies::Callback> waiting;
    return waiting;
}
}  // namespace

void ReadFileReplies::Register(const std::string& fileName, Callback cb) { Waiting()[fileName] = std::move(cb); }

bool ReadFileReplies::Deliver(const std::string& fileName, const std::string& contents) {
    auto it = Waiting().find(fileName);
    if (it == Waiting().end() || !it->second) return false;
    // Copied first: the callback may register again and replace itself.
    Callback cb = it->second;
    cb(contents);
    return true;
}

void ReadFileReplies::Clear() { Waiting().clear(); }

}  // namespace Com::Vossa::Framework
