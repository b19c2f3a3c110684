#include "content/UpdateManager.h"

namespace Com::Vossa::Framework::Manager {

UpdateManager& UpdateManager::Instance() {
    static UpdateManager instance;  // thread-safe creation
    return instance;
}

void UpdateManager::Init(const std::function<void()>& onLoaded) {
    if (onLoaded) onLoaded();
}

void UpdateManager::Update() {}

}  // namespace Com::Vossa::Framework::Manager
