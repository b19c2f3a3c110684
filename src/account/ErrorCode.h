#pragma once
// The account service's result codes. Every error callback of the account client receives one with
// a message; a reply may carry a code outside this list, which travels as an ErrorCode all the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Vossa::EngineSDK::Core {

enum class ErrorCode : int32_t {
    RetErrNetException = 1,
    RetErrCommon = 1000,
    RetErrChar = 1001,
    RetErrArgs = 1002,
    RetErrThirdPart = 1003,
    RetErrSession = 1004,
    RetErrPhoneVerify = 1005,
    RetErrCode = 1006,
    RetErrAccountExist = 1007,
    RetErrPhoneExist = 1008,
    RetErrPassword = 1009,
    RetErrPhoneVerifying = 1010,
    RetErrCodeSaveFailed = 1011,
    RetErrTokenVerifyFailed = 1012,
    RetErrTokenExpired = 1013,
    RetErrResetPassFailed = 1014,
    RetErrModifyPassFailed = 1015,
    RetErrBindPhoneFailed = 1016,
    RetErrGenGuestBusy = 1017,
    RetErrGenGuestFailed = 1018,
    RetErrServerBusy = 1019,
    RetErrAccountNotExist = 1020,
};

class EnumUtility {
public:
    // The code's description text; its decimal number when the code is not one of the list.
    static std::string ToLocalizeString(ErrorCode value);
    // The code's name ("RetErrPassword"); its decimal number when the code is not one of the list.
    static std::string ToName(ErrorCode value);
    // The named code, or nothing.
    static std::optional<ErrorCode> FromName(std::string_view name);
    // The codes as the scripts know them: the namespace-level enum table
    // Vossa.EngineSDK.Core.ErrorCode in the type registry.
    static void AddScriptEnum();
};

}  // namespace Vossa::EngineSDK::Core
