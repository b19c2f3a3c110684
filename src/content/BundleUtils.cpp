#include "content/BundleUtils.h"

#include "core/Debugger.h"
#include "platform/engine/Application.h"

namespace Com::Vossa::Framework::Utils {

std::string BundleUtils::PersistentDataPath() { return engine::Application::persistentDataPath() + "/"; }
std::string BundleUtils::UpdateDataPath() { return engine::Application::persistentDataPath() + "/update/"; }
std::string BundleUtils::DownloadDataPath() { return engine::Application::persistentDataPath() + "/download/"; }
std::string BundleUtils::UpdateCachePath() { return engine::Application::persistentDataPath() + "/cache/"; }
std::string BundleUtils::UpdateTempPath() { return engine::Application::persistentDataPath() + "/temp"; }

const std::string& BundleUtils::TempCachePath() {
    static const std::string path = [] {
        std::string p = UpdateTempPath() + "/";
        Debugger::Log("temporaryCachePath: {0} tempPath: {1}", false, engine::Application::temporaryCachePath(), p);
        return p;
    }();
    return path;
}

std::string BundleUtils::StreamingDataPath() {
    switch (engine::Application::platform()) {
        case engine::PlatformKind::Android: return engine::Application::dataPath() + "!assets/";
        case engine::PlatformKind::IOS: return engine::Application::dataPath() + "/Raw/";
        case engine::PlatformKind::Editor: break;
    }
    return engine::Application::dataPath() + "/StreamingAssets/";
}

}  // namespace Com::Vossa::Framework::Utils
