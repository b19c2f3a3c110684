#pragma once
// A process-wide table of shared texts by name, usable from any thread.
#include <optional>
#include <string>

namespace Com::Vossa::Framework::Utils {

class Global {
public:
    // false, and the table unchanged, when the name is held already.
    static bool AddValue(const std::string& name, const std::string& value);
    static std::optional<std::string> GetValue(const std::string& name);
    static void RemoveValue(const std::string& name);
    static void ClearShareVars();
};

}  // namespace Com::Vossa::Framework::Utils
