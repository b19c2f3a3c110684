#include "core/Global.h"

#include <mutex>
#include <unordered_map>

namespace Com::Vossa::Framework::Utils {

namespace {

struct ShareVars {
    std::mutex lock;
    std::unordered_map<std::string, std::string> values;
};

ShareVars& Vars() {
    static ShareVars vars;
    return vars;
}

}  // namespace

bool Global::AddValue(const std::string& name, const std::string& value) {
    ShareVars& v = Vars();
    std::lock_guard<std::mutex> hold(v.lock);
    return v.values.emplace(name, value).second;
}

std::optional<std::string> Global::GetValue(const std::string& name) {
    ShareVars& v = Vars();
    std::lock_guard<std::mutex> hold(v.lock);
    auto it = v.values.find(name);
    if (it == v.values.end()) return std::nullopt;
    return it->second;
}

void Global::RemoveValue(const std::string& name) {
    ShareVars& v = Vars();
    std::lock_guard<std::mutex> hold(v.lock);
    v.values.erase(name);
}

void Global::ClearShareVars() {
    ShareVars& v = Vars();
    std::lock_guard<std::mutex> hold(v.lock);
    v.values.clear();
}

}  // namespace Com::Vossa::Framework::Utils
