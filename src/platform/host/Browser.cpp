/*
 * Appends opened URLs, duplicates included, to one process-wide list under a mutex; readers get a
 * copy they can walk without the lock.
 */
#include "platform/host/Browser.h"

#include <mutex>

namespace host {

namespace {
std::mutex mutex;
std::vector<std::string>& Urls() {
    static std::vector<std::string> urls;
    return urls;
}
}  // namespace

void Browser::Open(std::string url) {
    std::lock_guard lock(mutex);
    Urls().push_back(std::move(url));
}

std::vector<std::string> Browser::Opened() {
    std::lock_guard lock(mutex);
    return Urls();
}

void Browser::Clear() {
    std::lock_guard lock(mutex);
    Urls().clear();
}

}  // namespace host
