#pragma once
// Logs the engine's and the scripts' memory figures, for developers measuring a flow.
namespace Com::Vossa::Framework::Utils {

class ProfilerUtils {
public:
    static constexpr double bytes2MB = 1.0 / 1048576;
    // forceCollect first collects the scripts' garbage and gives free memory back to the system.
    static void LogMemory(bool forceCollect = false);
};

}  // namespace Com::Vossa::Framework::Utils
