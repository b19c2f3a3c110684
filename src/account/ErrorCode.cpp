/*
 * Keeps one table of the account service's result codes and answers lookups from it in both
 * directions: code to name or description, and name to code. The same table feeds the enum
 * registered for scripts, so C++ and scripts agree on names and values. Codes outside the table
 * are tolerated and shown as their number.
 */
#include "account/ErrorCode.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/TypeRegistry.h"

namespace Vossa::EngineSDK::Core {

namespace {

// The texts are string literals, so the pointers stay valid for the whole run and rows can be
// constexpr.
struct CodeInfo {
    ErrorCode code;
    const char* name;
    const char* description;
};

// Holds one row for each enumerator, and the compiler does not check this. A code added to the
// enum without a row would show as a bare number and be unknown to scripts.
constexpr CodeInfo kCodes[] = {
    {ErrorCode::RetErrNetException, "RetErrNetException", "网络不稳定，请稍后再试~"},
    {ErrorCode::RetErrCommon, "RetErrCommon", "通用错误"},
    {ErrorCode::RetErrChar, "RetErrChar", "非法字符"},
    {ErrorCode::RetErrArgs, "RetErrArgs", "参数错误"},
    {ErrorCode::RetErrThirdPart, "RetErrThirdPart", "第三方错误"},
    {ErrorCode::RetErrSession, "RetErrSession", "会话错误"},
    {ErrorCode::RetErrPhoneVerify, "RetErrPhoneVerify", "手机未验证"},
    {ErrorCode::RetErrCode, "RetErrCode", "验证码错误"},
    {ErrorCode::RetErrAccountExist, "RetErrAccountExist", "账号已存在"},
    {ErrorCode::RetErrPhoneExist, "RetErrPhoneExist", "手机已存在"},
    {ErrorCode::RetErrPassword, "RetErrPassword", "密码错误"},
    {ErrorCode::RetErrPhoneVerifying, "RetErrPhoneVerifying", "手机验证中"},
    {ErrorCode::RetErrCodeSaveFailed, "RetErrCodeSaveFailed", "手机验证码保存失败"},
    {ErrorCode::RetErrTokenVerifyFailed, "RetErrTokenVerifyFailed", "Token验证失败"},
    {ErrorCode::RetErrTokenExpired, "RetErrTokenExpired", "Token已过期"},
    {ErrorCode::RetErrResetPassFailed, "RetErrResetPassFailed", "重置密码失败"},
    {ErrorCode::RetErrModifyPassFailed, "RetErrModifyPassFailed", "修改密码失败"},
    {ErrorCode::RetErrBindPhoneFailed, "RetErrBindPhoneFailed", "手机号绑定失败"},
    {ErrorCode::RetErrGenGuestBusy, "RetErrGenGuestBusy", "游客账号生成正忙"},
    {ErrorCode::RetErrGenGuestFailed, "RetErrGenGuestFailed", "游客账号生成失败"},
    {ErrorCode::RetErrServerBusy, "RetErrServerBusy", "服务器正忙稍后再试"},
    {ErrorCode::RetErrAccountNotExist, "RetErrAccountNotExist", "账号不存在"},
};

// The result points into the static table and may be kept; it is null for a code without a row.
const CodeInfo* Find(ErrorCode value) {
    for (const CodeInfo& c : kCodes)
        if (c.code == value) return &c;
    return nullptr;
}

}  // namespace

std::string EnumUtility::ToLocalizeString(ErrorCode value) {
    const CodeInfo* info = Find(value);
    // For example, 1009 gives its description, while an unlisted 1021 gives "1021".
    return info ? info->description : std::to_string(static_cast<int32_t>(value));
}

std::string EnumUtility::ToName(ErrorCode value) {
    const CodeInfo* info = Find(value);
    return info ? info->name : std::to_string(static_cast<int32_t>(value));
}

// The match is exact and case-sensitive. The decimal text that ToName gives for an unlisted code
// does not convert back.
std::optional<ErrorCode> EnumUtility::FromName(std::string_view name) {
    for (const CodeInfo& c : kCodes)
        if (name == c.name) return c.code;
    return std::nullopt;
}

void EnumUtility::AddScriptEnum() {
    std::vector<std::pair<std::string, int64_t>> values;
    // The values are widened to int64_t because the registry's list takes that type.
    for (const CodeInfo& c : kCodes) values.emplace_back(c.name, static_cast<int64_t>(c.code));
    engine::TypeRegistry::Global().AddEnum("Vossa.EngineSDK.Core.ErrorCode", std::move(values));
}

}  // namespace Vossa::EngineSDK::Core
