#pragma once
// Stand-in of the customer-service SDK: initialise, language, chat and FAQ screens.
#include <string>
#include <utility>
#include <vector>

#include "platform/sdks/Recorder.h"

namespace sdks {

class CustomerService {
public:
    static void Init(const std::string& appKey, const std::string& domain, const std::string& appId);
    static void SetLanguage(const std::string& language);
    static void ShowConversation(const std::string& playerName, const std::string& playerUid, const std::string& serverId,
                                 const std::string& showConversationFlag);
    static void ShowSingleFAQ(const std::string& faqId);
    static std::string Language();
    static Recorder& Record();
    static void Reset();
};

// Stand-in of the social SDK's app events.
class AppEvents {
public:
    static void LogEvent(const std::string& name, double valueToSum, const std::vector<std::pair<std::string, std::string>>& params);
    static void LogPurchase(double price, const std::string& currency, const std::vector<std::pair<std::string, std::string>>& params);
    // The SDK takes events only after it has initialised.
    static bool Initialised();
    static void SetInitialised(bool initialised);
    static Recorder& Record();
};

}  // namespace sdks
