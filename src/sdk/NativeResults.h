#pragma once
// Reading the JSON texts that the native layer and the sign-in providers deliver, and writing the
// ones the providers hand on, in one place. Members are read by name; a member's value is read as
// its text (numbers as decimal text); a missing member leaves the record's field as it was, a null
// one gives the empty text (a null display name: "No Name"). Integers may arrive as JSON numbers or
// as numeric texts. Written texts keep their members in the order given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/SDKTypes.h"

namespace Com::Vossa::Framework::Manager::NativeResults {

// A login result (LoginRetJson) as far as every reader shares it.
struct LoginResult {
    // openId, openKey and displayName filled; the rest as created.
    CustomLoginRet ret;
    // displayName was a member, and whether it was null.
    bool hasDisplayName = false;
    bool displayNameNull = false;
    std::optional<std::string> msg;
    // extStr's text when it is a member ("" for null).
    std::optional<std::string> extStr;
    // extension's text when it is a member and not null: an object written out, a text as it is.
    std::optional<std::string> extensionText;
    // From the extension object (nested, or a text holding one): PlatformType and RechargeType.
    std::optional<int32_t> platformType;
    std::optional<int32_t> rechargeType;
};

// Nothing when the text is not a JSON object.
std::optional<LoginResult> ReadLogin(std::string_view text);
// The extension's PlatformType and RechargeType, when it gave them, become GameConfig's.
void ApplyToGameConfig(const LoginResult& result);

// A payment result (PayRetJson). Nothing when the text is not a JSON object. A rechargeType that is
// not an integer leaves the record's type at 0 and sets *badRechargeType.
std::optional<CustomPayRet> ReadPay(std::string_view text, bool* badRechargeType = nullptr);

// The native user information (UserInfoRetJson); nothing when the text is not a JSON object.
std::optional<CustomSdkUserInfo> ReadUserInfo(std::string_view text);

// A 32-bit integer from a JSON number or a numeric text (the JSON text of one value).
std::optional<int32_t> Int32Of(std::string_view jsonValue);

// A JSON object of texts, numbers and nested objects, in the order given; each value is the JSON
// text of one value (use Quote for a text).
std::string WriteObject(const std::vector<std::pair<std::string, std::string>>& members);
std::string Quote(std::string_view text);

// A provider's login result: openId, token, displayName (when given), extension {PlatformType}.
std::string WriteLogin(const std::string& openId, const std::string& token, const std::optional<std::string>& displayName,
                       int32_t platformType);

}  // namespace Com::Vossa::Framework::Manager::NativeResults
