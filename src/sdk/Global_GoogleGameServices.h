#pragma once
// The Play Games bridge: sign-in, silent sign-in, sign-out and achievements through the host
// activity, reporting to script functions whose dotted names the callers pass. The host's answers
// (a GameServicesRetJson: phase and status) arrive through the native bridge's
// "OnGoogleGameServicesCallback". Main thread.
#include <cstdint>
#include <string>

namespace Com::Vossa::Framework::Manager {

struct Global_GoogleGameServices_Config {
    static constexpr int32_t MaxReportCount = 3;
    static constexpr int32_t SignIn = 1;
    static constexpr int32_t SignInSilently = 2;
    static constexpr int32_t SignOut = 3;
    static constexpr int32_t SignInStatus = 11;
    static constexpr int32_t ShowAchievementPanel = 1001;
    static constexpr int32_t UnlockAchievement = 1002;
    static constexpr int32_t IncrementAchievement = 1003;
    static constexpr int32_t Success = 0;
    static constexpr int32_t Error = 1;
};

class Global_GoogleGameServices {
public:
    static inline bool IsGoogleGameServicesAuthenticated = false;
    static inline std::string m_LuaLoginInCallbackName;
    static inline std::string m_LuaLogoutCallbackName;

    static void showGameServicesAchievement(const std::string& pLuaCallbackName);
    static void showAchievements();
    static void loginGameServices(const std::string& pLuaCallbackName);
    static void loginGameServicesSilently(const std::string& pLuaCallbackName);
    static void loginOut(const std::string& pLualogoutCallback);
    static void incrementAchievement(const std::string& achievementID, int32_t steps);
    static void unlockAchievement(const std::string&) {}
    static void reportScore(int64_t, const std::string&) {}
    static void showLeaderboard() {}
    static bool IsServicesAuthenticated() { return IsGoogleGameServicesAuthenticated; }
    static void OnGoogleGameServicesCallback(const std::string& ret);

    static void loginCallback(bool pSuccess);
    static void logoutCallback(bool pSuccess);
};

}  // namespace Com::Vossa::Framework::Manager
