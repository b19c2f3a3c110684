/*
 * Holds back the game's start until the configuration is loaded or the wait runs out, then empties
 * the update directory if the stored unzip flag is zero or less, and initialises the game manager.
 */
#include "content/BundleUtils.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameConfig.h"
#include "app/GameManager.h"
#include "app/PlatformAdapter.h"
#include "core/Util.h"
#include "app/ioo.h"
#include "platform/engine/Time.h"

namespace {

// Waits frame by frame for the configuration (at most 2 seconds of real time), then hands over to
// the game manager.
engine::Routine WaitForConfigurationThenInit() {
    using namespace Com::Vossa::Framework;
    const double started = engine::Time::realtimeSinceStartup();
    while (!GameConfig::LoadFinished) {
        if (engine::Time::realtimeSinceStartup() - started > 2.0) {
            Debugger::LogError("PlatformAdapter Load Config Timeout!");
            // A timeout does not stop the start: the steps below still run, with LoadFinished
            // still false.
            break;
        }
        co_await engine::NextFrame{};
    }
    Manager::GameManager* gm = Utils::ioo::gameManager();
    if (!gm) co_return;
    // The clearing comes before Init, so Init starts after the old update files were dealt with.
    if (Utils::Util::GetInt("unzipSmallZipFinished", false) <= 0) {
        Debugger::Log("unzipSmallZipFinished <= 0, ready to clear local update path", true);
        Utils::FileUtils::ClearDirectory(Utils::BundleUtils::UpdateDataPath());
    }
    gm->Init();
}

}  // namespace

void PlatformAdapter::StartupWait() { StartRoutine(WaitForConfigurationThenInit()); }
