/*
 * Turns game milestones and purchases into Facebook app events. The milestone methods pass through
 * reportFacebookEvent, which holds the readiness check, while purchases use a separate SDK call.
 */
#include "sdk/Global_Facebook_Reporter.h"

#include "platform/sdks/SignInSdks.h"

namespace Com::Vossa::Framework::Manager {

// Events are dropped silently until the SDK has initialised (its callback has come), so none is
// sent to an SDK that is still starting.
void Global_Facebook_Reporter::reportFacebookEvent(const std::string& logEvent, double valueToSum,
                                                   const std::vector<std::pair<std::string, std::string>>& parameters) {
    if (!sdks::Facebook::IsInitialized()) return;
    sdks::Facebook::LogAppEvent(logEvent, static_cast<float>(valueToSum), parameters);
}

// The summed value is 1 per call, so the sum counts occurrences; the level travels as text, so
// level "12" gives a value of 1 with fb_level "12".
void Global_Facebook_Reporter::reportAchievedLevel(const std::string& level) {
    reportFacebookEvent("fb_mobile_level_achieved", 1, {{"fb_level", level}});
}

void Global_Facebook_Reporter::reportCompleteTutorial(const std::string& successCode) {
    reportFacebookEvent("fb_mobile_tutorial_completion", 1, {{"fb_success", successCode}});
}

void Global_Facebook_Reporter::LogPurchasedEvent(int32_t numItems, const std::string& contentType, const std::string& contentId,
                                                 const std::string& currency, double price) {
    // Repeats the readiness check because LogPurchase does not go through reportFacebookEvent.
    if (!sdks::Facebook::IsInitialized()) return;
    // The price narrows to float, about seven significant digits: 1234567.89 is sent as
    // 1234567.875.
    sdks::Facebook::LogPurchase(static_cast<float>(price), currency,
                                 {{"fb_num_items", std::to_string(numItems)}, {"fb_content_type", contentType}, {"fb_content_id", contentId}});
}

void Global_Facebook_Reporter::LogUnlockedAchievementEvent(const std::string& description) {
    reportFacebookEvent("fb_mobile_achievement_unlocked", 1, {{"fb_description", description}});
}

}  // namespace Com::Vossa::Framework::Manager
