#pragma once
// The engine's key-value preference store: integers, floats and texts by key, each key keeping the
// type it was last set with (reading it as another type gives the default). One SQLite database,
// "prefs.sqlite" in the persistent data folder. Writes stay in memory until Save, which writes them
// in one committed transaction: once Save returns, a crash of the process loses nothing saved.
// Quitting the application saves too. Thread-safe, though the framework uses it on the main thread.
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // Binary-safe.
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // False (and an error on the console) when the database cannot be written; the writes stay
    // pending then and the next Save tries again.
    static bool Save();
};

}  // namespace engine
