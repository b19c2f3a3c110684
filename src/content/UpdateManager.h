#pragma once
// The hot update's process-wide manager. At start-up it loads its records and calls back before
// Init returns; the game manager pumps it every frame.
#include <functional>

namespace Com::Vossa::Framework::Manager {

class UpdateManager {
public:
    static UpdateManager& Instance();

    void Init(const std::function<void()>& onLoaded);
    void Update();

private:
    UpdateManager() = default;
};

}  // namespace Com::Vossa::Framework::Manager
