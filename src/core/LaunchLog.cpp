#include "core/LaunchLog.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/Debugger.h"

namespace Com::Vossa::Framework::Manager {

namespace {
std::string logSavePath;
int callbackId = 0;
}  // namespace

std::string LaunchLog::FileNameFor(long long unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, "_%Y%m%d_%H%M%S", &local);
    return "log" + std::string(buf, n) + ".kph";
}

std::string LaunchLog::Open(const std::string& persistentDataPath, bool isDistVer) {
    if (isDistVer) return {};
    const std::string folder = persistentDataPath + "/log";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    logSavePath = folder + "/" + FileNameFor(std::time(nullptr));
    Debugger::Log("game log path:" + logSavePath);
    if (callbackId == 0) callbackId = engine::Console::AddLogCallback(&LaunchLog::HandleFileLog);
    return logSavePath;
}

void LaunchLog::Close() {
    if (callbackId != 0) engine::Console::RemoveLogCallback(callbackId);
    callbackId = 0;
}

const std::string& LaunchLog::Path() { return logSavePath; }

void LaunchLog::HandleFileLog(const std::string& message, const std::string&, engine::LogType type) {
    if (logSavePath.empty()) return;
    std::FILE* f = std::fopen(logSavePath.c_str(), "ab");
    if (!f) return;
    // A new file starts with the UTF-8 byte-order mark.
    struct stat st{};
    if (fstat(fileno(f), &st) == 0 && st.st_size == 0) std::fwrite("\xEF\xBB\xBF", 1, 3, f);
    std::string record(engine::LogTypeName(type));
    record += ": ";
    record += message;
    record += "\n\n";
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
}

}  // namespace Com::Vossa::Framework::Manager
