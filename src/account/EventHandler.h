#pragma once
// The default handler of the account flows' events, made with the account UI: every failure
// becomes a toast (the message and the code's name; for an account the service does not know, the
// script text "GlobalString.guest_account_not_valid"), and every created guest, registered account
// or bound guest is logged in at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "account/ErrorCode.h"
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace Vossa::EngineSDK {

class EventHandler : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override { Destroy(); }
    // Takes the handlers out of the events again.
    void Destroy();

    static void Default_Error_Handler(Core::ErrorCode error, const std::string& msg);
    static void AuthSystem_OnRegister(int32_t pType, const std::string& username, const std::string& password);
    static void AuthSystem_OnBindRealInfo() {}
    // The toast text for a failure other than RetErrAccountNotExist.
    static std::string ErrorText(Core::ErrorCode error, const std::string& msg);
    // The scripts' text at path (a "GlobalString.x" global), else fallback.
    static std::string ScriptText(std::string_view path, const std::string& fallback);

    static void Bind(engine::TypeBuilder<EventHandler>& b);

private:
    struct Subscription {
        int event;
        uint64_t token;
    };
    std::vector<Subscription> subscriptions_;
};

}  // namespace Vossa::EngineSDK
