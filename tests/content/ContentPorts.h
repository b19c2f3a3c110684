#pragma once
// The content room's side of core's ports, for the tests of content and of the rooms above it that
// stop short of the app: ContentAccess over the resource manager and the bundle paths (what the
// app installs), and the game manager's stand-in pumping the hot update every frame as the game
// manager does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/BundleUtils.h"
#include "content/ResManager.h"
#include "content/UpdateManager.h"
#include "core/ContentAccess.h"
#include "core/TestPorts.h"
#include "platform/engine/GameObject.h"

namespace contenttest {

namespace fw = Com::Vossa::Framework;

// Installed while it lives.
class ContentSide final : public coretest::PortSide<fw::IContentAccess> {
public:
    std::optional<std::vector<uint8_t>> LoadLuaBytes(const std::string& fileName) override {
        return fw::Manager::ResManager::LoadLuaBytes(fileName);
    }
    std::string RealPath(const std::string& path) override { return fw::Utils::BundleUtils::RealPath(path); }
    std::string StreamingDataPath() override { return fw::Utils::BundleUtils::StreamingDataPath(); }
};

// The game manager's stand-in on `object`, its switches set by `configure` before it wakes.
template <class Configure>
coretest::TestGameHost& AddGameHost(engine::GameObject& object, Configure configure) {
    const bool active = object.activeSelf();
    object.SetActive(false);
    auto* host = object.AddComponent<coretest::TestGameHost>();
    host->everyFrame = [] { fw::Manager::UpdateManager::Instance().Update(); };
    configure(*host);
    object.SetActive(active);
    return *host;
}
inline coretest::TestGameHost& AddGameHost(engine::GameObject& object) {
    return AddGameHost(object, [](coretest::TestGameHost&) {});
}

}  // namespace contenttest
