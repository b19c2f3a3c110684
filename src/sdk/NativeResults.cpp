/*
 * Converts between the JSON texts of logins, payments and user information and the records the SDK
 * code works with. The readers share one pattern: ParseObject rejects anything that is not an
 * object, then small helpers copy the members that are present. The writers build their text by
 * joining values that are already JSON.
 */
#include "sdk/NativeResults.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/GameConfig.h"

namespace Com::Vossa::Framework::Manager::NativeResults {

namespace {

using Json = nlohmann::ordered_json;

// With exceptions turned off, malformed text comes back as a discarded value, so bad input ends in
// an empty result and not a throw.
std::optional<Json> ParseObject(std::string_view text) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// The pointer refers into the object and is valid only while that object lives unchanged. A member
// holding null is still found; only a missing one gives nullptr.
const Json* Member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A value's text: a text as it is, null as the empty text, anything else as its JSON text.
std::string TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

void CopyText(const Json& object, const char* name, std::string& out) {
    if (const Json* v = Member(object, name)) out = TextOf(*v);
}
void CopyText(const Json& object, const char* name, std::optional<std::string>& out) {
    if (const Json* v = Member(object, name)) out = TextOf(*v);
}

// Refuses instead of truncating: 2147483648 gives nothing, and so do fractions such as 3.5,
// booleans and null.
std::optional<int32_t> Int32Of(const Json& value) {
    if (value.is_number_integer()) {
        // The parser stores non-negative integers as unsigned, so they are compared as uint64_t;
        // reading a huge one as int64_t could turn it negative and pass the range test.
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
            return static_cast<int32_t>(u);
        }
        const auto v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        int32_t out = 0;
        const char* begin = s.data();
        const char* end = begin + s.size();
        auto [p, ec] = std::from_chars(begin, end, out);
        // The whole text must be the number: "-5" is read, while "12a", "+5", " 5" and the empty
        // text give nothing.
        if (begin == end || ec != std::errc() || p != end) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

}  // namespace

// Parses without ParseObject because a single value is expected here: both 12 and "12" in quotes
// give 12.
std::optional<int32_t> Int32Of(std::string_view jsonValue) {
    Json json = Json::parse(jsonValue, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return Int32Of(json);
}

std::optional<LoginResult> ReadLogin(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json) return std::nullopt;
    LoginResult r;
    // The JSON calls it token, the record openKey.
    CopyText(*json, "token", r.ret.openKey);
    CopyText(*json, "openId", r.ret.openId);
    if (const Json* name = Member(*json, "displayName")) {
        r.hasDisplayName = true;
        r.displayNameNull = name->is_null();
        r.ret.displayName = r.displayNameNull ? "No Name" : TextOf(*name);
    }
    CopyText(*json, "msg", r.msg);
    CopyText(*json, "extStr", r.extStr);
    // The extension may be a nested object or a text that holds one. Its text is kept in either
    // case, even when it cannot be opened as an object; the two types are then simply left empty.
    if (const Json* ext = Member(*json, "extension"); ext && !ext->is_null()) {
        r.extensionText = TextOf(*ext);
        std::optional<Json> object = ext->is_object() ? std::optional<Json>(*ext)
                                     : ext->is_string() ? ParseObject(ext->get_ref<const std::string&>())
                                                        : std::nullopt;
        if (object) {
            if (const Json* v = Member(*object, "PlatformType"); v && !v->is_null()) r.platformType = Int32Of(*v);
            if (const Json* v = Member(*object, "RechargeType"); v && !v->is_null()) r.rechargeType = Int32Of(*v);
        }
    }
    return r;
}

// Tests whether a value was given, not whether it is nonzero, so a 0 is applied and an absent type
// keeps the current setting.
void ApplyToGameConfig(const LoginResult& result) {
    if (result.platformType) GameConfig::setPlatformType(*result.platformType);
    if (result.rechargeType) GameConfig::SetRechargeType(*result.rechargeType);
}

std::optional<CustomPayRet> ReadPay(std::string_view text, bool* badRechargeType) {
    // Cleared first, so the flag is defined even when the text is rejected. A missing or null
    // rechargeType does not count as bad.
    if (badRechargeType) *badRechargeType = false;
    std::optional<Json> json = ParseObject(text);
    if (!json) return std::nullopt;
    CustomPayRet r;
    if (const Json* v = Member(*json, "rechargeType"); v && !v->is_null()) {
        if (std::optional<int32_t> type = Int32Of(*v)) r.set_RechargeType(*type);
        else if (badRechargeType) *badRechargeType = true;
    }
    CopyText(*json, "productID", r.productID);
    CopyText(*json, "orderID", r.orderID);
    CopyText(*json, "receiptDetail", r.receiptDetail);
    if (const Json* v = Member(*json, "extension"); v && !v->is_null()) r.extraData = TextOf(*v);
    return r;
}

std::optional<CustomSdkUserInfo> ReadUserInfo(std::string_view text) {
    std::optional<Json> json = ParseObject(text);
    if (!json) return std::nullopt;
    CustomSdkUserInfo r;
    CopyText(*json, "id", r.id);
    CopyText(*json, "name", r.name);
    CopyText(*json, "nick", r.nick);
    CopyText(*json, "avatar", r.avatar);
    CopyText(*json, "sex", r.sex);
    CopyText(*json, "area", r.area);
    return r;
}

std::string Quote(std::string_view text) { return Json(std::string(text)).dump(); }

// Values are inserted as they stand, so a plain text must go through Quote first. Repeated names
// are written repeatedly, not merged. No members gives {}.
std::string WriteObject(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        out += Quote(members[i].first);
        out += ':';
        out += members[i].second;
    }
    return out + "}";
}

std::string WriteLogin(const std::string& openId, const std::string& token, const std::optional<std::string>& displayName,
                       int32_t platformType) {
    std::vector<std::pair<std::string, std::string>> members = {{"openId", Quote(openId)}, {"token", Quote(token)}};
    if (displayName) members.emplace_back("displayName", Quote(*displayName));
    // The inner object goes in unquoted and therefore nests. Type 8 gives
    // "extension":{"PlatformType":8}, which ReadLogin can read back.
    members.emplace_back("extension", WriteObject({{"PlatformType", std::to_string(platformType)}}));
    return WriteObject(members);
}

}  // namespace Com::Vossa::Framework::Manager::NativeResults
