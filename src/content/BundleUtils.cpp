#include "content/BundleUtils.h"

#include <filesystem>

#include "content/BundleManager.h"
#include "content/DownloadManager.h"
#include "content/UpdateManager.h"
#include "core/Debugger.h"
#include "core/FileUtils.h"
#include "core/GameHost.h"
#include "core/ManagerLookup.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/TypeBuilder.h"

namespace Com::Vossa::Framework::Utils {

namespace {

Manager::DownloadManager* DownloadManagerComponent() {
    return ManagerLookup::Find<Manager::DownloadManager>();
}

bool IsLocalDebug() {
    return GameHost::Get().IsLocalDebug();
}

// The editor's build folder: APP/Builds/ or APP/Builds_<language tag>/.
std::string EditorBuildFolder() {
    const std::string tag = GameHost::Get().LanguageTag();
    return engine::Application::dataPath() + (tag.empty() ? "/Builds/" : "/Builds_" + tag + "/");
}

// A path that would leave the folder it is looked up in.
bool LeavesFolder(std::string_view path) {
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

}  // namespace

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
    return engine::Application::streamingAssetsPath() + "/";
}

std::string BundleUtils::RealPath(const std::string& path) {
    if (LeavesFolder(path)) {
        Debugger::LogError("RealPath refuses a path that leaves the resource folders: {0}", path);
        return {};
    }
    if (IsLocalDebug()) return EditorBuildFolder() + path;
    if (Manager::UpdateManager::Instance().Exist(path)) return UpdateDataPath() + path;
    if (Manager::DownloadManager* dm = DownloadManagerComponent(); dm && dm->Exist(path)) return DownloadDataPath() + path;
    return StreamingDataPath() + path;
}

std::string BundleUtils::ResPath(std::string_view rawName, const std::optional<std::string>& tag) {
    const std::string_view name = Trim(rawName);
    std::string prefix;
    if (!name.starts_with("common/") && !name.starts_with("Lua/")) {
        const std::string device = tag && !tag->empty() ? *tag : Util::GetDevice();
        if (name.starts_with(device + "/")) {
            Debugger::Log("skip relative path already has device prefix:" + std::string(name));
        } else {
            prefix = device + "/";
        }
    }
    if (name.starts_with("Moc/") || name.starts_with("Mtn/") || name.starts_with("Tex/")) prefix += "L2D/";
    return prefix + std::string(name);
}

bool BundleUtils::IsAssetExists(const std::string& path) {
    if (IsLocalDebug()) {
        if (LeavesFolder(path)) return false;
        std::error_code ec;
        return std::filesystem::exists(EditorBuildFolder() + path, ec);
    }
    if (Manager::UpdateManager::Instance().Exist(path)) return true;
    if (Manager::DownloadManager* dm = DownloadManagerComponent(); dm && dm->Exist(path)) return true;
    Manager::BundleManager* bm = ManagerLookup::Find<Manager::BundleManager>();
    return bm && bm->ContainsResource(path);
}

void BundleUtils::LoadFile2Table(const std::string& filePath, engine::Table& table) {
    table = engine::Table();
    if (!FileUtils::FileExists(filePath)) return;
    std::optional<std::string> text = FileUtils::Read(filePath);
    if (!text || text->empty()) return;
    if (auto parsed = Util::JsonToHashtable(*text)) table = std::move(*parsed);
}

bool BundleUtils::isNeedUpdateZip() {
    if (!GameHost::Get().IsZipUpdate()) {
        Debugger::Log("IsZipUpdate -> skip download zip", true);
        return false;
    }
    return Util::GetInt("updateZipFinished", false, 0) <= 0 || Util::GetInt("unzipFinished", false, 0) <= 0;
}

bool BundleUtils::isHotUpdate() {
    return GameHost::Get().IsHotUpdate();
}

bool BundleUtils::isEditorModel() { return IsLocalDebug(); }

void BundleUtils::Bind(engine::TypeBuilder<BundleUtils>& b) {
    b.StaticReadOnly("PersistentDataPath", &BundleUtils::PersistentDataPath)
        .StaticReadOnly("UpdateDataPath", &BundleUtils::UpdateDataPath)
        .StaticReadOnly("DownloadDataPath", &BundleUtils::DownloadDataPath)
        .StaticReadOnly("UpdateCachePath", &BundleUtils::UpdateCachePath)
        .StaticReadOnly("UpdateTempPath", &BundleUtils::UpdateTempPath)
        .StaticReadOnly("TempCachePath", [] { return TempCachePath(); })
        .StaticReadOnly("StreamingDataPath", &BundleUtils::StreamingDataPath)
        .StaticMethod("RealPath", &BundleUtils::RealPath)
        .StaticMethod("ResPath", [](std::string name, std::optional<std::string> tag) { return ResPath(name, tag); },
                      {engine::Variant()})
        .StaticMethod("IsAssetExists", &BundleUtils::IsAssetExists)
        .StaticMethod("LoadFile2Table", [](std::string file) {
            engine::Table table;
            LoadFile2Table(file, table);
            return table;
        })
        .StaticMethod("isNeedUpdateZip", &BundleUtils::isNeedUpdateZip)
        .StaticMethod("isHotUpdate", &BundleUtils::isHotUpdate)
        .StaticMethod("isEditorModel", &BundleUtils::isEditorModel);
}

}  // namespace Com::Vossa::Framework::Utils
