#include "platform/sdks/CustomerService.h"

#include <atomic>
#include <mutex>


namespace sdks {

namespace {
std::mutex mutex;
std::string language;

std::vector<std::string> Flatten(const std::vector<std::pair<std::string, std::string>>& params) {
    std::vector<std::string> out;
    for (const auto& [k, v] : params) out.push_back(k + "=" + v);
    return out;
}
}  // namespace

void CustomerService::Init(const std::string& appKey, const std::string& domain, const std::string& appId) {
    // The app key is a secret of the build: only its presence is recorded.
    Record().Add("init", {appKey.empty() ? "" : "<key>", domain, appId});
}

void CustomerService::SetLanguage(const std::string& lang) {
    {
        std::lock_guard lock(mutex);
        language = lang;
    }
    Record().Add("setLanguage", {lang});
}

void CustomerService::ShowConversation(const std::string& playerName, const std::string& playerUid, const std::string& serverId,
                                       const std::string& flag) {
    Record().Add("showConversation", {playerName, playerUid, serverId, flag});
}

void CustomerService::ShowSingleFAQ(const std::string& faqId) { Record().Add("showSingleFAQ", {faqId}); }

std::string CustomerService::Language() {
    std::lock_guard lock(mutex);
    return language;
}

Recorder& CustomerService::Record() {
    static Recorder recorder;
    return recorder;
}

void CustomerService::Reset() {
    {
        std::lock_guard lock(mutex);
        language.clear();
    }
    Record().Clear();
}

void AppEvents::LogEvent(const std::string& name, double valueToSum, const std::vector<std::pair<std::string, std::string>>& params) {
    auto args = Flatten(params);
    args.insert(args.begin(), {name, std::to_string(valueToSum)});
    Record().Add("logEvent", std::move(args));
}

void AppEvents::LogPurchase(double price, const std::string& currency, const std::vector<std::pair<std::string, std::string>>& params) {
    auto args = Flatten(params);
    args.insert(args.begin(), {std::to_string(price), currency});
    Record().Add("logPurchase", std::move(args));
}

namespace {
std::atomic<bool> appEventsInitialised{false};
}

bool AppEvents::Initialised() { return appEventsInitialised.load(); }

void AppEvents::SetInitialised(bool initialised) { appEventsInitialised.store(initialised); }

Recorder& AppEvents::Record() {
    static Recorder recorder;
    return recorder;
}

}  // namespace sdks
