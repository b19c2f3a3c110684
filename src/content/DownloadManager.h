#pragma once
// The on-demand download manager, as far as resource lookups need it: until the download work
// lands it holds no downloaded file, and it is not registered, so start-up does not add it.
#include <string>

#include "platform/engine/Component.h"

namespace Com::Vossa::Framework::Manager {

class DownloadManager : public engine::Component {
public:
    // Whether the download record holds the path as complete.
    bool Exist(const std::string& path) const { return false; }
};

}  // namespace Com::Vossa::Framework::Manager
