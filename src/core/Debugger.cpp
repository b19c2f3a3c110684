#include "core/Debugger.h"

#include <ctime>

#include "core/CompositeFormat.h"
#include "platform/engine/Console.h"

namespace {

std::string_view LevelWord(Debugger::Level level) {
    switch (level) {
        case Debugger::Level::Log: return "log";
        case Debugger::Level::Warning: return "warning";
        case Debugger::Level::Error: return "error";
    }
    return "log";
}

engine::LogType ConsoleType(Debugger::Level level) {
    switch (level) {
        case Debugger::Level::Log: return engine::LogType::Log;
        case Debugger::Level::Warning: return engine::LogType::Warning;
        case Debugger::Level::Error: return engine::LogType::Error;
    }
    return engine::LogType::Log;
}

}  // namespace

std::string Debugger::FormatLine(Level level, std::string_view message) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line(stamp, n);
    line.push_back(' ');
    line += LevelWord(level);
    line.push_back(' ');
    line += message;
    return line;
}

void Debugger::Emit(Level level, std::string_view str, std::span<const std::string> args) {
    std::string message = args.empty() ? std::string(str) : Com::Vossa::Framework::Utils::CompositeFormat(str, args);
    engine::Console::Write(ConsoleType(level), FormatLine(level, message));
}

void Debugger::LogTexts(Level level, std::string_view str, bool logAnyway, std::span<const std::string> args) {
    if (level == Level::Log && !ShouldLog(logAnyway)) return;
    Emit(level, str, args);
}
