#pragma once
// Reports the social SDK's app events for the game manager's event operations.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Com::Vossa::Framework::Manager {

class Global_Facebook_Reporter {
public:
    static void reportFacebookEvent(const std::string& logEvent, double valueToSum,
                                    const std::vector<std::pair<std::string, std::string>>& parameters = {});
    static void reportAchievedLevel(const std::string& level);
    static void reportCompleteTutorial(const std::string& successCode);
    static void LogPurchasedEvent(int32_t numItems, const std::string& contentType, const std::string& contentId,
                                  const std::string& currency, double price);
    static void LogUnlockedAchievementEvent(const std::string& description);
    // The SDK tracks nothing per advertiser here.
    static void SetAdvertiserTrackingEnabled(bool) {}
};

}  // namespace Com::Vossa::Framework::Manager
