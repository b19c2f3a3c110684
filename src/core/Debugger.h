#pragma once
// The framework's only log facade. Callable from any thread: the gate reads two flags that the
// game manager keeps current, never scene objects.
#include <atomic>
#include <span>
#include <string>
#include <string_view>

#include "core/TextForm.h"

namespace engine {
template <class T>
class TypeBuilder;
}

class Debugger {
public:
    enum class Level { Log = 0, Warning = 1, Error = 2 };

    static void Log(std::string_view str, bool logAnyway = false) {
        if (ShouldLog(logAnyway)) Emit(Level::Log, str, {});
    }
    // A text where logAnyway belongs is a mistake, not a flag.
    static void Log(std::string_view, const char*) = delete;
    template <class A0, class... A>
    static void Log(std::string_view str, bool logAnyway, const A0& a0, const A&... args) {
        if (!ShouldLog(logAnyway)) return;
        const std::string texts[] = {Com::Vossa::Framework::Utils::TextOf(a0), Com::Vossa::Framework::Utils::TextOf(args)...};
        Emit(Level::Log, str, texts);
    }
    template <class... A>
    static void LogWarning(std::string_view str, const A&... args) {
        EmitValues(Level::Warning, str, args...);
    }
    template <class... A>
    static void LogError(std::string_view str, const A&... args) {
        EmitValues(Level::Error, str, args...);
    }

    // The scripts' entry: values arrive as their text forms; an empty list prints the text unchanged.
    static void LogTexts(Level level, std::string_view str, bool logAnyway, std::span<const std::string> args);

    // Whether an ordinary line with this logAnyway prints now.
    static bool ShouldLog(bool logAnyway) {
        return logAnyway || fullLogging_.load(std::memory_order_relaxed) ||
               !gameManagerExists_.load(std::memory_order_relaxed);
    }

    // Mirrored by the game manager on the main thread.
    static void SetGameManagerExists(bool exists) { gameManagerExists_.store(exists, std::memory_order_relaxed); }
    static void SetFullLogging(bool on) { fullLogging_.store(on, std::memory_order_relaxed); }

    static void Bind(engine::TypeBuilder<Debugger>& b);

    // "yyyy-MM-dd HH:mm:ss <level word> <message>" in local time.
    static std::string FormatLine(Level level, std::string_view message);

private:
    template <class... A>
    static void EmitValues(Level level, std::string_view str, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            Emit(level, str, {});
        } else {
            const std::string texts[] = {Com::Vossa::Framework::Utils::TextOf(args)...};
            Emit(level, str, texts);
        }
    }
    static void Emit(Level level, std::string_view str, std::span<const std::string> args);

    static inline std::atomic<bool> gameManagerExists_{false};
    static inline std::atomic<bool> fullLogging_{false};
};
