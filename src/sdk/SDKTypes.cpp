/*
 * Publishes the sign-in and payment numbers and records to the engine's type system, so that they
 * can be reached by name. Each Bind pairs a name string with a constant or a member, and those
 * strings are what lookups depend on. Two values are worked out elsewhere: account types come from
 * the account client's map, and an unset payment platform comes from the game configuration.
 */
#include "sdk/SDKTypes.h"

#include "account/AuthSystem.h"
#include "core/GameConfig.h"
#include "platform/engine/TypeBuilder.h"

// The account client's verification form uses the same map.
int32_t ThirdLoginAccountType::FromLoginType(int64_t loginType) { return Vossa::EngineSDK::Core::AuthSystem::AccountTypeOf(loginType); }

void LoginPlatformType::Bind(engine::TypeBuilder<LoginPlatformType>& b) {
    // The list is kept by hand: a constant added to the struct stays unreachable by name until it
    // is added here too.
    b.Constant("Nothing", engine::Variant(Nothing))
        .Constant("VossaTourist", engine::Variant(VossaTourist))
        .Constant("Vossa", engine::Variant(Vossa))
        .Constant("Facebook", engine::Variant(Facebook))
        .Constant("Google", engine::Variant(Google))
        .Constant("GameCenter", engine::Variant(GameCenter))
        .Constant("GoogleGameServices", engine::Variant(GoogleGameServices))
        .Constant("Line", engine::Variant(Line))
        .Constant("Apple", engine::Variant(Apple));
}

void RechargePlatformType::Bind(engine::TypeBuilder<RechargePlatformType>& b) {
    b.Constant("Nothing", engine::Variant(Nothing))
        .Constant("IOS_Sandbox", engine::Variant(IOS_Sandbox))
        .Constant("IOS", engine::Variant(IOS))
        .Constant("Google_Sandbox", engine::Variant(Google_Sandbox))
        .Constant("Google", engine::Variant(Google));
}

namespace Com::Vossa::Framework::Manager {

// Zero means unset, and the fallback is read again on every call rather than stored. With 4
// configured, a record holding 0 reads 4 and one holding 3 reads 3.
int32_t CustomPayRet::RechargeType() const { return rechargeType != 0 ? rechargeType : GameConfig::RechargeType(); }

void CustomLoginRet::Bind(engine::TypeBuilder<CustomLoginRet>& b) {
    // platformType is bound as the raw field, so an in-house login's 0 is read as 0.
    b.Property("flag", &CustomLoginRet::flag)
        .Property("loginType", &CustomLoginRet::loginType)
        .Property("platformType", &CustomLoginRet::platformType)
        .Property("openId", &CustomLoginRet::openId)
        .Property("openKey", &CustomLoginRet::openKey)
        .Property("pf", &CustomLoginRet::pf)
        .Property("pfKey", &CustomLoginRet::pfKey)
        .Property("payKey", &CustomLoginRet::payKey)
        .Property("vossaExtra", &CustomLoginRet::vossaExtra)
        .Property("displayName", &CustomLoginRet::displayName);
}

void CustomPayRet::Bind(engine::TypeBuilder<CustomPayRet>& b) {
    // Bound through the getter, not the field, so a reader gets the configured platform when none
    // was set; writing 0 brings that fallback back.
    b.Property("RechargeType", &CustomPayRet::RechargeType, &CustomPayRet::set_RechargeType)
        .Property("productID", &CustomPayRet::productID)
        .Property("orderID", &CustomPayRet::orderID)
        .Property("receiptDetail", &CustomPayRet::receiptDetail)
        .Property("extraData", &CustomPayRet::extraData);
}

void CustomSdkUserInfo::Bind(engine::TypeBuilder<CustomSdkUserInfo>& b) {
    b.Property("id", &CustomSdkUserInfo::id)
        .Property("name", &CustomSdkUserInfo::name)
        .Property("nick", &CustomSdkUserInfo::nick)
        .Property("avatar", &CustomSdkUserInfo::avatar)
        .Property("sex", &CustomSdkUserInfo::sex)
        .Property("area", &CustomSdkUserInfo::area);
}

}  // namespace Com::Vossa::Framework::Manager
