/*
 * Turns a level, a text and its arguments into one stamped console line, and offers the same
 * logging to the scripts. Native calls and script calls both end in Emit, which formats the
 * message and passes it on. The gate for ordinary lines is tested before Emit, which itself prints
 * whatever it is given; warnings and errors skip the gate.
 */
#include "core/Debugger.h"

#include <ctime>

#include "core/CompositeFormat.h"
#include "core/FileUtils.h"
#include "platform/engine/Console.h"
#include "platform/engine/TypeBuilder.h"

namespace {

std::string_view LevelWord(Debugger::Level level) {
    switch (level) {
        case Debugger::Level::Log: return "log";
        case Debugger::Level::Warning: return "warning";
        case Debugger::Level::Error: return "error";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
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
    // Fills the caller's own struct; plain localtime may share one static buffer, which would not
    // do for lines logged from several threads.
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
    // Without arguments the text is not parsed, so braces in it, such as "{0}" or a lone "}",
    // print as they stand.
    std::string message = args.empty() ? std::string(str) : Com::Vossa::Framework::Utils::CompositeFormat(str, args);
    engine::Console::Write(ConsoleType(level), FormatLine(level, message));
    // Gets the bare message, without the stamp and level word, and the level as 0, 1 or 2.
    Com::Vossa::Framework::Utils::FileUtils::WriteLog(message, static_cast<int>(level));
}

void Debugger::LogTexts(Level level, std::string_view str, bool logAnyway, std::span<const std::string> args) {
    // Script values are already converted when this test runs, unlike in the header's template,
    // which tests the gate first.
    if (level == Level::Log && !ShouldLog(logAnyway)) return;
    Emit(level, str, args);
}

// ---- script members ----

namespace {

// Script values as the log prints them: booleans "True"/"False", nil as nothing.
std::string ScriptText(const engine::Variant& v) {
    using Com::Vossa::Framework::Utils::NumberText;
    switch (v.kind()) {
        case engine::Variant::Kind::Nil: return {};
        case engine::Variant::Kind::Bool: return v.AsBool() ? "True" : "False";
        case engine::Variant::Kind::Integer: return std::to_string(v.ToInteger());
        case engine::Variant::Kind::Number: return NumberText(v.ToNumber());
        default: return v.ToText();
    }
}

// The values after the text: given one by one, or as one table (an array of values).
std::vector<std::string> ScriptArgs(std::initializer_list<const engine::Variant*> values) {
    std::vector<std::string> out;
    // A single table is spread: one holding 10 and true fills "{0}" with "10" and "{1}" with
    // "True". An empty table gives no arguments, so the text prints unparsed. A table among
    // several values is converted as one value.
    if (values.size() == 1 && (*values.begin())->IsTable()) {
        for (const auto& v : (*values.begin())->AsTable().Values()) out.push_back(ScriptText(v));
        return out;
    }
    for (const auto* v : values) out.push_back(ScriptText(*v));
    return out;
}

using V = const engine::Variant&;

// Registers one overload per argument count, from none to four values. The logAnyway of true has
// no effect here, since the gate applies to Level::Log alone.
template <Debugger::Level L>
void BindLevel(engine::TypeBuilder<Debugger>& b, const char* name) {
    b.StaticMethod(name, [](const std::string& s) { Debugger::LogTexts(L, s, true, {}); })
        .StaticMethod(name, [](const std::string& s, V a) { Debugger::LogTexts(L, s, true, ScriptArgs({&a})); })
        .StaticMethod(name, [](const std::string& s, V a, V b2) { Debugger::LogTexts(L, s, true, ScriptArgs({&a, &b2})); })
        .StaticMethod(name, [](const std::string& s, V a, V b2, V c) { Debugger::LogTexts(L, s, true, ScriptArgs({&a, &b2, &c})); })
        .StaticMethod(name, [](const std::string& s, V a, V b2, V c, V d) {
            Debugger::LogTexts(L, s, true, ScriptArgs({&a, &b2, &c, &d}));
        });
}

}  // namespace

void Debugger::Bind(engine::TypeBuilder<Debugger>& b) {
    // For ordinary lines the second script argument is the logAnyway flag, so values to format
    // start at the third, unlike in LogWarning and LogError.
    b.StaticMethod("Log", [](const std::string& s) { Debugger::LogTexts(Level::Log, s, false, {}); })
        .StaticMethod("Log", [](const std::string& s, bool any) { Debugger::LogTexts(Level::Log, s, any, {}); })
        .StaticMethod("Log", [](const std::string& s, bool any, V a) { Debugger::LogTexts(Level::Log, s, any, ScriptArgs({&a})); })
        .StaticMethod("Log", [](const std::string& s, bool any, V a, V b2) { Debugger::LogTexts(Level::Log, s, any, ScriptArgs({&a, &b2})); })
        .StaticMethod("Log", [](const std::string& s, bool any, V a, V b2, V c) {
            Debugger::LogTexts(Level::Log, s, any, ScriptArgs({&a, &b2, &c}));
        })
        .StaticMethod("Log", [](const std::string& s, bool any, V a, V b2, V c, V d) {
            Debugger::LogTexts(Level::Log, s, any, ScriptArgs({&a, &b2, &c, &d}));
        });
    BindLevel<Level::Warning>(b, "LogWarning");
    BindLevel<Level::Error>(b, "LogError");
}
